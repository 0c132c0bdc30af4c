// ColorMathDisplay: a display's colour maths. It keeps the panel's own gamut
// (from its EDID), the target gamut of the colour mode selected, the gamma
// ramp saved at start (identity) and the ramp last uploaded, and loads ramps
// into the display through GDI. IntelColorMathDisplay is the Intel kind.
#pragma once

#include "Platform/core/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CDisplay;

// x, y of red, green, blue and white.
struct ColorPrimaries {
    double x[4] = {};
    double y[4] = {};
};

class ColorMathDisplay {
public:
    virtual ~ColorMathDisplay() = default;
    ColorMathDisplay(const ColorMathDisplay&) = delete;
    ColorMathDisplay& operator=(const ColorMathDisplay&) = delete;

    // Stores the kind, starts from identity ramps and the panel's gamut as target.
    bool Initialize(int kind);
    // An unknown name leaves the selection as it was.
    void SelectModeGamut(const std::string& name);
    // Nine doubles, row by row, taking target colours to the panel's; `size` in
    // bytes, nothing written below 72.
    void GetModeMatrix(double* out, std::size_t size) const;
    // The named mode's ramp becomes the current one (an unknown name keeps it), then it is uploaded.
    void ApplyModeGammaRamp(const std::string& name);
    // Uploads the ramp saved at start; false when no device context can be made.
    bool RestoreGammaRamp();

    int Kind() const { return kind_; }
    const std::string& MonitorId() const { return monitorId_; }
    const std::string& DeviceName() const { return deviceName_; }
    DWORD DisplayIndex() const { return displayIndex_; }
    const ColorPrimaries& NativePrimaries() const { return native_; }
    const ColorPrimaries& TargetPrimaries() const { return target_; }

protected:
    ColorMathDisplay(CDisplay& display, std::string monitorId);

private:
    using Ramp = std::array<std::array<WORD, 256>, 3>;
    bool Upload(const Ramp& ramp) const;

    std::string monitorId_;
    std::string deviceName_;
    DWORD displayIndex_ = 0;
    std::array<BYTE, 128> edid_{};
    bool hasEdid_ = false;
    int kind_ = -1;
    ColorPrimaries native_;
    ColorPrimaries target_;
    Ramp savedRamp_{};
    Ramp currentRamp_{};
};

class IntelColorMathDisplay : public ColorMathDisplay {
public:
    IntelColorMathDisplay(CDisplay& display, std::string monitorId) : ColorMathDisplay(display, std::move(monitorId)) {}
};

// The panel's primaries from EDID bytes 25-34; false when they give no usable gamut.
bool ReadEdidPrimaries(const BYTE* edid /* 128 */, ColorPrimaries* primaries);
// RGB to XYZ for the primaries, white at Y = 1; false for primaries that span no gamut.
bool PrimariesToXyz(const ColorPrimaries& primaries, double out[9]);
