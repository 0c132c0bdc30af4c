// Contrast and low-blue light of a panel without scaler contrast, as a
// one-dimensional table loaded for the product display: through the
// graphics-card colour plug-in when it takes it, else the device's gamma ramp.
#pragma once

#include "Tarnel/lists/PlatformLists.h"

#include "Platform/display/GammaRamps.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Lumira {

class IProduct;

class PanelLookupTables {
public:
    static constexpr std::int32_t ContrastMode = 13;
    static constexpr std::int32_t LowBlueMode = 77;
    static constexpr double DefaultBlueFactor = 0.73;
    static constexpr std::uint32_t DefaultContrast = 50;
    static constexpr const char* ContrastValue = "Ferrow_Contrast";
    static constexpr const char* ModeValue = "Ferrow_Mode";
    static constexpr const char* FallbackDevice = "\\\\.\\DISPLAY1";

    explicit PanelLookupTables(IProduct* product) : product_(product) {}

    // Both always answer 1.
    std::int32_t SetDisplay1DLut();
    std::int32_t SetLowBlue1DLut();
    std::uint32_t GetPanelContrast();
    void SetPanelMode(std::int32_t mode);

    struct PanelEntry {
        Tarnel::PanelChannelFactors factors;
        std::string deviceName;
    };
    static std::optional<PanelEntry> FindPanelEntry();
    std::string GetProductDisplayDeviceName();

    // Entry i of each channel from i x 257 (blue from i x 257 x blueFactor) stretched about the middle.
    static Platform::GammaRamp BuildRamp(std::uint32_t contrast, std::optional<double> blueFactor);

    // The Pelto panel's contrast (0..100, no low-blue): the same table, loaded
    // by the same road for the product display.
    void LoadContrastRamp(std::uint32_t contrast);

    // The mode in force, shared with the on-screen-display plug-ins.
    static std::int32_t PanelMode();

private:
    void Load(bool lowBlue);
    void LoadRamp(const Platform::GammaRamp& ramp, const std::string& device);

    IProduct* product_;
};

} // namespace Lumira
