// A switch to visibility, straight or inverted by the converter parameter.
#pragma once

#include "Platform/xaml/PropertyValue.h"
#include "Platform/xaml/ValueConverter.h"

#include <string_view>

namespace Norvik::AmporaClient::Helpers {

class VisibilityConvertor : public Platform::Xaml::ForwardOnlyConverter {
public:
    enum class Parameters { Normal = 0, Inverted = 1 };

    // Throws HResultError(E_INVALIDARG) for a parameter that names no member of Parameters.
    static Parameters ParseParameter(std::string_view text);
    static Platform::Xaml::Visibility ConvertSwitch(bool value, Parameters parameter);

    // Throws HResultError(E_NOINTERFACE) for a value that is no switch.
    Platform::Xaml::BoundValue Convert(const Platform::Xaml::BoundValue& value, std::string_view targetType,
                                       const Platform::Xaml::BoundValue& parameter,
                                       std::string_view language) const override;
};

} // namespace Norvik::AmporaClient::Helpers
