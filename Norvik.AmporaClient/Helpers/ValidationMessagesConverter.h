// The library's English validation texts to their localised texts.
#pragma once

#include "Platform/xaml/ValueConverter.h"

#include <string>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

class ValidationMessagesConverter : public Platform::Xaml::OneWayConverter {
public:
    // The empty text for anything but the three texts.
    static std::string ConvertText(std::string_view text);

    Platform::Xaml::BoundValue Convert(const Platform::Xaml::BoundValue& value, std::string_view,
                                       const Platform::Xaml::BoundValue&, std::string_view) const override
    {
        return ConvertText(Platform::Xaml::BoundText(value));
    }
};

} // namespace Norvik::AmporaClient::Helpers
