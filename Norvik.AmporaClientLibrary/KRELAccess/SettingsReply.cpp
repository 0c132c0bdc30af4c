/*
 * Pulls typed values out of a settings reply. A value that is absent or malformed leaves as
 * SettingsReplyError, while error codes inside a response text that did arrive are mapped to a
 * status rather than thrown.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/SettingsReply.h"

#include "Norvik.AmporaClientLibrary/KRELAccess/KrelSettingsDispatch.h"

namespace Norvik::AmporaClientLibrary::KRELAccess {

std::string SettingsReply::ResponseText(const Platform::ValueSet& reply)
{
    auto response = reply.TryGetString("response");
    if (!response) {
        throw SettingsReplyError("the reply carries no response text");
    }
    return std::move(*response);
}

bool SettingsReply::ManagedFlag(const Platform::ValueSet& reply)
{
    // Presence picks the key: a "qev" entry that is not text ends in the throw below, and "zuz" is
    // not tried in its place.
    const char* key = reply.HasKey("qev") ? "qev" : "zuz";
    const auto text = reply.TryGetString(key);
    if (!text) {
        throw SettingsReplyError("the reply carries no managed flag");
    }
    try {
        // Parse failures are translated, so callers need not know the parser's own exception type.
        return KrelSettingsDispatch::ParseBoolean(*text);
    } catch (const std::invalid_argument&) {
        throw SettingsReplyError("the reply's managed flag is no Boolean text");
    }
}

std::optional<std::int32_t> SettingsReply::ErrorStatus(std::string_view response)
{
    if (response.find("0x80000006") != std::string_view::npos ||
        response.find("0x80001005") != std::string_view::npos) {
        return 8;
    }
    if (response.find("0x80000004") != std::string_view::npos) {
        return 9;
    }
    return std::nullopt;
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
