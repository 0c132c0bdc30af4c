// The calibrated panel's factory calibration: once after installation, and
// again whenever its state looks incomplete, the display service runs
// Lumira's ICC profile tool for the panel; then the panel gets the view mode
// that matches the Windows default colour profile.
//
// State: "calib_first_run" (default 1, 0 once done) and
// "wcs_profile_updated" (default 0, 4 once the tool ran) in the user's
// application key; "dcd.bin" and "calcomplete.done" in the shared data
// folder, tested for presence only (the tool writes the marker, which is
// deleted before each run and then waited for about 30 s on the clock). A
// failed request leaves "calib_first_run" as it was, so the next start tries
// again. The tool's switches carry the panel's PnP id only through the
// validated switch builder; a device text that is no PnP id runs nothing.
// Runs on the calibration plug-in's worker.
#pragma once

#include "Vistrel/core/detection/TestSystemInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Lumira {

class IDisplay;
class IStorage;
class OSD_ViewMode;

class FactoryCalibration {
public:
    static constexpr const char* FirstRunValue = "calib_first_run";
    static constexpr const char* ProfileUpdatedValue = "wcs_profile_updated";
    static constexpr std::uint32_t ProfileUpdatedDone = 4;
    static constexpr std::string_view CalibrationData = "dcd.bin";
    static constexpr std::string_view CompleteMarker = "calcomplete.done";
    static constexpr int MarkerTries = 30;
    static constexpr std::uint32_t MarkerPauseMs = 1000;
    static constexpr std::string_view WebProfiles[] = {"Web(sRGB).icm", "Web.icm"};

    // `modeChanged` records a view-mode change made by the plug-in itself.
    FactoryCalibration(IStorage* storage, DisplayProbe probe, OSD_ViewMode* viewMode,
                       std::function<void()> modeChanged);

    void Check(std::uint32_t display);
    bool NeedsFirstRunCalibration();
    bool RunIccTool();
    // -1 when no row of the panel's class matches the default profile.
    std::int32_t ModeFromDefaultProfile();
    std::string DefaultProfile();
    static bool WebProfilePresent();

private:
    bool SharedFileExists(std::string_view name) const;
    void DeleteSharedFile(std::string_view name) const;
    std::uint32_t ReadValue(const char* name, std::uint32_t defaultValue) const;
    void WriteValue(const char* name, std::uint32_t value) const;
    void SetMode(std::uint32_t display, std::int32_t mode);

    IStorage* storage_;
    DisplayProbe probe_;
    OSD_ViewMode* viewMode_;
    std::function<void()> modeChanged_;
};

} // namespace Lumira
