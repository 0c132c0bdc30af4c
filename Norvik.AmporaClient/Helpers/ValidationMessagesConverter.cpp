/*
 * Looks an English validation text up in a small fixed table and fetches the localised text
 * through ResourceHandler under the key found there.
 */
#include "Norvik.AmporaClient/Helpers/ValidationMessagesConverter.h"

#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"

#include <array>

namespace Norvik::AmporaClient::Helpers {

std::string ValidationMessagesConverter::ConvertText(std::string_view text)
{
    struct Message {
        std::string_view text;
        std::string_view key;
    };
    constexpr std::array<Message, 3> messages{{{"Start time missing", "txtMissingStartTime"},
                                               {"End time missing", "txtMissingEndTime"},
                                               {"End time must be after start time", "txtStartTimeGreater"}}};
    // The whole text has to match, including case. The English text doubles as the fallback, so a
    // missing resource still shows a message.
    for (const auto& message : messages)
        if (message.text == text)
            return ResourceHandler::Instance().ResourceText(message.key, message.text);
    return {};
}

} // namespace Norvik::AmporaClient::Helpers
