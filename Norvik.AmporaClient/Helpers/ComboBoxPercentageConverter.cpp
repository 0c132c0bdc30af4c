/*
 * Adds the percent sign to a number's text for display and takes it off again to recover the
 * integer. Both directions branch on the current culture, because the Hebrew form carries an
 * invisible mark that a plain integer parse would reject. The two branches treat bad input
 * differently: Hebrew throws, other cultures give 0. The bound overloads pass none through and
 * hand everything else over as text.
 */
#include "Norvik.AmporaClient/Helpers/ComboBoxPercentageConverter.h"

#include "Platform/winrt/Culture.h"
#include "Platform/winrt/HResultError.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace Norvik::AmporaClient::Helpers {
namespace {

constexpr std::string_view kSign = " %";
constexpr std::string_view kLeftToRightMark = "\u200E";
constexpr HRESULT kFormatError = MakeHResult(0x80131537u);
constexpr HRESULT kOverflowError = MakeHResult(0x80131516u);

bool IsHebrew() { return Platform::CurrentCulture().Name() == "he"; }

// Surrounding white space is allowed, but anything left after the number, or a number beyond 32
// bits, makes the result 0.
std::int32_t ParseInteger(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus sign, so the plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

} // namespace

std::optional<std::string> ComboBoxPercentageConverter::ConvertText(std::optional<std::string_view> number)
{
    if (!number)
        return std::nullopt;
    std::string text(*number);
    // The mark goes between number and sign: "20", the mark, then " %".
    if (IsHebrew())
        text += kLeftToRightMark;
    return text + std::string(kSign);
}

std::optional<std::int32_t> ComboBoxPercentageConverter::ConvertBackText(std::optional<std::string_view> value)
{
    if (!value)
        return std::nullopt;
    std::string text(*value);
    // After an erase the following text moves to pos, so the search resumes there without skipping
    // any.
    for (std::size_t pos = text.find(kSign); pos != std::string::npos; pos = text.find(kSign, pos))
        text.erase(pos, kSign.size());
    if (!IsHebrew())
        return ParseInteger(text);
    // Keeping only the digits also drops the bytes of the left-to-right mark.
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits.empty())
        throw Platform::HResultError(kFormatError, "Input string was not in a correct format.");
    std::int32_t number = 0;
    for (char c : digits) {
        number = number * 10 + (c - '0');
        // Checking after each digit keeps the number at 32767 or less before the next step, so the
        // multiplication cannot overflow 32 bits. "32767" passes and "32768" throws.
        if (number > std::numeric_limits<std::int16_t>::max())
            throw Platform::HResultError(kOverflowError, "Value was either too large or too small for an Int16.");
    }
    return number;
}

Platform::Xaml::BoundValue ComboBoxPercentageConverter::Convert(const Platform::Xaml::BoundValue& value,
                                                                std::string_view, const Platform::Xaml::BoundValue&,
                                                                std::string_view) const
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    // ConvertText returns none only for none, so there is always a text to dereference here.
    return *ConvertText(Platform::Xaml::BoundText(value));
}

Platform::Xaml::BoundValue ComboBoxPercentageConverter::ConvertBack(const Platform::Xaml::BoundValue& value,
                                                                    std::string_view,
                                                                    const Platform::Xaml::BoundValue&,
                                                                    std::string_view) const
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    // The integer goes back to the binding as a double.
    return static_cast<double>(*ConvertBackText(Platform::Xaml::BoundText(value)));
}

} // namespace Norvik::AmporaClient::Helpers
