// Reading the desktop component's reply to a settings request: the result
// text under "response", the managed flag under "qev" (older components send
// it as "zuz"), and the validation status that error texts in the result set.
// Shared by every copy of the settings access.
#pragma once

#include "Platform/winrt/ValueSet.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::KRELAccess {

// A reply that lacks a value the request needs, or holds one of another form.
class SettingsReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingsReply {
public:
    // "response" as text; throws SettingsReplyError when missing or not text.
    static std::string ResponseText(const Platform::ValueSet& reply);
    // "qev", else "zuz", as a Boolean text in any letter case; throws
    // SettingsReplyError when neither is there or the value is no Boolean text.
    static bool ManagedFlag(const Platform::ValueSet& reply);
    // 8 for "0x80000006" or "0x80001005" anywhere in the text, else 9 for
    // "0x80000004", else none.
    static std::optional<std::int32_t> ErrorStatus(std::string_view response);
};

} // namespace Norvik::AmporaClientLibrary::KRELAccess
