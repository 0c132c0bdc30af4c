// Machines and colour profiles of the colour plug-ins' tests and benchmark:
// one display each, an IGCL panel "SDC416C" (serial 12345678) whose outputs
// run a 1D LUT, matrix with offsets, 1D LUT, 3x3 and a 17-point 3D LUT; the
// same panel on GDI (no control library); an NVIDIA monitor; an older Intel
// (CUI) panel. Profiles are written to the calibration folder.
#pragma once

#include "Platform/machine/SimulatedMachine.h"

#include <array>
#include <functional>
#include <string>

namespace Lumira::ColourTesting {

inline constexpr const char* kPanelOutput = "\\\\.\\DISPLAY1";
inline constexpr const char* kPanelUid = "SDC416C (12345678)";

enum class Road { Igcl, Gdi, Nvidia, Cui };

// Each channel 0..1 in, 0..1 out.
using ColourMap = std::function<std::array<double, 3>(double, double, double)>;

Platform::MachineMonitor Panel();

// Makes the road's machine current and installs its vendor library; the CUI
// road also needs COM initialised on the calling thread. False when the
// machine could not be set up.
bool UseMachine(Road road);

// A ".3dl" file of `map`: red index outermost, blue innermost, 12-bit values.
std::string TableFile(const ColourMap& map);

bool WriteCalibrationFile(const std::string& name, const std::string& content);
// Every mode's 3D table from `map`, and the marker that the calibration is complete.
bool WriteProfile(const ColourMap& map);

inline std::array<double, 3> Identity(double r, double g, double b) { return {r, g, b}; }

} // namespace Lumira::ColourTesting
