// Request of the BIOS event listening commands: the event id, or 0 for every event.
#pragma once

#include <cstdint>
#include <string>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

class FilterBiosEventRequest {
public:
    explicit FilterBiosEventRequest(std::int32_t filterEvent) : FilterEvent(filterEvent) {}

    std::int32_t FilterEvent;

    // {"filterEvent":N}
    std::string ToJson() const;
};

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
