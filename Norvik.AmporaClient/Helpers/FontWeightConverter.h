// The schedule marks an empty cell ("--") thin.
#pragma once

#include "Norvik.AmporaClient/Helpers/ConverterErrors.h"

#include <string>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

class FontWeightConverter : public Platform::Xaml::OneWayConverter {
public:
    // "Thin" for "--", "Normal" for anything else.
    std::string Convert(std::string_view text) const { return text == "--" ? "Thin" : "Normal"; }
    // One way only: raises E_NOTIMPL.
    [[noreturn]] void ConvertBack(std::string_view) const { ThrowNotImplemented(); }

    // The value's text, as above.
    Platform::Xaml::BoundValue Convert(const Platform::Xaml::BoundValue& value, std::string_view,
                                       const Platform::Xaml::BoundValue&, std::string_view) const override
    {
        return Convert(Platform::Xaml::BoundText(value));
    }
    using Platform::Xaml::OneWayConverter::ConvertBack;
};

} // namespace Norvik::AmporaClient::Helpers
