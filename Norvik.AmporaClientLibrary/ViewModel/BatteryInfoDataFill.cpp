/*
 * Computes the battery page's texts from the raw text fields of the Data element. The fields are
 * parsed first, then energy and health are worked out and formatted, while serial number and cycle
 * count pass through unchanged. Both calculations use 64-bit integers for whole numbers of
 * moderate size, so that cuts and ties are exact, and long double for the rest.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryInfoDataFill.h"

#include "Platform/winrt/NumberFormat.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Norvik::AmporaClientLibrary::ViewModel {

namespace {

// Whole numbers up to this size multiply exactly in 64 bits (x * y, x * 100).
constexpr double kExactLimit = 1e9;

double Number(const std::optional<std::string>& text, const char* field)
{
    if (!text) {
        return 0.0;
    }
    const auto value = Platform::ParseNumber(*text);
    if (!value) {
        throw std::invalid_argument(std::string("battery information: ") + field + " is not a number");
    }
    return *value;
}

// Two factors of 1e9 give 1e18, which a signed 64-bit integer still holds. NaN fails the first
// test and infinity the second, so neither reaches the integer casts.
bool IsExactWhole(double value) { return std::trunc(value) == value && std::fabs(value) <= kExactLimit; }

// Watt-hours from mAh and mV, the fraction cut toward zero.
double DesignEnergy(double capacity, double voltage)
{
    // Capacity 4123 at 11400 mV gives 47,002,200, and the integer division cuts that to 47.
    if (IsExactWhole(capacity) && IsExactWhole(voltage)) {
        const auto product = static_cast<std::int64_t>(capacity) * static_cast<std::int64_t>(voltage);
        return static_cast<double>(product / 1'000'000);
    }
    // + 0.0: a negative fraction cut to -0 shows as 0.
    return static_cast<double>(std::trunc(static_cast<long double>(capacity) * voltage / 1'000'000.0L)) + 0.0;
}

// Percent of the design capacity, halves to the even neighbour; design != 0.
double Health(double lastFull, double design)
{
    double percent = 0.0;
    if (IsExactWhole(lastFull) && IsExactWhole(design)) {
        std::int64_t numerator = static_cast<std::int64_t>(lastFull) * 100;
        std::int64_t denominator = static_cast<std::int64_t>(design);
        // The sign moves to the numerator, because the remainder tests below need a positive
        // denominator.
        if (denominator < 0) {
            numerator = -numerator;
            denominator = -denominator;
        }
        std::int64_t quotient = numerator / denominator;
        std::int64_t remainder = numerator % denominator;
        // C++ division cuts toward zero; this turns it into a floor, leaving the remainder between
        // 0 and the denominator for the tie test.
        if (remainder < 0) {
            --quotient;
            remainder += denominator;
        }
        // 4125 of 5000 leaves quotient 82 and remainder 2500, an exact half, and the even 82
        // stays; 4175 of 5000 leaves 83 with the same half and becomes 84.
        if (2 * remainder > denominator || (2 * remainder == denominator && quotient % 2 != 0)) {
            ++quotient;
        }
        percent = static_cast<double>(quotient);
    } else {
        const int mode = std::fegetround();
        // nearbyint follows the thread's current rounding mode, so the mode is set for this one
        // call and then put back for the caller.
        std::fesetround(FE_TONEAREST);
        percent = static_cast<double>(std::nearbyint(static_cast<long double>(lastFull) / design * 100.0L));
        std::fesetround(mode);
    }
    // A battery that holds more than its design capacity shows as 100. The last comparison also
    // turns -0 into 0.
    if (percent > 100.0) {
        return 100.0;
    }
    return percent <= 0.0 ? 0.0 : percent;
}

} // namespace

std::optional<Model::BatteryDetails> BatteryInfoDataFill(
    const std::optional<Helpers::PowerControl::BatteryStatusXmlKrel::Data>& data)
{
    if (!data) {
        return std::nullopt;
    }
    // All four fields are parsed before the zero check, so a malformed one throws even when the
    // design capacity is 0.
    const double design = Number(data->DesignCapacity, "DesignCapacity");
    const double voltage = Number(data->DesignVoltage, "DesignVoltage");
    const double lastFull = Number(data->LastFullChargeCapacity, "LastFullChargeCapacity");
    const double celsius = Number(data->Temperature, "Temperature");
    if (design == 0.0) {
        return std::nullopt;
    }
    Model::BatteryDetails details;
    details.DesignCapacity = Platform::FormatGeneral(DesignEnergy(design, voltage)) + " WHr";
    details.FullChargeCapacity = Platform::FormatGeneral(Health(lastFull, design)) + "%";
    // 25 degrees Celsius gives 25 * 9 / 5 + 32 = 77.
    const double fahrenheit = celsius * 9 / 5 + 32;
    details.Temperature =
        Platform::FormatGeneral(fahrenheit) + "°F (" + Platform::FormatGeneral(celsius) + ".0°C)";
    details.SerialNumber = data->SerialNumber;
    details.CycleCount = data->CycleCount;
    return details;
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
