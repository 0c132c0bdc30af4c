/*
 * Holds the faults and canned answers that ServiceCore consults on opens and commands. Setters
 * write into maps under one mutex, and getters return copies, so a caller never holds a reference
 * into a map that another thread may change. Command knobs are stored per exact key and merged
 * only when read.
 */
#include "Simulators/service/ServiceKnobs.h"

namespace Simulators::Service {

void ServiceKnobs::SetOpenStatus(const std::string& endpoint, std::int32_t status)
{
    std::lock_guard lock(mutex_);
    openStatus_[endpoint] = status;
}

void ServiceKnobs::SetServerInfo(const std::string& endpoint, std::string text)
{
    std::lock_guard lock(mutex_);
    serverInfo_[endpoint] = std::move(text);
}

void ServiceKnobs::SetCommandStatus(const std::string& endpoint, const std::string& module,
                                    std::optional<std::uint32_t> command, std::int32_t status)
{
    std::lock_guard lock(mutex_);
    // Each setter changes one field and creates the entry if needed, so a status, an empty reply
    // and a delay set for the same key add up.
    commands_[Key{endpoint, module, command}].status = status;
}

void ServiceKnobs::SetEmptyReply(const std::string& endpoint, const std::string& module,
                                 std::optional<std::uint32_t> command, bool empty)
{
    std::lock_guard lock(mutex_);
    // Passing false clears this entry only; it does not cancel an empty reply set for the whole
    // module.
    commands_[Key{endpoint, module, command}].emptyReply = empty;
}

void ServiceKnobs::SetDelay(const std::string& endpoint, const std::string& module,
                            std::optional<std::uint32_t> command, Platform::Milliseconds delay)
{
    std::lock_guard lock(mutex_);
    commands_[Key{endpoint, module, command}].delay = delay;
}

void ServiceKnobs::Clear()
{
    std::lock_guard lock(mutex_);
    openStatus_.clear();
    serverInfo_.clear();
    commands_.clear();
}

std::optional<std::int32_t> ServiceKnobs::OpenStatus(const std::string& endpoint) const
{
    std::lock_guard lock(mutex_);
    auto it = openStatus_.find(endpoint);
    if (it == openStatus_.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> ServiceKnobs::ServerInfo(const std::string& endpoint) const
{
    std::lock_guard lock(mutex_);
    auto it = serverInfo_.find(endpoint);
    if (it == serverInfo_.end())
        return std::nullopt;
    return it->second;
}

CommandKnobs ServiceKnobs::ForCommand(const std::string& endpoint, const std::string& module,
                                      std::uint32_t command) const
{
    std::lock_guard lock(mutex_);
    CommandKnobs merged;
    // The module-wide entry comes first so that the exact one can override it. With status 5 for
    // the module and 7 for command 2, command 2 gets 7 and command 3 gets 5.
    for (const auto& key : {Key{endpoint, module, std::nullopt}, Key{endpoint, module, command}}) {
        auto it = commands_.find(key);
        if (it == commands_.end())
            continue;
        if (it->second.status)
            merged.status = it->second.status;
        merged.emptyReply = merged.emptyReply || it->second.emptyReply;
        // A zero delay means none was set, so an exact 0 leaves a module-wide 200 ms in force. An
        // exact status of 0 does override, because the optional tells it from an unset one.
        if (it->second.delay.count() > 0)
            merged.delay = it->second.delay;
    }
    return merged;
}

} // namespace Simulators::Service
