/*
 * Turns the numeric answer to a start or stop of BIOS event listening into text, using the value
 * as an index into its group's table.
 */
#include "Norvik.Zodado.Client/wmi/BiosWmiEventNotificationResult.h"

#include <array>

namespace Norvik::Zodado::Client::SDKs::WMISDK::Enums {

std::string BiosWmiEventNotificationResult::ResultMessages(Group group, std::int32_t result)
{
    // Positions must match the constants' values: 1 reads "Specified Event Id Was Added" here and
    // "Specified Event Id Was Removed" in the stop table.
    static constexpr std::array<const char*, 4> start{
        "Event Listening Stopped", "Specified Event Id Was Added", "Changed To All Events Listening",
        "Specified Event Id Is Already Registered"};
    static constexpr std::array<const char*, 4> stop{
        "Requested Stop Event Listening", "Specified Event Id Was Removed", "Bios Event Notification Not Registered",
        "Specified Event Id Is Not Registered"};
    // Tested before the cast, because -1 as std::size_t would be a huge index.
    if (result < 0 || result >= 4) {
        return {};
    }
    return (group == Group::Start ? start : stop)[static_cast<std::size_t>(result)];
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::Enums
