// A date-time text of the user's culture to the invariant general form
// ("MM/dd/yyyy HH:mm:ss").
#pragma once

#include "Platform/xaml/ValueConverter.h"

#include <string>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

class DisplayNumberConvertor : public Platform::Xaml::ForwardOnlyConverter {
public:
    // Throws HResultError(COR_E_FORMAT) for a text that is no date-time of the current culture.
    static std::string ConvertText(std::string_view text);

    // None for none.
    Platform::Xaml::BoundValue Convert(const Platform::Xaml::BoundValue& value, std::string_view targetType,
                                       const Platform::Xaml::BoundValue& parameter,
                                       std::string_view language) const override;
};

} // namespace Norvik::AmporaClient::Helpers
