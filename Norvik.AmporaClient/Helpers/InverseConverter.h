// A switch to its negation.
#pragma once

#include "Platform/xaml/ValueConverter.h"

namespace Norvik::AmporaClient::Helpers {

class InverseConverter : public Platform::Xaml::OneWayConverter {
public:
    // Throws HResultError(E_NOINTERFACE), the failed cast, for a value that is no switch.
    Platform::Xaml::BoundValue Convert(const Platform::Xaml::BoundValue& value, std::string_view targetType,
                                       const Platform::Xaml::BoundValue& parameter,
                                       std::string_view language) const override;
};

} // namespace Norvik::AmporaClient::Helpers
