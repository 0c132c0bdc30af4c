// The typed client of the service module "CustomTriggerService" on
// "NorvikSysInfoRpcEndpoint": custom triggers, named by a trigger id, that the
// service starts on a BIOS event id, stops, raises and reports on. Each call
// sends one command and hands back the reply's "result" unchanged; every
// failure (an absent or empty trigger id where one is required, the command
// runner's) reaches the caller through the task.
#pragma once

#include "Platform/async/Task.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK {

class CustomTriggerHelper {
public:
    CustomTriggerHelper() = delete;

    // The event id that starts a trigger on every BIOS event.
    static constexpr std::int32_t ListenAllEvents = 0;

    static ::Platform::Task<std::uint32_t> RaiseCustomEventTriggerAsync(std::optional<std::string> triggerId);
    // Results: BiosEventCustomTriggerResults.
    static ::Platform::Task<std::int32_t> StartBiosEventCustomTriggerAsync(std::optional<std::string> triggerId,
                                                                           std::uint32_t eventId);
    // An absent or empty id is sent as null; the service answers for it.
    static ::Platform::Task<std::int32_t> StopBiosEventCustomTriggerAsync(std::optional<std::string> triggerId);
    static ::Platform::Task<std::uint32_t> QueryBiosEventDataAsync(std::optional<std::string> triggerId);
    static ::Platform::Task<std::uint32_t> QueryBiosEventIdAsync(std::optional<std::string> triggerId);
    // The service's information object, as read.
    static ::Platform::Task<nlohmann::json> GetTriggerIdInformationAsync(std::optional<std::string> triggerId);
};

} // namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK
