// The benchmark speaks the library's output flags: one short row in each format,
// read back the way a script reading the output would read it.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// Runs the benchmark's defaults at 512 samples for a moment; standard output only.
juce::String runOneRow (juce::StringArray flags)
{
    flags.insert (0, KESTREL_BENCH_PATH);
    flags.add ("--benchmark_filter=^BM_Defaults/512$");
    flags.add ("--benchmark_min_time=0.01");

    juce::ChildProcess child;

    if (! child.start (flags, juce::ChildProcess::wantStdOut))
        return {};

    auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    EXPECT_EQ (child.getExitCode(), 0u) << flags.joinIntoString (" ");
    return output;
}

TEST (BenchmarkOutput, JsonOnStandardOutputIsOneDocumentWithTheTimePerFrame)
{
    const auto output = runOneRow ({ "--benchmark_format=json" });

    juce::var document;
    ASSERT_TRUE (juce::JSON::parse (output, document).wasOk()) << output;

    const auto* rows = document["benchmarks"].getArray();
    ASSERT_NE (rows, nullptr) << output;
    ASSERT_EQ (rows->size(), 1);

    const auto& row = rows->getReference (0);
    EXPECT_EQ (row["name"].toString(), "BM_Defaults/512");
    ASSERT_TRUE (row.hasProperty ("ns_per_frame")) << output;

    // One iteration is one block of 512 frames.
    const auto nsPerFrame = (double) row["ns_per_frame"];
    EXPECT_GT (nsPerFrame, 0.0);
    EXPECT_NEAR (nsPerFrame, (double) row["cpu_time"] / 512.0, 1e-6 * nsPerFrame);
}

TEST (BenchmarkOutput, EachFormatPrintsOnlyItsOwnOutputWithoutColourOffATerminal)
{
    struct Case
    {
        juce::StringArray flags;
        bool ratioSummary;      // the summary belongs after the console table only
        juce::String firstLine; // what the standard output starts with
    };

    const Case cases[] = {
        { { "--benchmark_format=csv" }, false, "name," },
        { { "--benchmark_format=console" }, true, "" },
        { {}, true, "" },
        // Asked for explicitly on a pipe, colour stays.
        { { "--benchmark_color=true" }, true, "" },
        { { "--benchmark_format=json", "--benchmark_color=true" }, false, "{" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.flags.joinIntoString (" "));
        const auto output = runOneRow (c.flags);
        const auto coloured = c.flags.contains ("--benchmark_color=true") && ! c.flags.contains ("--benchmark_format=json");

        EXPECT_EQ (output.contains ("x bare"), c.ratioSummary) << output;
        EXPECT_EQ (output.containsChar ((juce::juce_wchar) 0x1b), coloured) << output;
        EXPECT_TRUE (output.contains ("ns_per_frame")) << output;

        if (c.firstLine.isNotEmpty())
        {
            EXPECT_TRUE (output.trimStart().startsWith (c.firstLine)) << output;
        }
    }
}

TEST (BenchmarkOutput, UnknownFormatOrFlagFails)
{
    for (const auto* flag : { "--benchmark_format=xml", "--no_such_flag" })
    {
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { KESTREL_BENCH_PATH, flag, "--benchmark_filter=^BM_Defaults/512$",
                                                      "--benchmark_min_time=0.01" },
                                  juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        EXPECT_NE (child.getExitCode(), 0u) << flag;
    }
}
} // namespace
