// The core of Norvik's simulated system service: endpoints, each with its modules,
// each with its numbered commands. It speaks the transport's records but opens
// no channel; adapters serve it in process (ServiceRpcServer.h) or over the
// socket (ServiceDaemon.h).
//
// Build the tables first (AddEndpoint, AddModule, SetCommand), then serve; Open,
// Execute and Close are safe from many threads at once.
//   unknown endpoint      -> open and commands: kStatusServerUnavailable (1722)
//   unknown module        -> 0x60000005 ("The specified service module name is invalid")
//   unknown command       -> 0x20000001 ("function is not supported")
#pragma once

#include "Simulators/service/ServiceKnobs.h"
#include "Simulators/service/ServiceModule.h"
#include "Simulators/service/ServiceTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace Simulators::Service {

class ServiceCore {
public:
    void AddEndpoint(const std::string& endpoint);
    // Adds the endpoint too when it is new; returns the (new or existing) module.
    ServiceModule& AddModule(const std::string& endpoint, const std::string& module);

    std::vector<std::string> Endpoints() const;
    bool HasEndpoint(const std::string& endpoint) const;

    OpenReply Open(const std::string& endpoint, const std::string& clientId);
    CommandReply Execute(const CommandCall& call, const ProgressSink& progress);
    void Close(const std::string& endpoint, const std::string& clientId);

    ServiceKnobs& Knobs() { return knobs_; }

    // Receives one line per open, command and close (secrets in requests masked).
    void SetLogSink(std::function<void(const std::string& line)> sink);

private:
    void Log(const std::string& line) const;

    mutable std::shared_mutex mutex_;
    std::map<std::string, std::map<std::string, ServiceModule>> endpoints_;
    ServiceKnobs knobs_;
    mutable std::mutex logMutex_;
    std::function<void(const std::string&)> logSink_;
};

} // namespace Simulators::Service
