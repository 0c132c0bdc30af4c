// The localised hours word after a schedule row's window length.
#pragma once

#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Platform/xaml/ValueConverter.h"

namespace Norvik::AmporaClient::Helpers {

class HoursTextLocalisationConverter : public Platform::Xaml::OneWayConverter {
public:
    // Whatever the value: "txt_Total_hrs", else "hrs".
    Platform::Xaml::BoundValue Convert(const Platform::Xaml::BoundValue&, std::string_view,
                                       const Platform::Xaml::BoundValue&, std::string_view) const override
    {
        return ResourceHandler::Instance().ResourceText("txt_Total_hrs", "hrs");
    }
};

} // namespace Norvik::AmporaClient::Helpers
