// Renders a table of settings through both builds of the engine (the hot loops'
// AVX2 build and their plain build, the same pair that EngineBuilds compares) at
// 44.1, 48 and 96 kHz and blocks of 1, 32, 100, 512 and 4096 samples, and keeps
// every output sample and every block's meter values.
//
//   kestrel_reference_renders --write DIR     saves both builds' renders in DIR
//   kestrel_reference_renders --compare DIR   renders again and compares
//
// Work on the engine's speed should not move its sound: a comparison passes
// when every value is within 1e-4 dB of the saved one (within 1e-7 where the
// signal is smaller than that) and the two builds still agree bit for bit. It
// prints, per setting, how many values changed at all and the largest change.

#include "engine/EngineBuildRender.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using engine_build::Render;
using engine_build::RenderCase;

// Each case is a name, a list of parameter ids with values and a second such list, which is empty
// in most cases. The order of cases, and the names derived from them, must stay the same between a
// write and a compare, because the saved files are read back entry by entry and rejected at the
// first name that differs.
std::vector<RenderCase> settings()
{
    // The same values as the benchmark's everythingOn, so that the renders cover the setting it
    // times.
    const std::vector<std::pair<const char*, float>> everythingOn {
        { "MOD", 1 }, { "ratio", 7 }, { "EvenSaturation", 100 }, { "OddSaturation", 100 }, { "TRAFO1", 1 }, { "TRAFO2", 1 },
        { "HPF_SC", 111 }, { "LPF_SC", 1 }, { "SafeLimiterMode", 2 }, { "DualMono", 1 }, { "threshold", -30 }
    };
    // A copy with +12 dB of input gain added, as in the benchmark's loud setting.
    auto loud = everythingOn;
    loud.push_back ({ "inputGain", 12 });

    // The two flags are fields set after construction, apart from the brace list.
    RenderCase linkFadeVintage { "link fading, Vintage, PUSH", { { "MOD", 1 }, { "threshold", -30 }, { "EvenSaturation", 60 } }, {} };
    linkFadeVintage.switchLinkEvery15ms = true;
    RenderCase linkFade { "link fading", { { "threshold", -24 } }, {} };
    linkFade.switchLinkEvery15ms = true;
    RenderCase loudThenSilence { "loud, then silence", loud, {} };
    loudThenSilence.silenceAfterQuarterSecond = true;

    // Ten settings. Each becomes fifteen entries in renderAll.
    return {
        { "defaults", {}, {} },
        { "everything on", everythingOn, {} },
        linkFade,
        linkFadeVintage,
        loudThenSilence,
        { "Vintage, long release, settings change halfway",
          { { "MOD", 1 }, { "Release", 900 }, { "ReleaseShape", 0.6f }, { "threshold", -30 }, { "EvenSaturation", 40 } },
          { { "MOD", 0 }, { "Attack", 3 }, { "threshold", -18 }, { "OddSaturation", 70 }, { "ratio", 5 }, { "Mix", 0.6f },
            { "outputGain", -4 } } },
        { "fast hard knee, dual mono with the sidechain high-pass halfway",
          { { "Attack", 0.01f }, { "Release", 5 }, { "kneeType", 0 }, { "ratio", 6 }, { "threshold", -20 } },
          { { "DualMono", 1 }, { "HPF_SC", 60 } } },
        { "mono, PUSH and GLOW", { { "EvenSaturation", 50 }, { "OddSaturation", 50 }, { "TRAFO1", 0 }, { "threshold", -36 }, { "ratio", 5 } }, {}, 48000.0, 1 },
        { "mix 30 %, limiter coming in, bypassed halfway",
          { { "Mix", 0.3f }, { "inputGain", 14 }, { "SafeLimiterMode", 1 }, { "threshold", -12 } }, { { "Bypass", 1 } } },
        { "long classic release, dual mono, sidechain high-pass",
          { { "Release", 1500 }, { "DualMono", 1 }, { "HPF_SC", 30 }, { "threshold", -28 }, { "ratio", 4 }, { "Attack", 1 } }, {} },
    };
}

struct Entry
{
    std::string name;
    // Renders of the same case by the AVX2 build and by the plain build, each holding the output
    // samples and the gain-reduction meter values.
    Render avx2, plain;
};

// Ten settings times three sample rates times five block sizes gives 150 entries, always in the
// same order, each rendered once by each build.
std::vector<Entry> renderAll()
{
    std::vector<Entry> entries;

    // c is a copy, so setting its rate and block size leaves the table untouched.
    for (auto c : settings())
        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
            for (const auto block : { 1, 32, 100, 512, 4096 })
            {
                c.sampleRate = rate;
                c.blockSize = block;
                // For example "defaults, 44100 Hz, block 1". This string is what the saved file
                // stores and what --compare checks, entry by entry.
                const auto name = std::string (c.name) + ", " + std::to_string ((int) rate) + " Hz, block " + std::to_string (block);
                // renderWithThisBuild exists in two namespaces, one per build of the engine, so
                // one call of each renders the same case through both builds.
                entries.push_back ({ name, kestrel::test::renderWithThisBuild (c), kestrel_plain::test::renderWithThisBuild (c) });
            }

    return entries;
}

// A value list is stored as its length in a 64-bit integer, then the floats' raw bytes in the
// machine's own byte order.
void writeValues (juce::OutputStream& out, const std::vector<float>& values)
{
    out.writeInt64 ((juce::int64) values.size());
    out.write (values.data(), values.size() * sizeof (float));
}

std::vector<float> readValues (juce::InputStream& in)
{
    // A negative length becomes zero instead of a huge allocation. The read that follows fills the
    // vector from the stream.
    std::vector<float> values ((size_t) std::max<juce::int64> (0, in.readInt64()));
    in.read (values.data(), (int) (values.size() * sizeof (float)));
    return values;
}

juce::File fileFor (const juce::File& folder, bool avx2) { return folder.getChildFile (avx2 ? "avx2.bin" : "plain.bin"); }

// Compares raw bytes, so 0.0 and -0.0 count as different and two NaNs with equal bits count as the
// same. This is the bit-for-bit test between the two builds.
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Totals for one value list of one entry. compare adds to them, so each list needs a fresh one.
struct Deviation
{
    long changed = 0;      // values whose bits differ
    long outside = 0;      // values beyond the tolerance
    double largestDb = 0;  // the largest change in dB among values above the absolute floor
    double largestAbs = 0; // the largest absolute change
};

// Samples: within 1e-4 dB, or within 1e-7 where the signal is smaller.
// Meter values are decibels already: within 1e-4 dB.
void compare (const std::vector<float>& now, const std::vector<float>& before, bool decibels, Deviation& d)
{
    // Lists of different lengths are not compared value by value: every value of the longer list
    // counts as outside, and changed stays as it was.
    if (now.size() != before.size())
    {
        d.outside += (long) std::max (now.size(), before.size());
        return;
    }

    for (size_t i = 0; i < now.size(); ++i)
    {
        // Bit-identical values are skipped before any arithmetic, so an unchanged NaN or infinity
        // counts as neither changed nor outside.
        if (std::memcmp (&now[i], &before[i], sizeof (float)) == 0)
            continue;

        ++d.changed;
        const auto a = (double) now[i], b = (double) before[i];
        const auto diff = std::abs (a - b);
        d.largestAbs = std::max (d.largestAbs, diff);
        bool within = false;

        if (decibels)
        {
            // Meter values are already in dB, so their difference is the change in dB. For
            // example, 3.00000 against 3.00005 is 5e-5 dB, which is within.
            within = diff <= 1.0e-4;
            d.largestDb = std::max (d.largestDb, diff);
        }
        else if (diff <= 1.0e-7)
            within = true;
        else if (a * b > 0.0)
        {
            // Samples of the same sign above the floor are compared as a level ratio. 1.0 against
            // 1.00001 gives 20 * log10 (1 / 1.00001), about 8.7e-5 dB, which is within. Values of
            // opposite sign, or where one is zero, skip this branch and count as outside.
            const auto db = std::abs (20.0 * std::log10 (a / b));
            d.largestDb = std::max (d.largestDb, db);
            within = db <= 1.0e-4;
        }

        if (! within)
            ++d.outside;
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Exit codes: 2 for wrong usage; 1 for any failure or difference; 0 only when both builds
    // agree bit for bit and, with --compare, every value is within the tolerance.
    if (argc != 3 || (std::strcmp (argv[1], "--write") != 0 && std::strcmp (argv[1], "--compare") != 0))
    {
        std::fprintf (stderr, "usage: %s --write DIR | --compare DIR\n", argv[0]);
        return 2;
    }

    const auto writing = std::strcmp (argv[1], "--write") == 0;
    // DIR is taken relative to the working directory unless it is absolute.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    // Both modes first render everything through both builds.
    const auto entries = renderAll();
    auto buildsAgree = true;

    // The builds are checked against each other in both modes. A mismatch is reported but does not
    // stop the write or the comparison.
    for (const auto& e : entries)
        if (! sameBits (e.avx2.samples, e.plain.samples) || ! sameBits (e.avx2.gainReductionDb, e.plain.gainReductionDb))
        {
            std::printf ("the AVX2 and plain builds differ: %s\n", e.name.c_str());
            buildsAgree = false;
        }

    if (writing)
    {
        if (! folder.createDirectory())
            return 1;

        for (const auto avx2 : { true, false })
        {
            auto file = fileFor (folder, avx2);
            // FileOutputStream appends to a file that already exists, so the old file is deleted
            // to start from empty.
            file.deleteFile();
            juce::FileOutputStream out (file);

            if (! out.openedOk())
                return 1;

            // File layout: the entry count, then for each entry its name as a string, followed by
            // its samples and its meter values as writeValues stores them.
            out.writeInt ((int) entries.size());

            for (const auto& e : entries)
            {
                const auto& r = avx2 ? e.avx2 : e.plain;
                out.writeString (e.name);
                writeValues (out, r.samples);
                writeValues (out, r.gainReductionDb);
            }
        }

        std::printf ("%d renders of each build written to %s\n", (int) entries.size(), folder.getFullPathName().toRawUTF8());
        // The files are written even when the builds differ, but the run then ends with failure.
        return buildsAgree ? 0 : 1;
    }

    auto allWithin = true;

    for (const auto avx2 : { true, false })
    {
        // Each build's new renders are compared with that build's own saved file, not with the
        // other build's.
        juce::FileInputStream in (fileFor (folder, avx2));

        // A missing file or a different entry count ends the run before any value is read.
        if (! in.openedOk() || in.readInt() != (int) entries.size())
        {
            std::printf ("no matching renders in %s\n", fileFor (folder, avx2).getFullPathName().toRawUTF8());
            return 1;
        }

        long changedTotal = 0;
        double largestDb = 0, largestAbs = 0;

        for (const auto& e : entries)
        {
            const auto name = in.readString().toStdString();
            const auto samples = readValues (in);
            const auto meters = readValues (in);
            const auto& r = avx2 ? e.avx2 : e.plain;

            // Entries are matched by position, so the first name that differs means the table no
            // longer matches the saved one, and the run ends.
            if (name != e.name)
            {
                std::printf ("the saved renders are of other settings (%s)\n", name.c_str());
                return 1;
            }

            Deviation s, m;
            compare (r.samples, samples, false, s);
            compare (r.gainReductionDb, meters, true, m);
            changedTotal += s.changed + m.changed;
            largestDb = std::max ({ largestDb, s.largestDb, m.largestDb });
            // The absolute figure comes from samples only, since meter changes are already in dB.
            largestAbs = std::max (largestAbs, s.largestAbs);

            // Only entries with a changed bit are printed. Changes that all stay within the
            // tolerance still appear, without the OUTSIDE mark.
            if (s.changed + m.changed > 0)
                std::printf ("%s %s: %ld of %zu samples changed (largest %.3g dB, %.3g absolute), %ld of %zu meter values (largest %.3g dB)%s\n",
                             avx2 ? "avx2 " : "plain", e.name.c_str(), s.changed, samples.size(), s.largestDb, s.largestAbs,
                             m.changed, meters.size(), m.largestDb, s.outside + m.outside > 0 ? "  OUTSIDE THE TOLERANCE" : "");

            allWithin = allWithin && s.outside + m.outside == 0;
        }

        std::printf ("%s: %d renders, %ld values changed, largest change %.3g dB (%.3g absolute)\n", avx2 ? "avx2" : "plain",
                     (int) entries.size(), changedTotal, largestDb, largestAbs);
    }

    std::printf (buildsAgree ? "the AVX2 and plain builds agree bit for bit\n" : "the AVX2 and plain builds DIFFER\n");
    return allWithin && buildsAgree ? 0 : 1;
}
