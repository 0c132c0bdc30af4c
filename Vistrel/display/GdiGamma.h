// Gamma ramps through a GDI device context of a display device: made for the
// device's name, used once and deleted. When no context can be made, the
// line "Could Not Retrieve Device Context Of The Desktop Window" goes to the
// standard output and the answer is 0.
#pragma once

#include "Platform/display/GammaRamps.h"

#include <string>

// The device a display's ramp goes to: "\\.\Display1" for no name, and for a
// monitor's name ("\\.\DISPLAY2\Monitor0") the adapter part before it.
std::string GammaDeviceOf(const std::string& deviceName);

BOOL SetGdiGammaRamp(const std::string& device, const Platform::GammaRamp& ramp);
BOOL GetGdiGammaRamp(const std::string& device, Platform::GammaRamp& ramp);
