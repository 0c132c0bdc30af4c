/*
 * Turns a schedule number, whose two decimals are minutes, into a 12-hour text with a localised
 * designator, and parses such a text back. The bound overloads only sort out the value's kind and
 * hand over to the typed ones, where the arithmetic and the checks are. Numbers that cannot be
 * shown become none, while a text that cannot be parsed back throws. Both directions use the same
 * two designators, so a text made here can be read back by the same converter.
 */
#include "Norvik.AmporaClient/Helpers/ComboBoxAmPmConverter.h"

#include "Norvik.AmporaClient/Helpers/ReplaceAll.h"
#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Platform/winrt/HResultError.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Norvik::AmporaClient::Helpers {
namespace {

constexpr HRESULT kFormatError = MakeHResult(0x80131537u);

// The first two decimals as a decimal number of 15 significant digits holds
// them: 0.29 gives 29 where binary arithmetic would give 28.
int DecimalMinutes(double value)
{
    // Printing to 15 digits drops the binary error. For 17.3 the text is "17.3", the decimals "3"
    // are padded to "30", and the result is 30; 17.05 gives 5.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", std::fabs(value));
    const char* point = std::strchr(buffer, '.');
    // Without a point the number is whole. An exponent means that the digits after the point are
    // not the first two decimals; below the caller's limit of 1e9 that happens only to tiny
    // values, which have no minutes.
    if (point == nullptr || std::strchr(buffer, 'e') != nullptr) return 0;
    std::string digits(point + 1);
    digits.resize(2, '0');
    const int minutes = (digits[0] - '0') * 10 + (digits[1] - '0');
    // The sign follows the value so that hours and minutes add up in the same direction.
    return value < 0 ? -minutes : minutes;
}

[[noreturn]] void FormatError(std::string_view text)
{
    throw Platform::HResultError(kFormatError, "String was not recognized as a valid DateTime: " + std::string(text));
}

} // namespace

ComboBoxAmPmConverter::ComboBoxAmPmConverter()
    : ComboBoxAmPmConverter(ResourceHandler::Instance().ResourceText("txtAM"),
                            ResourceHandler::Instance().ResourceText("txtPM"))
{
}

ComboBoxAmPmConverter::ComboBoxAmPmConverter(std::string amConst, std::string pmConst)
    : amConst_(std::move(amConst)), pmConst_(std::move(pmConst))
{
}

// For 17.3, 17 hours and 30 minutes make 1050 minutes, which split into 17 and 30 and give "5:30"
// with the PM designator.
std::optional<std::string> ComboBoxAmPmConverter::Convert(std::optional<double> value) const
{
    if (!value) return std::nullopt;
    const double number = *value;
    if (number == -1) return std::nullopt;
    // This must come before the cast: converting NaN, an infinity or a number beyond the integer's
    // range is undefined.
    if (!std::isfinite(number) || std::fabs(number) >= 1e9) return std::nullopt;
    const long long hours = static_cast<long long>(std::trunc(number));
    // Going through total minutes carries decimals of 60 and more into the hours: 5.75 is 375
    // minutes, shown as 6:15.
    const long long total = hours * 60 + DecimalMinutes(number);
    if (total < 0) return std::nullopt;
    // Whole days drop out, so 24 shows as midnight, like 0.
    const long long spanHours = (total / 60) % 24;
    const long long spanMinutes = total % 60;
    // Hours 0 and 12 both read as 12 on a 12-hour clock; the designator tells them apart.
    const long long hour12 = spanHours % 12 == 0 ? 12 : spanHours % 12;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", hour12, spanMinutes);
    return std::string(buffer) + " " + (spanHours < 12 ? amConst_ : pmConst_);
}

std::optional<std::string> ComboBoxAmPmConverter::ConvertText(std::optional<std::string_view> text) const
{
    if (!text) return std::nullopt;
    const std::string owned(*text);
    char* end = nullptr;
    double number = std::strtod(owned.c_str(), &end);
    // The whole text must be consumed, so "5x" counts as 0 and shows as 12:00 with the AM
    // designator, as does an empty text.
    if (owned.empty() || end != owned.c_str() + owned.size()) number = 0;
    return Convert(number);
}

std::optional<double> ComboBoxAmPmConverter::ConvertBack(std::optional<std::string_view> value) const
{
    if (!value) return std::nullopt;
    std::string text(*value);
    // An empty designator would be found in every text, so it must not select the AM branch.
    if (!amConst_.empty() && text.find(amConst_) != std::string::npos) {
        text = ReplaceAll(std::move(text), amConst_, "AM");
    } else {
        text = ReplaceAll(std::move(text), pmConst_, "PM");
    }
    int hour = 0;
    int minute = 0;
    char designator[3] = {};
    int consumed = 0;
    // The %n count is not part of sscanf's result, so a full match returns 3. Comparing it with
    // the length rejects trailing text, and the last test rejects letter pairs such as "MA" that
    // the scan set lets through.
    if (std::sscanf(text.c_str(), "%2d:%2d %2[APM]%n", &hour, &minute, designator, &consumed) != 3 ||
        static_cast<std::size_t>(consumed) != text.size() || hour < 1 || hour > 12 || minute < 0 || minute > 59 ||
        (std::string_view(designator) != "AM" && std::string_view(designator) != "PM")) {
        // The error quotes the text as it was passed in, before the designator was replaced.
        FormatError(*value);
    }
    // The remainder turns 12 into 0 first, so "12:00 AM" gives 0 and "12:30 PM" gives 12.3.
    const int hour24 = hour % 12 + (std::string_view(designator) == "PM" ? 12 : 0);
    return hour24 + minute * 0.01;
}

Platform::Xaml::BoundValue ComboBoxAmPmConverter::Convert(const Platform::Xaml::BoundValue& value, std::string_view,
                                                          const Platform::Xaml::BoundValue&, std::string_view) const
{
    std::optional<std::string> text;
    // A double skips the text route; any other value except none is read as text.
    if (const auto* number = std::get_if<double>(&value))
        text = Convert(*number);
    else if (!std::holds_alternative<std::monostate>(value))
        text = ConvertText(Platform::Xaml::BoundText(value));
    return text ? Platform::Xaml::BoundValue{*text} : Platform::Xaml::BoundValue{};
}

Platform::Xaml::BoundValue ComboBoxAmPmConverter::ConvertBack(const Platform::Xaml::BoundValue& value,
                                                              std::string_view, const Platform::Xaml::BoundValue&,
                                                              std::string_view) const
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    auto number = ConvertBack(Platform::Xaml::BoundText(value));
    return number ? Platform::Xaml::BoundValue{*number} : Platform::Xaml::BoundValue{};
}

} // namespace Norvik::AmporaClient::Helpers
