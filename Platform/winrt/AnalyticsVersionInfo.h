// The platform's device-family version: the decimal text of a 64-bit number
// holding major, minor, build and revision in 16 bits each, major highest.
#pragma once

#include <cstdint>
#include <string>

namespace Platform::WinRT {

class AnalyticsVersionInfo {
public:
    static std::string DeviceFamilyVersion();
};

// Test knob: the version the platform reports (default 10.0.19045.1).
void SetDeviceFamilyVersionForTest(std::uint16_t major, std::uint16_t minor, std::uint16_t build,
                                   std::uint16_t revision);
void ResetDeviceFamilyVersionForTest();

} // namespace Platform::WinRT
