// The library's half-hour time texts ("5:30 PM") with the localised
// designators, as the time pickers' items.
#pragma once

#include "Platform/xaml/ObservableVector.h"
#include "Platform/xaml/ValueConverter.h"

#include <memory>
#include <string>

namespace Norvik::AmporaClient::Helpers {

class ComboBoxCollectionAmPmConverter : public Platform::Xaml::OneWayConverter {
public:
    using Texts = Platform::Xaml::ObservableVector<std::string>;

    // Reads the designators from "txtAM" and "txtPM".
    ComboBoxCollectionAmPmConverter();
    ComboBoxCollectionAmPmConverter(std::string amConst, std::string pmConst);

    // A new list on every call, the source untouched; an empty list for a value that is no list.
    std::shared_ptr<Texts> ConvertItems(const Platform::Xaml::BoundValue& value) const;

    Platform::Xaml::BoundValue Convert(const Platform::Xaml::BoundValue& value, std::string_view targetType,
                                       const Platform::Xaml::BoundValue& parameter,
                                       std::string_view language) const override;

private:
    std::string amConst_;
    std::string pmConst_;
};

} // namespace Norvik::AmporaClient::Helpers
