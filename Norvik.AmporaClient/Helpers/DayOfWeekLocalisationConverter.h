// The library's English day names to the localised day tiles.
#pragma once

#include "Platform/xaml/ValueConverter.h"

#include <array>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

class DayOfWeekLocalisationConverter : public Platform::Xaml::OneWayConverter {
public:
    // Reads "txt_PeakShift_SunTile" to "txt_PeakShift_SatTile".
    DayOfWeekLocalisationConverter();
    // Sunday first.
    explicit DayOfWeekLocalisationConverter(std::array<std::string, 7> days) : days_(std::move(days)) {}

    // Case-sensitive English day name; the empty text for anything else.
    std::string Convert(std::string_view dayName) const;
    // One way only: raises E_NOTIMPL.
    [[noreturn]] void ConvertBack(std::string_view text) const;

    // The value's text, as above.
    Platform::Xaml::BoundValue Convert(const Platform::Xaml::BoundValue& value, std::string_view,
                                       const Platform::Xaml::BoundValue&, std::string_view) const override
    {
        return Convert(Platform::Xaml::BoundText(value));
    }
    using Platform::Xaml::OneWayConverter::ConvertBack;

private:
    std::array<std::string, 7> days_;
};

} // namespace Norvik::AmporaClient::Helpers
