/*
 * Negates a bound bool, so true becomes false.
 */
#include "Norvik.AmporaClient/Helpers/InverseConverter.h"

#include "Platform/winrt/HResultError.h"

namespace Norvik::AmporaClient::Helpers {

Platform::Xaml::BoundValue InverseConverter::Convert(const Platform::Xaml::BoundValue& value, std::string_view,
                                                     const Platform::Xaml::BoundValue&, std::string_view) const
{
    const auto* on = std::get_if<bool>(&value);
    // There is no default for other kinds: none, a number or a text throws, even the text "true".
    if (!on)
        throw Platform::HResultError(E_NOINTERFACE, "Specified cast is not valid.");
    return !*on;
}

} // namespace Norvik::AmporaClient::Helpers
