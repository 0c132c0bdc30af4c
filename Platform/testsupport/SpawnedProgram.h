// Programs that tests start: the system's own executables, the simulators'
// daemons and the test program itself. Each runs with this process's
// environment plus the variables given, and is reaped before it is forgotten.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Testing {

using EnvironmentOverrides = std::vector<std::pair<std::string, std::string>>;

struct ProgramRun {
    int exitCode = -1; // -1 when it could not start or did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` to its end with its standard output and error kept.
ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                      const EnvironmentOverrides& environment = {});

// A program left running: its standard output is a pipe the test reads, its
// standard error goes to `errorLog` (nowhere when empty). Destroying it stops it.
class SpawnedProgram {
public:
    SpawnedProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const EnvironmentOverrides& environment, const std::filesystem::path& errorLog = {});
    ~SpawnedProgram();
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    bool Started() const { return pid_ > 0 || exitCode_ != kNotExited; }
    // Up to `count` bytes of its standard output; fewer when it ends first.
    std::string ReadOutput(std::size_t count);
    // SIGTERM, then its exit code (-1 when it did not exit normally).
    int Stop();

private:
    static constexpr int kNotExited = -2;
    pid_t pid_ = -1;
    int output_ = -1;
    int exitCode_ = kNotExited;
};

} // namespace Platform::Testing
