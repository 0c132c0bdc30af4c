// Schedule times (hours + minutes / 100, -1 for none) to the time picker's
// item texts ("5:30 PM") and back.
#pragma once

#include "Platform/xaml/ValueConverter.h"

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

class ComboBoxAmPmConverter : public Platform::Xaml::IValueConverter {
public:
    // Reads the designators from "txtAM" and "txtPM".
    ComboBoxAmPmConverter();
    ComboBoxAmPmConverter(std::string amConst, std::string pmConst);

    // None for none, for -1, and for a number too large to be a time.
    std::optional<std::string> Convert(std::optional<double> value) const;
    // The value's text; text that is no number counts as 0.
    std::optional<std::string> ConvertText(std::optional<std::string_view> text) const;

    // "5:30 PM" gives 17.3. Throws HResultError on a text that is no time.
    std::optional<double> ConvertBack(std::optional<std::string_view> text) const;

    // A number or its text, as above.
    Platform::Xaml::BoundValue Convert(const Platform::Xaml::BoundValue& value, std::string_view targetType,
                                       const Platform::Xaml::BoundValue& parameter,
                                       std::string_view language) const override;
    Platform::Xaml::BoundValue ConvertBack(const Platform::Xaml::BoundValue& value, std::string_view targetType,
                                           const Platform::Xaml::BoundValue& parameter,
                                           std::string_view language) const override;

private:
    std::string amConst_;
    std::string pmConst_;
};

} // namespace Norvik::AmporaClient::Helpers
