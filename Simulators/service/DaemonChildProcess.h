// The service's daemon binary run as a child process under a state root of its
// own, ready once it has said so; stopped with SIGTERM. For tests and
// benchmarks that talk to the service as the system does, across processes.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace Simulators::Service {

class DaemonChildProcess {
public:
    // Its standard error goes to `errorLog`, or nowhere when that is empty.
    DaemonChildProcess(const std::filesystem::path& binary, const std::filesystem::path& root,
                  const std::filesystem::path& errorLog = {});
    ~DaemonChildProcess(); // Stop()
    DaemonChildProcess(const DaemonChildProcess&) = delete;
    DaemonChildProcess& operator=(const DaemonChildProcess&) = delete;

    bool Ready() const { return ready_; }

    // The exit status, -1 when it did not exit normally.
    int Stop();

private:
    pid_t pid_ = -1;
    bool ready_ = false;
    int exitCode_ = -1;
};

} // namespace Simulators::Service
