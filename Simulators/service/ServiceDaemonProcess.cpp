/*
 * Starts the daemon program with the given state root in its environment, then reads six
 * characters, the length of "ready\n", to learn whether it came up.
 */
#include "Simulators/service/ServiceDaemonProcess.h"

namespace Simulators::Service::Testing {

DaemonProcess::DaemonProcess(const std::filesystem::path& root, const std::filesystem::path& errorLog)
    : program_(NORVIK_SERVICE_SIM_PATH, {}, {{"NORVIK_PLATFORM_ROOT", root.string()}}, errorLog),
      ready_(program_.ReadOutput(6) == "ready\n")
{
}

} // namespace Simulators::Service::Testing
