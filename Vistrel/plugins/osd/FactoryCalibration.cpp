/*
 * Decides whether the panel's factory calibration has to run, runs it through the display service
 * and then restores a fitting view mode. Check is the entry: it takes the first-run path when
 * files, stored values or a web profile call for it, and otherwise a one-time profile update. Both
 * paths work out the mode from the default profile before RunIccTool, because the tool may change
 * that profile and RunIccTool itself sets mode 0. Progress is kept in two stored values and a
 * marker file in the shared folder, so the order of deleting, requesting and waiting matters.
 */
#include "Vistrel/plugins/osd/FactoryCalibration.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/tables/ColorModePresetTable.h"
#include "Vistrel/plugins/displays/DefaultColorProfile.h"
#include "Vistrel/plugins/osd/IccToolSwitches.h"
#include "Vistrel/plugins/osd/OSD_ViewMode.h"
#include "Vistrel/plugins/service/ServiceClient.h"

#include "Platform/core/Clock.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace Lumira {

namespace {

using IccToolSwitches::CalibrationInstall;

// A path whose attributes cannot be read counts as absent, and so does a directory of that name.
bool WindowsFileExists(const std::string& path)
{
    const DWORD attributes = Platform::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

FactoryCalibration::FactoryCalibration(IStorage* storage, DisplayProbe probe, OSD_ViewMode* viewMode,
                                       std::function<void()> modeChanged)
    : storage_(storage), probe_(probe), viewMode_(viewMode), modeChanged_(std::move(modeChanged))
{
}

// Without storage or a shared folder the answer is false, which NeedsFirstRunCalibration takes as
// a missing file.
bool FactoryCalibration::SharedFileExists(std::string_view name) const
{
    std::string folder;
    return storage_ != nullptr && storage_->GetSharedFolder(folder) &&
           WindowsFileExists(Platform::JoinWindowsPath(folder, name));
}

void FactoryCalibration::DeleteSharedFile(std::string_view name) const
{
    std::string folder;
    if (storage_ == nullptr || !storage_->GetSharedFolder(folder)) {
        return;
    }
    if (const auto mapped = Platform::MapWindowsPath(Platform::JoinWindowsPath(folder, name))) {
        std::error_code ignored; // a marker that is not there is what is wanted
        std::filesystem::remove(*mapped, ignored);
    }
}

// Without storage the caller's default stands: FirstRunValue then reads 1, meaning calibration is
// still due.
std::uint32_t FactoryCalibration::ReadValue(const char* name, std::uint32_t defaultValue) const
{
    return storage_ != nullptr ? storage_->GetDword(IStorage::UserHive, name, defaultValue, {}) : defaultValue;
}

void FactoryCalibration::WriteValue(const char* name, std::uint32_t value) const
{
    // A failed write is only traced; the caller goes on, and the old value is what the next check
    // reads.
    if (storage_ != nullptr && !storage_->SetDword(IStorage::UserHive, name, value, {})) {
        DebugPrintW("[FactoryCalibration] %hs was not stored.\n", name);
    }
}

bool FactoryCalibration::WebProfilePresent()
{
    const std::string folder = Platform::KnownFolderPath(Platform::KnownFolder::Windows) + "\\drivers\\color";
    // Either of the two names in the Windows colour folder is enough.
    return std::any_of(std::begin(WebProfiles), std::end(WebProfiles), [&](std::string_view name) {
        return WindowsFileExists(Platform::JoinWindowsPath(folder, name));
    });
}

// One sign suffices. Even with both files in place and the stored value at 0, a web profile in the
// colour folder asks for calibration again.
bool FactoryCalibration::NeedsFirstRunCalibration()
{
    return !SharedFileExists(CompleteMarker) || !SharedFileExists(CalibrationData) ||
           ReadValue(FirstRunValue, 1) != 0 || WebProfilePresent();
}

bool FactoryCalibration::RunIccTool()
{
    DisplayInfo record;
    if (probe_.display == nullptr || !probe_.display->GetDisplayInfo(0, record)) {
        DebugPrintW("[FactoryCalibration::RunIccTool] no display to calibrate.\n");
        return false;
    }
    // The sRGB install is the fallback: it stays when display 0 is neither the product display nor
    // a wide-gamut panel and there is no matching display.
    CalibrationInstall install = CalibrationInstall::Srgb;
    if (TestSystemInfo::IsProductDisplay(probe_, 0)) {
        install = CalibrationInstall::ProductDisplay;
    } else if (IsWideGamutPanel(TestSystemInfo::GetMonitorType(probe_, 0))) {
        // The first match wins, so the second all-in-one model is asked for before the general
        // all-in-one test. A wide-gamut panel matching none of the three gets Generic.
        install = TestSystemInfo::IsSecondAllInOneModel() ? CalibrationInstall::SecondAllInOne
                  : TestSystemInfo::IsAllInOneDisplay()   ? CalibrationInstall::AllInOne
                  : TestSystemInfo::HasMatchingDisplay()  ? CalibrationInstall::Pelto
                                                          : CalibrationInstall::Generic;
    } else if (TestSystemInfo::HasMatchingDisplay()) {
        install = CalibrationInstall::SrgbPelto;
    }
    std::vector<DisplayInfo> known;
    probe_.display->GetDisplays(true, known);
    // One listed display of this model is enough to add the display-model switch, whichever
    // display is being calibrated.
    const bool modelPresent = std::any_of(known.begin(), known.end(), [](const DisplayInfo& d) {
        return d.productId == IccToolSwitches::DisplayModel;
    });
    const auto switches = IccToolSwitches::Calibration(install, record.productId, modelPresent);
    if (!switches) {
        return false; // traced by the builder
    }
    // A marker from an earlier run would end the wait below at once. It is deleted only after the
    // switches were built, so a rejected id leaves it in place; if the request then fails, the
    // missing marker makes the next check calibrate again.
    DeleteSharedFile(CompleteMarker);
    if (!ServiceClient::RunIccTool(*switches)) {
        return false;
    }
    // The marker is tested before each pause, so a quick tool costs little time; the limit is 30
    // pauses of 1000 ms, or 30 s. Running out of tries is not a failure here: the mode is still
    // set and the result is true, but the absent marker keeps NeedsFirstRunCalibration true.
    for (int attempt = 0; attempt < MarkerTries && !SharedFileExists(CompleteMarker); ++attempt) {
        Platform::GetClock().SleepFor(Platform::Milliseconds(MarkerPauseMs));
    }
    SetMode(TestSystemInfo::GetProductDisplayIndex(probe_), 0);
    return true;
}

std::string FactoryCalibration::DefaultProfile()
{
    DisplayInfo record;
    // The result is empty when there is no display object or the product display's record cannot
    // be read.
    if (probe_.display == nullptr ||
        !probe_.display->GetDisplayInfo(TestSystemInfo::GetProductDisplayIndex(probe_), record)) {
        return {};
    }
    return DefaultProfileName(record.monitorDeviceId);
}

std::int32_t FactoryCalibration::ModeFromDefaultProfile()
{
    const std::uint32_t product = TestSystemInfo::GetProductDisplayIndex(probe_);
    // The panel class selects which rows are searched, so the same profile name can lead to
    // different modes on different panels.
    const MonitorType panelClass = ColorModeDisplayKind(TestSystemInfo::IsSupportedPlatformDisplay(probe_, product),
                                                        TestSystemInfo::IsExcludedPlatformDisplay(probe_, product),
                                                        TestSystemInfo::HasMatchingDisplay(),
                                                        TestSystemInfo::IsSecondAllInOneModel());
    return FindColorModeForProfile(panelClass, DefaultProfile());
}

void FactoryCalibration::SetMode(std::uint32_t display, std::int32_t mode)
{
    // Without a view-mode object this does nothing, which lets callers pass a mode of -1 in that
    // case.
    if (viewMode_ != nullptr && !viewMode_->SetMode(display, mode)) {
        DebugPrintW("[FactoryCalibration] view mode %d was not set.\n", static_cast<int>(mode));
    }
}

void FactoryCalibration::Check(std::uint32_t display)
{
    const bool productId = TestSystemInfo::IsProductDisplay(probe_, display);
    if (NeedsFirstRunCalibration()) {
        const std::int32_t mode = ModeFromDefaultProfile(); // before the tool changes the profile
        if (!RunIccTool()) {
            return;
        }
        WriteValue(FirstRunValue, 0);
        // Storing 4 here also settles the update path below; otherwise the next check would run
        // the tool a second time.
        WriteValue(ProfileUpdatedValue, ProfileUpdatedDone);
        // RunIccTool has already put the product display at mode 0. For another display, the mode
        // found before the run is used, or its current one when no row matched (-1).
        if (!productId && viewMode_ != nullptr) {
            SetMode(display, mode != -1 ? mode : viewMode_->GetCurrentMode(display));
        }
        return;
    }
    if (productId || ReadValue(ProfileUpdatedValue, 0) >= ProfileUpdatedDone) {
        return;
    }
    const std::int32_t mode = ModeFromDefaultProfile();
    // Read before the run because RunIccTool sets mode 0 on the product display, after which the
    // earlier mode could no longer be asked for.
    const std::int32_t current = viewMode_ != nullptr ? viewMode_->GetCurrentMode(display) : -1;
    if (RunIccTool()) {
        // Calling an empty std::function would throw, so the callback is optional. It comes before
        // SetMode, so the plug-in can record the change as its own.
        if (modeChanged_) {
            modeChanged_();
        }
        SetMode(display, mode != -1 ? mode : current);
    }
    // Stored whether or not the tool ran, so this path is taken once. A request that failed after
    // the marker was deleted is picked up by the first-run path instead.
    WriteValue(ProfileUpdatedValue, ProfileUpdatedDone);
}

} // namespace Lumira
