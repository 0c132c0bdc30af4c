// What the service answers to a start (command 4) and to a stop (command 8) of
// BIOS event listening. The two groups share the values 0 to 3: read a value
// against the group of the operation that returned it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Norvik::Zodado::Client::SDKs::WMISDK::Enums {

class BiosWmiEventNotificationResult {
public:
    // Start.
    static constexpr std::int32_t EventListeningStopped = 0;
    static constexpr std::int32_t SpecifiedEventIdWasAdded = 1;
    static constexpr std::int32_t ChangedToAllEventsListening = 2;
    static constexpr std::int32_t SpecifiedEventIdIsAlreadyRegistered = 3;
    // Stop.
    static constexpr std::int32_t RequestedStopEventListening = 0;
    static constexpr std::int32_t SpecifiedEventIdWasRemoved = 1;
    static constexpr std::int32_t BiosEventNotificationNotRegistered = 2;
    static constexpr std::int32_t SpecifiedEventIdIsNotRegistered = 3;

    enum class Group { Start, Stop };

    // The result's text within its group; empty for a value outside 0 to 3.
    static std::string ResultMessages(Group group, std::int32_t result);
};

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::Enums
