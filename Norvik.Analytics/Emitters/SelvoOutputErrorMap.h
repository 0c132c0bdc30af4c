// The error names the analytics client service puts after "ErrorCode :", and
// the whole-reply texts that stand for a code on their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Norvik::Analytics {

// Exact, case-sensitive names.
std::optional<std::int32_t> SelvoOutputErrorCode(std::string_view name);
std::optional<std::int32_t> WholeReplyCode(std::string_view reply);

} // namespace Norvik::Analytics
