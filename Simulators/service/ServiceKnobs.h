// Faults and states that tests set on the simulated service. Thread-safe.
//
// Open knobs are per endpoint; command knobs per (endpoint, module, command),
// where a knob set without a command applies to every command of the module.
// A command status wins over an empty reply, which wins over normal handling;
// a delay (slept on the platform clock) comes first in every case.
#pragma once

#include "Platform/core/Clock.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

namespace Simulators::Service {

struct CommandKnobs {
    std::optional<std::int32_t> status;
    bool emptyReply = false;
    Platform::Milliseconds delay{0};
};

class ServiceKnobs {
public:
    void SetOpenStatus(const std::string& endpoint, std::int32_t status);
    void SetServerInfo(const std::string& endpoint, std::string text);
    void SetCommandStatus(const std::string& endpoint, const std::string& module, std::optional<std::uint32_t> command,
                          std::int32_t status);
    void SetEmptyReply(const std::string& endpoint, const std::string& module, std::optional<std::uint32_t> command,
                       bool empty = true);
    void SetDelay(const std::string& endpoint, const std::string& module, std::optional<std::uint32_t> command,
                  Platform::Milliseconds delay);
    void Clear();

    std::optional<std::int32_t> OpenStatus(const std::string& endpoint) const;
    std::optional<std::string> ServerInfo(const std::string& endpoint) const;
    // The exact command's knobs merged over the module-wide ones.
    CommandKnobs ForCommand(const std::string& endpoint, const std::string& module, std::uint32_t command) const;

private:
    using Key = std::tuple<std::string, std::string, std::optional<std::uint32_t>>;

    mutable std::mutex mutex_;
    std::map<std::string, std::int32_t> openStatus_;
    std::map<std::string, std::string> serverInfo_;
    std::map<Key, CommandKnobs> commands_;
};

} // namespace Simulators::Service
