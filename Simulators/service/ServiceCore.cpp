/*
 * Routes opens and commands through a table of endpoints, modules and numbered handlers. Execute
 * logs the masked call, looks up the handler under a shared lock, applies the knobs and then runs
 * the handler with no lock held. One mutex guards the table and another the log sink, so logging
 * does not wait for table changes.
 */
#include "Simulators/service/ServiceCore.h"

#include "Simulators/service/RequestRedaction.h"
#include "Simulators/service/ServiceEndpoints.h"

namespace Simulators::Service {

void ServiceCore::AddEndpoint(const std::string& endpoint)
{
    std::unique_lock lock(mutex_);
    endpoints_.try_emplace(endpoint);
}

ServiceModule& ServiceCore::AddModule(const std::string& endpoint, const std::string& module)
{
    std::unique_lock lock(mutex_);
    auto& modules = endpoints_[endpoint];
    // An existing module is returned with its commands intact. Map nodes do not move, so the
    // reference stays valid as more modules are added; SetCommand through it takes no lock, which
    // is why the tables are filled before serving.
    return modules.try_emplace(module, module).first->second;
}

std::vector<std::string> ServiceCore::Endpoints() const
{
    std::shared_lock lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, modules] : endpoints_)
        names.push_back(name);
    return names;
}

bool ServiceCore::HasEndpoint(const std::string& endpoint) const
{
    std::shared_lock lock(mutex_);
    return endpoints_.count(endpoint) != 0;
}

OpenReply ServiceCore::Open(const std::string& endpoint, const std::string& clientId)
{
    Log("open " + endpoint + " client " + clientId);
    if (!HasEndpoint(endpoint))
        return {Platform::Rpc::kStatusServerUnavailable, {}};
    // A knob status of 0 counts as no fault, so the open goes on and reports the server info.
    if (auto status = knobs_.OpenStatus(endpoint); status && *status != 0)
        return {*status, {}};
    auto info = knobs_.ServerInfo(endpoint);
    return {0, info ? *info : std::string(kDefaultServerInfo)};
}

CommandReply ServiceCore::Execute(const CommandCall& call, const ProgressSink& progress)
{
    Log("execute " + call.endpoint + " " + call.module + " " + std::to_string(call.command) + " " +
        RedactSecrets(call.request));
    CommandHandler handler;
    {
        std::shared_lock lock(mutex_);
        auto endpoint = endpoints_.find(call.endpoint);
        if (endpoint == endpoints_.end())
            return {Platform::Rpc::kStatusServerUnavailable, {}};
        auto module = endpoint->second.find(call.module);
        if (module == endpoint->second.end())
            return {kServiceHostInvalidModuleName, {}};
        const CommandHandler* found = module->second.Find(call.command);
        if (!found)
            return {kFunctionNotFound, {}};
        // The handler is copied so that it can run after the lock is released. A slow command or a
        // long delay would otherwise block AddEndpoint and AddModule.
        handler = *found;
    }

    // Knobs are read only once the lookup has succeeded, so an unknown module or command gets its
    // own status without any delay.
    auto knobs = knobs_.ForCommand(call.endpoint, call.module, call.command);
    if (knobs.delay.count() > 0)
        Platform::GetClock().SleepFor(knobs.delay);
    // Unlike in Open, a knob status of 0 counts here: the caller gets status 0 with no text and
    // the handler does not run.
    if (knobs.status)
        return {*knobs.status, {}};
    if (knobs.emptyReply)
        return {0, {}};

    // Handlers may call the sink without testing it, since calling an empty std::function would
    // throw.
    ProgressSink noProgress = [](const std::string&) {};
    CommandReply reply = handler(call, progress ? progress : noProgress);
    if (reply.status != 0)
        reply.reply.clear();
    return reply;
}

void ServiceCore::Close(const std::string& endpoint, const std::string& clientId)
{
    Log("close " + endpoint + " client " + clientId);
}

void ServiceCore::SetLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(logMutex_);
    logSink_ = std::move(sink);
}

void ServiceCore::Log(const std::string& line) const
{
    // The sink runs under this mutex, so it gets one line at a time. It must not call Open,
    // Execute, Close or SetLogSink, which would lock the same mutex again.
    std::lock_guard lock(logMutex_);
    if (logSink_)
        logSink_(line);
}

} // namespace Simulators::Service
