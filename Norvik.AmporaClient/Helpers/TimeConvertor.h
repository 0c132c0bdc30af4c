// A time span as a time of day in the short-time style of the user's clock:
// "5:30 PM" on a twelve-hour clock, "17:30" on a twenty-four-hour one.
#pragma once

#include "Platform/winrt/Culture.h"
#include "Platform/winrt/TimeSpan.h"
#include "Platform/xaml/ValueConverter.h"

#include <optional>
#include <string>

namespace Norvik::AmporaClient::Helpers {

class TimeConvertor : public Platform::Xaml::ForwardOnlyConverter {
public:
    // "h:mm tt" or "H:mm"; none until the first Convert.
    const std::optional<std::string>& SystemTimeFormat() const { return systemTimeFormat_; }

    // The culture the short-time formatter for ["US"] resolves to.
    static const Platform::CultureInfo& GetCurrentCulture();

    // Sets SystemTimeFormat on every call. None for none and for a negative
    // span; a span of a day or more gives the time within its last day.
    std::optional<std::string> ConvertSpan(std::optional<Platform::TimeSpan> value) const;

    // A bound value is never a time span: SystemTimeFormat is set and the result is none.
    Platform::Xaml::BoundValue Convert(const Platform::Xaml::BoundValue& value, std::string_view targetType,
                                       const Platform::Xaml::BoundValue& parameter,
                                       std::string_view language) const override;

private:
    void TakeSystemTimeFormat() const;

    mutable std::optional<std::string> systemTimeFormat_;
};

} // namespace Norvik::AmporaClient::Helpers
