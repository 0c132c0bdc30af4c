// The service daemon of this build, started under a test's state root: tests
// that reach the service over its sockets, as the system's processes do.
#pragma once

#include "Platform/testsupport/SpawnedProgram.h"

#include <filesystem>

namespace Simulators::Service::Testing {

class DaemonProcess {
public:
    // Waits until the daemon says every endpoint listens (or it ended first).
    explicit DaemonProcess(const std::filesystem::path& root, const std::filesystem::path& errorLog = {});

    bool Ready() const { return ready_; }

    // The exit status, -1 when it did not exit normally.
    int Stop() { return program_.Stop(); }

private:
    Platform::Testing::SpawnedProgram program_;
    bool ready_;
};

} // namespace Simulators::Service::Testing
