// A day name to its tile text ("Sunday": "txt_PeakShift_SunTile").
#pragma once

#include "Platform/xaml/ValueConverter.h"

#include <string>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

class DisplayTextConvertor : public Platform::Xaml::ForwardOnlyConverter {
public:
    // The resource text, empty for a missing key. Throws std::out_of_range
    // for a name shorter than three characters.
    static std::string ConvertText(std::string_view dayName);

    // None for none.
    Platform::Xaml::BoundValue Convert(const Platform::Xaml::BoundValue& value, std::string_view targetType,
                                       const Platform::Xaml::BoundValue& parameter,
                                       std::string_view language) const override;
};

} // namespace Norvik::AmporaClient::Helpers
