/*
 * Runs the registered benchmarks with a reporter that prints the usual table and also remembers
 * one time per benchmark, then prints each requested pair as a ratio. The names in a comparison
 * must match the recorded ones exactly, function and arguments alone. A pair lacking a reading is
 * passed over without failing the run.
 */
#include "benchmarks/ComparedFigures.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>

namespace Norvik::Benchmarks {

namespace {

// The name a comparison uses: function and arguments, without "/real_time" and the like.
std::string PlainName(const benchmark::BenchmarkReporter::Run& run)
{
    benchmark::BenchmarkName name;
    name.function_name = run.run_name.function_name;
    name.args = run.run_name.args;
    return name.str();
}

// The usual console table, keeping each benchmark's real time per iteration in seconds.
class RecordingReporter final : public benchmark::ConsoleReporter {
public:
    // Colour codes are used only on a terminal, so output sent to a file or pipe stays plain text.
    RecordingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // With repetitions, the median stands for the benchmark.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            // The adjusted time is in the run's own unit, and the multiplier is that unit's count
            // per second: 250 us / 1e6 = 0.00025 s.
            seconds_[PlainName(run)] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    const double* Seconds(const std::string& name) const
    {
        // Null means no reading was kept; otherwise the pointer leads into the map and is good
        // only while the reporter lives.
        auto found = seconds_.find(name);
        return found == seconds_.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, double> seconds_;
};

std::string Readable(double seconds)
{
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
    return text;
}

} // namespace

std::vector<std::string> InterleavedRepetitions()
{
    // Ten repetitions in random order spread any drift in the machine's speed over both sides of a
    // pair, and the reporter then keeps the median.
    return {"--benchmark_repetitions=10", "--benchmark_enable_random_interleaving=true",
            "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.3"};
}

int RunAndCompare(int argc, char** argv, const std::vector<Comparison>& comparisons,
                  const std::vector<std::string>& defaultFlags)
{
    // The argument array points into these strings, so the copy must outlive the parsing and must
    // not be resized after that.
    std::vector<std::string> flags = defaultFlags;
    std::vector<char*> arguments{argv[0]};
    for (auto& flag : flags)
        arguments.push_back(flag.data());
    // The user's arguments come after the defaults, so a flag given on the command line wins over
    // the same default.
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    // Added after counting, as argv ends in a null that argc leaves out.
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool printedHeader = false;
    for (const auto& comparison : comparisons) {
        const double* subject = reporter.Seconds(comparison.subject);
        const double* baseline = reporter.Seconds(comparison.baseline);
        if (!subject || !baseline || *baseline <= 0)
            continue; // filtered out, or failed
        if (!printedHeader) {
            std::printf("\n");
            printedHeader = true;
        }
        // Three significant digits below 1, so a ratio of a few thousandths does not read as 0.
        const double ratio = *subject / *baseline;
        std::printf(ratio < 1 ? "%s: %.3gx (%s beside %s)\n" : "%s: %.2fx (%s beside %s)\n",
                    comparison.label.c_str(), ratio, Readable(*subject).c_str(), Readable(*baseline).c_str());
    }
    std::fflush(stdout);
    return 0;
}

} // namespace Norvik::Benchmarks
