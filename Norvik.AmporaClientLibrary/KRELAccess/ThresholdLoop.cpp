/*
 * Parses threshold replies strictly and repeats a write with rising candidates until it is echoed,
 * the road closes or an error is thrown.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/ThresholdLoop.h"

#include <charconv>

namespace Norvik::AmporaClientLibrary::KRELAccess {

std::uint32_t ParseThresholdReply(const std::string& reply)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(reply.data(), reply.data() + reply.size(), value);
    // The end check rejects trailing characters: "80%" parses as 80 but stops at the percent sign.
    if (reply.empty() || error != std::errc() || end != reply.data() + reply.size()) {
        throw ThresholdError("the firmware's threshold reply is not a decimal number: \"" + reply + "\"");
    }
    return value;
}

Platform::Task<std::uint32_t> WriteThreshold(ThresholdRoad road, std::int64_t requested)
{
    std::string text = std::to_string(requested);
    std::string reply;
    for (;;) {
        reply = co_await road.setThreshold(text);
        // Without a number the firmware never echoes one: stop instead of asking for ever.
        (void)ParseThresholdReply(reply);
        if (reply != text) {
            // Only a refusal of the minimum itself raises it. With minimum 15, a refused 12 is
            // followed by 15, and a refused 15 by 16.
            if (text == std::to_string(road.minimum->load())) {
                ++*road.minimum;
            }
            if (road.minimum->load() > kHighestBatteryThreshold) {
                throw ThresholdError("the firmware refused every threshold up to 99");
            }
            text = std::to_string(road.minimum->load());
        }
        // After a refusal, text is already the next candidate, so a reply equal to it ends the
        // loop without another write.
        if (road.roadClosed() || text == reply) {
            break;
        }
    }
    co_return ParseThresholdReply(reply);
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
