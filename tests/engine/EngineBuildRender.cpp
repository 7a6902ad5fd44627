/*
 * Renders one RenderCase with whichever engine build this file is compiled against: the case's
 * settings are applied and the path prepared, then noise shaped into bursts goes through in the
 * case's block size. After each block the callback records both channels' gain reduction, may flip
 * DualMono and applies the halfway settings once. The processed samples are then appended channel
 * after channel.
 */
#include "EngineBuildRender.h"

#include "engine/SignalPathDriver.h"

namespace kestrel::test
{
engine_build::Render renderWithThisBuild (const engine_build::RenderCase& c)
{
    SignalPathDriver driver ({}, c.sampleRate, c.channels);

    for (const auto& [id, value] : c.settings)
        driver.set (id, value);

    // The constructor already prepared the path before these settings were set, so it is prepared
    // again with them.
    driver.path.prepare (c.sampleRate, SignalPathDriver::preparedSize, c.channels, driver.parameters);

    // Noise in bursts: loud for 100 ms, quiet for 200 ms, so that every phase
    // of the release runs; with a quarter second of it, then silence, if asked.
    const auto length = (int) (c.seconds * c.sampleRate);
    auto audio = noise (c.channels, length, 0.7f);

    for (int i = 0; i < length; ++i)
    {
        const auto t = (double) i / c.sampleRate;
        // On a 0.3 s period, 0 to 0.1 s plays at full level and 0.1 to 0.3 s at 0.06.
        const auto level = std::fmod (t, 0.3) < 0.1 ? 1.0f : 0.06f;
        const auto silent = c.silenceAfterQuarterSecond && t >= 0.25;

        for (int ch = 0; ch < c.channels; ++ch)
            audio.setSample (ch, i, silent ? 0.0f : audio.getSample (ch, i) * level);
    }

    engine_build::Render render;
    // At 48 kHz this is 720 samples; the check runs once per block, so each flip lands on the
    // first block end at or past its mark.
    const auto switchEvery = (int) (0.015 * c.sampleRate);
    auto nextSwitch = switchEvery;
    auto halfwayDone = false;

    driver.process (audio, c.blockSize, [&] (int position)
    {
        render.gainReductionDb.push_back (driver.gainReductionDb[0]);
        render.gainReductionDb.push_back (driver.gainReductionDb[1]);

        if (c.switchLinkEvery15ms && position >= nextSwitch)
        {
            driver.parameters.dualMono = driver.parameters.dualMono > 0.5f ? 0.0f : 1.0f;
            nextSwitch += switchEvery;
        }

        if (! halfwayDone && position >= length / 2)
        {
            for (const auto& [id, value] : c.halfway)
                driver.set (id, value);

            halfwayDone = true;
        }
    });

    for (int ch = 0; ch < c.channels; ++ch)
        render.samples.insert (render.samples.end(), audio.getReadPointer (ch), audio.getReadPointer (ch) + length);

    return render;
}
} // namespace kestrel::test
