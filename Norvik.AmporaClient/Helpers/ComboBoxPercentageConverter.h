// The threshold percentage to the percentage list's item text ("20 %") and
// back. In Hebrew a left-to-right mark keeps the number before the sign.
#pragma once

#include "Platform/xaml/ValueConverter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

class ComboBoxPercentageConverter : public Platform::Xaml::IValueConverter {
public:
    // The number's text and " %"; none for none.
    static std::optional<std::string> ConvertText(std::optional<std::string_view> number);
    // " %" removed. Hebrew: the digits alone, HResultError(COR_E_OVERFLOW)
    // past a 16-bit number, COR_E_FORMAT without any. Else the whole text as
    // a 32-bit integer, 0 when it is none.
    static std::optional<std::int32_t> ConvertBackText(std::optional<std::string_view> text);

    Platform::Xaml::BoundValue Convert(const Platform::Xaml::BoundValue& value, std::string_view targetType,
                                       const Platform::Xaml::BoundValue& parameter,
                                       std::string_view language) const override;
    Platform::Xaml::BoundValue ConvertBack(const Platform::Xaml::BoundValue& value, std::string_view targetType,
                                           const Platform::Xaml::BoundValue& parameter,
                                           std::string_view language) const override;
};

} // namespace Norvik::AmporaClient::Helpers
