/*
 * Reads a date-time text by the rules of the current culture and writes it again by the invariant
 * ones, so a day-first text comes out month-first. Convert passes none through and gives
 * everything else to ConvertText as text.
 */
#include "Norvik.AmporaClient/Helpers/DisplayNumberConvertor.h"

#include "Platform/winrt/DateTimeFormat.h"
#include "Platform/winrt/HResultError.h"

namespace Norvik::AmporaClient::Helpers {
namespace {

constexpr HRESULT kFormatError = MakeHResult(0x80131537u);

} // namespace

std::string DisplayNumberConvertor::ConvertText(std::string_view text)
{
    const auto parsed = Platform::ParseDateTime(text, Platform::CurrentCulture());
    // A failed parse throws instead of returning the input, so a text in the user's own format
    // never passes as an invariant one.
    if (!parsed)
        throw Platform::HResultError(kFormatError,
                                     "String was not recognized as a valid DateTime: " + std::string(text));
    return Platform::FormatDateTime(*parsed, "G", Platform::CultureInfo::Invariant());
}

Platform::Xaml::BoundValue DisplayNumberConvertor::Convert(const Platform::Xaml::BoundValue& value,
                                                           std::string_view, const Platform::Xaml::BoundValue&,
                                                           std::string_view) const
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    return ConvertText(Platform::Xaml::BoundText(value));
}

} // namespace Norvik::AmporaClient::Helpers
