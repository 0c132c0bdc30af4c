// The monitor type of a display, as TestSystemInfo::GetMonitorType works it
// out (first rule that holds wins, in the order of the comments below), and
// the panel classes that extend the same numbering for the colour-mode table
// and the display service's panel report. The numbers are stored
// ("System_Type") and sent to the display service: they never change.
#pragma once

#include <cstdint>

namespace Lumira {

enum class MonitorType : std::int32_t {
    None = 0,
    // The capabilities list 0xE3 (without mute).
    ManufacturerE3 = 1,
    // The capabilities list 0xE2.
    ManufacturerE2 = 2,
    // The adapter is one of the type-3 adapters.
    Type3Adapter = 3,
    // The capabilities list 0xE3 and mute.
    ManufacturerE3Mute = 4,
    // The application enable key reads 91 or 93.
    BrandKey = 5,
    ExcludedPlatformPanel = 6,
    SupportedPlatformPanel = 7,
    // A computer with the type-8 adapter.
    CalibratedLaptopPanel = 8,
    // A Tessup system.
    AllInOnePanel = 9,
    ProductAdapterPanel = 10,

    // Panel classes only.
    AllInOneDisplay = 11,
    SecondAllInOneModel = 12,
    // The supported or excluded platform's panel when it is a Pelto panel.
    SupportedPlatformPelto = 13,
    ExcludedPlatformPelto = 14,
};

// The factory-calibrated panels: the active monitor type is kept while it is one of these.
constexpr bool IsCalibratedPanel(MonitorType type)
{
    return type == MonitorType::ExcludedPlatformPanel || type == MonitorType::SupportedPlatformPanel ||
           type == MonitorType::ProductAdapterPanel;
}

// The calibrated panels with the wide-gamut colour modes.
constexpr bool IsWideGamutPanel(MonitorType type)
{
    return type == MonitorType::SupportedPlatformPanel || type == MonitorType::ProductAdapterPanel;
}

} // namespace Lumira
