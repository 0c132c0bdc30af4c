/*
 * Runs a simulated service as the process's in-process server and keeps its log lines under a
 * mutex, so that a test can ask what the service received. ExecuteLine builds the expected line
 * for an exact comparison with the kept ones.
 */
#include "Simulators/service/SimulatedServiceTest.h"

#include "Platform/rpc/RpcTransport.h"
#include "Simulators/service/ServiceRpcServer.h"

#include <algorithm>

namespace Simulators::Service::Testing {

void KeptServiceLog::Add(const std::string& line)
{
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::size_t KeptServiceLog::Count() const
{
    std::lock_guard lock(mutex_);
    return lines_.size();
}

std::vector<std::string> KeptServiceLog::Lines() const
{
    std::lock_guard lock(mutex_);
    // A copy, so the caller can walk it while the service goes on logging.
    return lines_;
}

bool KeptServiceLog::Contains(const std::string& line) const
{
    std::lock_guard lock(mutex_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void ServeInProcess(SimulatedService& service, KeptServiceLog& log)
{
    // The sink refers to the log, which must therefore live until StopServingInProcess clears the
    // sink.
    service.Core().SetLogSink([&log](const std::string& line) { log.Add(line); });
    InstallServiceInProcess(service);
}

void StopServingInProcess(SimulatedService& service)
{
    service.Core().SetLogSink(nullptr);
    Platform::Rpc::InstallInProcessServer(nullptr);
}

std::string ExecuteLine(std::string_view endpoint, std::string_view module, std::uint32_t command,
                        const std::string& request)
{
    return "execute " + std::string(endpoint) + " " + std::string(module) + " " + std::to_string(command) + " " +
           request;
}

} // namespace Simulators::Service::Testing
