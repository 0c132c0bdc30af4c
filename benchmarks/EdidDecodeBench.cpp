// Decoding the fixture EDID blocks: the display layer's record (each file
// read and every field decoded) beside edid-decode run on the same files.
// edid-decode is a process per file, so its start-up ("--help") is timed
// apart and also taken off its figure, leaving what it spends decoding.
#include "Vistrel/display/EdidRecord.h"
#include "benchmarks/ComparedFigures.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; RunTool passes it on so that the tool inherits
// this process's environment.
extern char** environ;

namespace {

constexpr const char* kTool = "/usr/bin/edid-decode";

// Takes every entry of the directory without a filter, so only EDID files belong there. The order
// is whatever the file system gives.
std::vector<std::string> FixtureFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(EDID_FIXTURE_DIR)) {
        files.push_back(entry.path().string());
    }
    return files;
}

// The directory is walked once, on the first call; later calls return the same list, so every
// benchmark works on the same files.
const std::vector<std::string>& Files()
{
    static const std::vector<std::string> files = FixtureFiles();
    return files;
}

// Runs the tool with its output dropped; whether it ended normally.
bool RunTool(const std::vector<std::string>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kTool));
    for (const auto& a : arguments) {
        // The pointers borrow from the caller's strings, which outlive the spawn. The cast is
        // needed because posix_spawn takes char* and not const char*; it does not change the text.
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, kTool, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. On failure there is no child, so waitpid must
    // not be reached.
    if (started != 0) {
        return false;
    }
    int status = 0;
    // Blocks until the child has ended, so a caller's timing covers the whole process and no
    // zombie is left behind.
    waitpid(pid, &status, 0);
    // True for any exit code, so a tool that exits with 1 still counts as ended normally; death by
    // a signal gives false.
    return WIFEXITED(status);
}

void BM_RecordDecodesFixtureEdids(benchmark::State& state)
{
    for (auto _ : state) {
        for (const auto& file : Files()) {
            std::ifstream in(file, std::ios::binary);
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto edid = LumiraSDK::sEDID_V1::FromBytes(bytes);
            std::string serial;
            benchmark::DoNotOptimize(edid.GetPnpId());
            benchmark::DoNotOptimize(edid.GetSerialNumber(serial));
            benchmark::DoNotOptimize(edid.GetModelCode());
            benchmark::DoNotOptimize(edid.GetChromaticity());
        }
    }
}
BENCHMARK(BM_RecordDecodesFixtureEdids);

void BM_EdidDecodeStartUp(benchmark::State& state)
{
    // Checked up front because the loop ignores RunTool's result: without the tool it would time
    // failed spawns.
    if (access(kTool, X_OK) != 0) {
        state.SkipWithError("edid-decode is not installed (scripts/setup installs it)");
        return;
    }
    for (auto _ : state) {
        // One bare run per file, so an iteration starts as many processes as one of
        // BM_EdidDecodeFixtureEdids and the two can be compared.
        for (std::size_t i = 0; i < Files().size(); ++i) {
            RunTool({"--help"});
        }
    }
}
BENCHMARK(BM_EdidDecodeStartUp)->Unit(benchmark::kMillisecond);

void BM_EdidDecodeFixtureEdids(benchmark::State& state)
{
    if (access(kTool, X_OK) != 0) {
        state.SkipWithError("edid-decode is not installed (scripts/setup installs it)");
        return;
    }
    for (auto _ : state) {
        for (const auto& file : Files()) {
            RunTool({file});
        }
    }
}
BENCHMARK(BM_EdidDecodeFixtureEdids)->Unit(benchmark::kMillisecond);

// Each iteration runs the tool on every file and bare once per file; the
// figure is the difference, what the tool spends on the files themselves.
void BM_EdidDecodeFixtureEdidsLessStartUp(benchmark::State& state)
{
    if (access(kTool, X_OK) != 0) {
        state.SkipWithError("edid-decode is not installed (scripts/setup installs it)");
        return;
    }
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const auto& file : Files()) {
            RunTool({file});
        }
        // The bare runs follow in the same iteration, so both halves meet much the same machine
        // load.
        const auto t1 = Clock::now();
        for (std::size_t i = 0; i < Files().size(); ++i) {
            RunTool({"--help"});
        }
        const auto t2 = Clock::now();
        // With 30 ms for the files and 24 ms for the bare runs, 6 ms is left as decoding.
        const double decoding = std::chrono::duration<double>((t1 - t0) - (t2 - t1)).count();
        // Noise can make the bare runs the slower half; a negative difference is reported as zero.
        state.SetIterationTime(decoding > 0 ? decoding : 0.0);
    }
}
// Manual time makes the library use the difference set above; otherwise it would report both
// halves together.
BENCHMARK(BM_EdidDecodeFixtureEdidsLessStartUp)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return Norvik::Benchmarks::RunAndCompare(
        argc, argv,
        {{"EDID record / edid-decode, whole runs", "BM_RecordDecodesFixtureEdids", "BM_EdidDecodeFixtureEdids"},
         {"EDID record / edid-decode, start-up taken off", "BM_RecordDecodesFixtureEdids",
          "BM_EdidDecodeFixtureEdidsLessStartUp"},
         {"edid-decode start-up / edid-decode, whole runs", "BM_EdidDecodeStartUp", "BM_EdidDecodeFixtureEdids"}});
}
