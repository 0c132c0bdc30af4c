/*
 * Turns a reply text into a result code by trying one reading after another. A known reply token
 * anywhere gives 0 at once; otherwise ParseErrorCode extracts a name, which is looked up in the
 * error map and then read as a decimal number. A reply without a name is first looked up whole,
 * and what nothing recognises becomes 1.
 */
#include "Norvik.Analytics/Emitters/AnalyticsResult.h"

#include "Norvik.Analytics/Emitters/MessageFormatHelper.h"
#include "Norvik.Analytics/Emitters/SelvoOutputErrorMap.h"

#include <charconv>

namespace Norvik::Analytics {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::optional<std::int32_t> DecimalCode(std::string_view name)
{
    std::int32_t code = 0;
    // from_chars would accept a minus sign, so "-5" is refused here.
    if (name.empty() || name.front() == '-' || name.front() == '+')
        return std::nullopt;
    const auto parsed = std::from_chars(name.data(), name.data() + name.size(), code);
    // The whole name must be digits: "17" gives 17, while "17x" or a number too large for 32
    // signed bits gives none.
    if (parsed.ec != std::errc() || parsed.ptr != name.data() + name.size())
        return std::nullopt;
    return code;
}

} // namespace

std::string AnalyticsResultMethods::ParseErrorCode(std::string_view reply)
{
    const std::size_t marker = reply.find(MessageFormatHelper::ErrorCode);
    if (marker == std::string_view::npos)
        return {};
    std::string_view name = reply.substr(marker + MessageFormatHelper::ErrorCode.size());
    // A quoted "ErrorCode : 17" leaves " 17" here, which the loops below trim to "17".
    name = name.substr(0, name.find('"'));
    while (!name.empty() && IsBlank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && IsBlank(name.back()))
        name.remove_suffix(1);
    return std::string(name);
}

std::int32_t AnalyticsResultMethods::MessageToStatusCode(std::string_view reply)
{
    // Tokens come first, so a reply holding both a token and an error name counts as 0.
    for (const auto token : {MessageFormatHelper::Ack, MessageFormatHelper::Success, MessageFormatHelper::ConsentRecord,
                             MessageFormatHelper::PrivacyDocuments}) {
        if (reply.find(token) != std::string_view::npos)
            return 0;
    }
    const std::string name = ParseErrorCode(reply);
    if (name.empty()) {
        if (const auto code = WholeReplyCode(reply))
            return *code;
    }
    if (const auto code = SelvoOutputErrorCode(name))
        return *code;
    if (const auto code = DecimalCode(name))
        return *code;
    return static_cast<std::int32_t>(AnalyticsResult::GenericError);
}

} // namespace Norvik::Analytics
