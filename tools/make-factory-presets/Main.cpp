// make-factory-presets: writes the nineteen factory presets that ship inside the
// plug-in. This table is their source; the files under resources/presets are its
// output, checked in and embedded at build time. Run it again after changing a
// value here:
//
//     make-factory-presets resources/presets
//
// Each file is what saving that preset from the plug-in writes: every parameter
// in the parameter tree's order, values as single-precision numbers, written by
// the framework's XML writer. Default.bren has LF line breaks, the others CR LF.

#include "state/OfflineParameterState.h"

#include "engine/ParameterTable.h"

#include <iostream>
#include <string_view>

namespace
{
namespace params = kestrel::params;

// The stored index of a ratio choice, by its name in the parameter table.
constexpr int ratioIndex (std::string_view name)
{
    for (size_t i = 0; i < params::ratioChoices.size(); ++i)
        if (name == params::ratioChoices[i].name)
            return (int) i;

    throw "not a ratio choice";  // a compile-time error where it is used
}

constexpr int ratio2to1 = ratioIndex ("2:1"), ratio4to1 = ratioIndex ("4:1"), ratio8to1 = ratioIndex ("8:1");
constexpr int ratioSmash = params::smashRatioIndex;
constexpr int classic = params::classic, vintage = params::vintage;

struct FactoryPreset
{
    const char* fileName;
    float inputGainDb, outputGainDb, attackMs, releaseMs;
    int ratio;
    float thresholdDb, pushPercent, glowPercent;
    int character;
    bool dualMono;
};

// clang-format off
const FactoryPreset factoryPresets[] = {
    // file                            input        output             attack      release     ratio       threshold    PUSH        GLOW        character  dual mono
    { "Bass Classic Compression.bren", 1.1999993f,  0.0f,              15.0f,      79.76687f,  ratio8to1,  -20.730001f, 29.99f,     0.0f,       vintage,   false },
    { "Bass Deep And Coloured.bren",   2.9299994f,  0.0f,              16.5f,      358.12506f, ratio4to1,  -14.370001f, 20.22f,     30.23f,     vintage,   false },
    { "Bass Smooooth Attack.bren",     2.9899993f,  0.0f,              0.01f,      100.0f,     ratio4to1,  -20.730001f, 12.71f,     3.3799999f, vintage,   false },
    { "Bass Thicker.bren",             2.9299994f,  0.0f,              16.5f,      358.12506f, ratio4to1,  -14.370001f, 20.22f,     30.23f,     classic,   false },
    { "Bass Vintage Tone.bren",        1.3599993f,  0.0f,              10.5f,      532.6876f,  ratio4to1,  -21.84f,     38.91f,     30.76f,     vintage,   false },
    { "Default.bren",                  0.0f,        0.0f,              25.0f,      100.0f,     ratio4to1,  -10.000001f, 0.0f,       0.0f,       classic,   false },
    { "Drum Overheads Kiss.bren",      1.5299993f,  -0.00000067055225f, 0.01f,     386.40942f, ratio2to1,  -24.050001f, 40.03f,     0.0f,       classic,   false },
    { "Drum Overheads Vintage.bren",   1.5299993f,  -0.00000067055225f, 5.58f,     86.39988f,  ratio8to1,  -27.49f,     19.8f,      19.4f,      vintage,   false },
    { "Drum Rooms Huuuuge.bren",       4.4499993f,  -0.58000064f,      25.0f,      39.749218f, ratio4to1,  -26.45f,     21.85f,     15.099999f, classic,   true  },
    { "Guitar Juice.bren",             0.5899993f,  1.8199993f,        2.97f,      66.19614f,  ratio2to1,  -19.17f,     9.63f,      0.0f,       classic,   false },
    { "Guitar Pinned.bren",            0.7799993f,  1.8199993f,        0.01f,      1.0f,       ratio8to1,  -22.43f,     12.349999f, 0.0f,       classic,   false },
    { "Kick Saturated.bren",           0.5899993f,  2.2199993f,        33.37f,     89.484344f, ratio8to1,  -21.28f,     51.449997f, 27.289999f, classic,   false },
    { "Kick Snappy.bren",              3.8099992f,  2.1499994f,        17.859999f, 44.86784f,  ratio8to1,  -21.28f,     5.06f,      0.0f,       classic,   false },
    { "Parallel Goodness.bren",        2.9999993f,  2.9999993f,        25.0f,      100.0f,     ratio4to1,  -27.890001f, 20.38f,     4.6f,       classic,   false },
    { "Snare Over The Top.bren",       3.8799992f,  -2.9800005f,       15.78f,     162.86876f, ratioSmash, -39.670002f, 40.059998f, 68.64f,     classic,   false },
    { "Snare Smack.bren",              2.6899993f,  3.5599992f,        15.78f,     162.86876f, ratio4to1,  -31.6f,      54.079998f, 0.0f,       classic,   false },
    { "Vox Perfect Compression.bren",  2.9999993f,  -0.00000067055225f, 6.0499997f, 182.60002f, ratio4to1, -18.11f,     10.28f,     3.51f,      classic,   false },
    { "Vox Pop And Smooth.bren",       2.9999993f,  3.9999993f,        3.0f,       249.99992f, ratio4to1,  -23.19f,     10.46f,     0.0f,       classic,   false },
    { "Vox Rock Drive.bren",           0.25999933f, -3.0000007f,       0.01f,      69.48656f,  ratio4to1,  -27.37f,     82.9f,      43.01f,     classic,   false },
};
// clang-format on

// The same in every factory preset: not bypassed, "Safe" limiter, "Soft" knee,
// no release shaping, sidechain filters off, fully wet, both transformers in.
constexpr float on = 1.0f, off = 0.0f;

juce::ValueTree makePreset (const juce::ValueTree& parameterTree, const FactoryPreset& preset)
{
    namespace ids = kestrel::ids;

    const std::pair<const char*, float> values[] = {
        { ids::bypass, off },
        { ids::inputGain, preset.inputGainDb },
        { ids::outputGain, preset.outputGainDb },
        { ids::attack, preset.attackMs },
        { ids::release, preset.releaseMs },
        { ids::ratio, (float) preset.ratio },
        { ids::threshold, preset.thresholdDb },
        { ids::limiterMode, (float) params::limiterSafe },
        { ids::kneeType, (float) params::kneeSoft },
        { ids::dualMono, preset.dualMono ? on : off },
        { ids::releaseShape, 0.0f },
        { ids::character, (float) preset.character },
        { ids::sidechainHpf, 0.0f },
        { ids::sidechainLpf, off },
        { ids::mix, 1.0f },
        { ids::evenSaturation, preset.pushPercent },
        { ids::oddSaturation, preset.glowPercent },
        { ids::inputTransformer, on },
        { ids::outputTransformer, on },
    };

    auto tree = parameterTree.createCopy();

    for (const auto& [id, value] : values)
    {
        auto child = tree.getChildWithProperty ("id", juce::String (id));
        jassert (child.isValid());
        child.setProperty ("value", value, nullptr);  // stored as the float's exact double, as the plug-in stores it
    }

    return tree;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: make-factory-presets OUTPUT_FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    if (! folder.createDirectory().wasOk())
    {
        std::cerr << "make-factory-presets: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    OfflineParameterState state;
    const auto parameterTree = state.parameters.copyState();

    for (const auto& preset : factoryPresets)
    {
        juce::XmlElement::TextFormat format;

        if (juce::String (preset.fileName) == "Default.bren")
            format.newLineChars = "\n";

        const auto xml = makePreset (parameterTree, preset).createXml();
        const auto text = xml->toString (format);
        const auto file = folder.getChildFile (preset.fileName);

        if (! file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        {
            std::cerr << "make-factory-presets: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << " (" << file.getSize() << " bytes)\n";
    }

    return 0;
}
