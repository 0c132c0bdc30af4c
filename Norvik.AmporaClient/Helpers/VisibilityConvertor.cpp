/*
 * Turns a bound bool into Visible or Collapsed. Convert checks the value, has ParseParameter read
 * the parameter text, and lets ConvertSwitch combine the two.
 */
#include "Norvik.AmporaClient/Helpers/VisibilityConvertor.h"

#include "Platform/winrt/HResultError.h"
#include "Platform/xaml/BoundValue.h"

namespace Norvik::AmporaClient::Helpers {

VisibilityConvertor::Parameters VisibilityConvertor::ParseParameter(std::string_view text)
{
    if (text == "Normal")
        return Parameters::Normal;
    if (text == "Inverted")
        return Parameters::Inverted;
    // Matching is exact, so "inverted" or an empty text ends here too instead of counting as
    // Normal.
    throw Platform::HResultError(E_INVALIDARG, "Requested value '" + std::string(text) + "' was not found.");
}

Platform::Xaml::Visibility VisibilityConvertor::ConvertSwitch(bool value, Parameters parameter)
{
    // With Inverted, true gives Collapsed and false gives Visible.
    const bool shown = parameter == Parameters::Inverted ? !value : value;
    return shown ? Platform::Xaml::Visibility::Visible : Platform::Xaml::Visibility::Collapsed;
}

Platform::Xaml::BoundValue VisibilityConvertor::Convert(const Platform::Xaml::BoundValue& value, std::string_view,
                                                        const Platform::Xaml::BoundValue& parameter,
                                                        std::string_view) const
{
    const auto* on = std::get_if<bool>(&value);
    // Checked before the parameter is parsed, so when both are wrong the caller gets
    // E_NOINTERFACE.
    if (!on)
        throw Platform::HResultError(E_NOINTERFACE, "Specified cast is not valid.");
    return Platform::Xaml::ToBound(ConvertSwitch(*on, ParseParameter(Platform::Xaml::BoundText(parameter))));
}

} // namespace Norvik::AmporaClient::Helpers
