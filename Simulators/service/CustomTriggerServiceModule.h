// The module "CustomTriggerService": custom triggers named by a trigger id, each
// started on one BIOS event id (0: every event) and keeping the last event it saw.
//   4  start {"triggerId","eventId"} -> 0, or 1 when that id has already started
//   8  stop  {"triggerId"}           -> 0, or 2 when it has not started
//   2  raise {"triggerId"}           -> 0 (counts the raise)
//   16 query event data, 32 query event id {"triggerId"} -> the last event's data / id (0 before any)
//   64 information {"triggerId"} -> {"triggerId","eventId","lastEventId","lastEventData","raised","events"}
// Statuses: 0x20000003 null or empty trigger id, 0x20000004 null event id,
// 0x20000005 a request that is not a JSON object, 0x20000007 a trigger that has
// not started (raise, queries and information).
#pragma once

#include "Simulators/service/BiosEventHub.h"
#include "Simulators/service/ServiceCore.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Simulators::Service {

inline constexpr std::string_view kCustomTriggerServiceModule = "CustomTriggerService";

namespace CustomTriggerStatus {
inline constexpr std::int32_t TriggerIdNull = 0x20000003;
inline constexpr std::int32_t EventIdNull = 0x20000004;
inline constexpr std::int32_t FailedToParseJson = 0x20000005;
inline constexpr std::int32_t NotStarted = 0x20000007;
} // namespace CustomTriggerStatus

// The service's triggers; it hears every BIOS event of the hub. Thread-safe.
class CustomTriggers {
public:
    static std::shared_ptr<CustomTriggers> Create(std::shared_ptr<BiosEventHub> events);
    ~CustomTriggers();
    CustomTriggers(const CustomTriggers&) = delete;
    CustomTriggers& operator=(const CustomTriggers&) = delete;

    struct Trigger {
        std::uint32_t eventId = 0;
        std::uint32_t lastEventId = 0;
        std::uint32_t lastEventData = 0;
        std::uint32_t raised = 0;
        std::uint32_t events = 0;
    };

    bool Start(const std::string& triggerId, std::uint32_t eventId); // false: already started
    bool Stop(const std::string& triggerId);                         // false: not started
    bool Raise(const std::string& triggerId);                        // false: not started
    std::optional<Trigger> Find(const std::string& triggerId) const;

private:
    explicit CustomTriggers(std::shared_ptr<BiosEventHub> events) : events_(std::move(events)) {}
    void OnEvent(std::int32_t eventId, std::uint64_t eventData);

    std::shared_ptr<BiosEventHub> events_;
    int subscription_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Trigger> triggers_;
};

void AddCustomTriggerServiceModule(ServiceCore& core, const std::string& endpoint,
                                   std::shared_ptr<CustomTriggers> triggers);

} // namespace Simulators::Service
