#pragma once

// One render of the signal path, made by whichever build of the engine the
// including file is compiled against. tests/CMakeLists.txt compiles
// EngineBuildRender.cpp twice: against the engine as the plug-in has it (in
// kestrel::), and against the engine's sources built once more with every hot
// loop in its plain build only (in kestrel_plain::, a namespace of its own so
// that both builds can live in one test binary). The types here belong to
// neither build.

#include <utility>
#include <vector>

namespace engine_build
{
struct RenderCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;  // parameter id and value, as the processor reads them
    std::vector<std::pair<const char*, float>> halfway;   // set once the first half has been processed
    double sampleRate = 48000.0;
    int channels = 2;
    int blockSize = 512;
    float seconds = 0.75f;
    bool switchLinkEvery15ms = false;  // keeps the stereo link fading
    bool silenceAfterQuarterSecond = false;
};

struct Render
{
    std::vector<float> samples;          // channel after channel
    std::vector<float> gainReductionDb;  // per block, left then right
};
} // namespace engine_build

namespace kestrel::test
{
engine_build::Render renderWithThisBuild (const engine_build::RenderCase&);
}

namespace kestrel_plain::test
{
engine_build::Render renderWithThisBuild (const engine_build::RenderCase&);
}
