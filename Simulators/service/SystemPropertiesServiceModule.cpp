/*
 * Registers the one command that reports the service's version, reading the analytics peer's knobs
 * at each call, so that a test can change the answer while the service runs.
 */
#include "Simulators/service/SystemPropertiesServiceModule.h"

#include "Simulators/service/ReplyEnvelope.h"

namespace Simulators::Service {

void AddSystemPropertiesServiceModule(ServiceCore& core, const std::string& endpoint,
                                      std::shared_ptr<AnalyticsPeer> peer)
{
    auto& module = core.AddModule(endpoint, std::string(kSystemPropertiesServiceModule));
    module.SetCommand(kGetVersionCommand, [peer](const CommandCall&, const ProgressSink&) {
        // A set probe reply goes out as it stands, without an envelope, and wins over the version.
        if (auto whole = peer->Knobs().ProbeReply())
            return CommandReply{0, *whole};
        Json version = Json::object();
        version["getVersion"] = peer->Knobs().ServiceVersion();
        return ResultReply(version);
    });
}

} // namespace Simulators::Service
