// The calibration plug-in's IOsd: each control code to its back end (the
// brightness control, the view modes, the DDC plug-in, the gamma emulation,
// the panel's own contrast table), and the product panel's contrast and
// colour preset remembered per view mode.
#include "Vistrel/plugins/osd/OSDCalPlugin.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IGdi.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/features/IZentuService.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T1.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/events/VcpEventArgs.h"
#include "Vistrel/plugins/osd/FactoryCalibration.h"
#include "Vistrel/plugins/osd/OSDSetVcpJob.h"
#include "Vistrel/plugins/osd/OsdValueFields.h"
#include "Vistrel/plugins/osd/PanelLookupTables.h"

#include "Platform/core/Clock.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace Lumira {

namespace {

// The factory reset's panel report carries no extra value.
constexpr std::uint32_t NoExtra = 0;

using OsdValueFields::Answer;
using OsdValueFields::ToField;

// Values outside the range are pulled to the nearest end, so -5 becomes 0 and 130 becomes 100.
// Callers rely on this before casting to an unsigned type, where -5 would turn into a huge number.
std::int32_t Percent(std::int32_t value) { return std::clamp<std::int32_t>(value, 0, 100); }

bool IsGain(std::int32_t code)
{
    return code == VcpCode::RedGain || code == VcpCode::GreenGain ||
           code == VcpCode::BlueGain;
}

} // namespace

// A true answer also proves that peers_.ddc is set, which is why callers use that pointer without
// testing it again after this check.
bool OSDCalPlugin::Lists(std::uint32_t display, std::int32_t code) const
{
    return peers_.ddc != nullptr && peers_.ddc->GetSupportedValues(display, code, nullptr);
}

// The counterpart of Lists for the gamma plug-in: true implies that peers_.gdi is set. The value
// list itself is thrown away.
bool OSDCalPlugin::Emulates(std::uint32_t display, std::int32_t code) const
{
    std::vector<std::int32_t> values;
    return peers_.gdi != nullptr && peers_.gdi->GetSupportedValues(display, code, values);
}

bool OSDCalPlugin::IsProductPanel(std::uint32_t display) const
{
    return TestSystemInfo::IsAllInOneDisplayAt(Probe(), display);
}

// Hands the write to SetControlValue as a job. The job carries a link to the plug-in and the
// already resolved display; a null token pointer means that the caller will not wait.
bool OSDCalPlugin::PostWrite(std::uint32_t display, std::int32_t code, std::int32_t value,
                             std::shared_ptr<IWorkToken>* token)
{
    return Post(std::make_shared<OSDSetVcpJob<OSDCalPlugin>>(&OSDCalPlugin::SetControlValue, link_.Link(), display,
                                                             code, value),
                token);
}

void OSDCalPlugin::WriteModeFile()
{
    if (!modes_.Write(storage_)) {
        DebugPrintW("[OSDCalPlugin] the mode settings file was not written.\n"); // the next write carries the map
    }
}

// Reads -------------------------------------------------------------------

bool OSDCalPlugin::ReadValue(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                             std::int32_t& current)
{
    // The monitor wins when it lists the code. A failed cache read then ends as a failure and is
    // not retried on the gamma emulation, so a reading comes from one back end only.
    if (Lists(display, code)) {
        return peers_.ddc->GetCachedVCP(display, code, minimum, maximum, current);
    }
    return Emulates(display, code) && peers_.gdi->GetVcp(display, code, minimum, maximum, current);
}

bool OSDCalPlugin::GetValue(std::uint32_t display, std::uint8_t code, std::uint16_t& outMinimum,
                            std::uint16_t& outMaximum, std::uint16_t& outCurrent)
{
    if (!IsReadyNow()) {
        return false;
    }
    const std::uint32_t resolved = Resolve(display);
    std::int32_t minimum = 0, maximum = 0, current = 0;
    if (code == VcpCode::Brightness) {
        current = brightness_.GetBrightness(resolved, minimum, maximum);
        // Filled, yet false: callers read it as the brightness control's own.
        return Answer(false, minimum, maximum, current, outMinimum, outMaximum, outCurrent);
    }
    if (code == VcpCode::DisplayMode) {
        current = CurrentMode(resolved);
        if (current == -1) {
            return false;
        }
        // Only the current value is written for a view mode; the caller's minimum and maximum stay
        // as they were.
        outCurrent = ToField(current);
        return true;
    }
    const bool pelto = TestSystemInfo::HasMatchingDisplay();
    if (code == VcpCode::Contrast && (pelto || TestSystemInfo::ReadFeatureByte()) && IsProductPanel(resolved)) {
        const char* name = pelto ? PeltoContrastValue : PanelLookupTables::ContrastValue;
        const DWORD stored = storage_ != nullptr ? storage_->GetDword(IStorage::UserHive, name, DefaultContrast, {})
                                                 : DefaultContrast;
        // The cap at 100 is applied while the value is still unsigned and before the narrowing
        // casts, so a stored 250 answers 100. Minimum and maximum are left alone here too.
        outCurrent = ToField(static_cast<std::int32_t>(std::min<DWORD>(stored, 100)));
        return true;
    }
    if (IsGain(code)) {
        // Read where the write goes: the monitor with its colour presets, else the gamma emulation.
        if (!Lists(resolved, VcpCode::ColorPreset)) {
            if (!Emulates(resolved, code) || !peers_.gdi->GetVcp(resolved, code, minimum, maximum, current)) {
                return false;
            }
        } else if (!Lists(resolved, code) || !peers_.ddc->GetCachedVCP(resolved, code, minimum, maximum, current)) {
            // This failure zeroes the three outputs, unlike the gamma branch above, which returns
            // without filling them.
            return Answer(false, 0, 0, 0, outMinimum, outMaximum, outCurrent);
        }
        return Answer(true, minimum, maximum, current, outMinimum, outMaximum, outCurrent);
    }
    if (!ReadValue(resolved, code, minimum, maximum, current)) {
        return false;
    }
    return Answer(true, minimum, maximum, current, outMinimum, outMaximum, outCurrent);
}

// The view mode is read by a posted job, the route mode writes take as well, and the caller blocks
// until that job has answered. Other codes go straight to GetValue on the calling thread.
bool OSDCalPlugin::QueryValue(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum,
                              std::uint16_t& maximum, std::uint16_t& current)
{
    if (!IsReadyNow()) {
        return false;
    }
    if (code != VcpCode::DisplayMode) {
        return GetValue(display, code, minimum, maximum, current);
    }
    std::shared_ptr<IWorkToken> token;
    auto read = std::make_shared<MemberFuncJob_T_T1<OSDCalPlugin, std::int32_t, std::uint32_t>>(
        link_.Link(), &OSDCalPlugin::CurrentMode, Resolve(display));
    if (!Post(read, &token) || !token) {
        return false;
    }
    std::int32_t mode = -1;
    try {
        mode = WorkResultImpl<std::int32_t>::Parse(token->Wait(-1));
    } catch (const WorkResultParseException&) {
        // A job that did not run, or answered something else, reads nothing.
        DebugPrintW("[OSDCalPlugin::QueryValue] the view mode was not read.\n");
        return false;
    }
    // Written before the test, so with -1 the field holds no usable mode; the return value decides
    // whether it may be used.
    current = ToField(mode);
    return mode != -1;
}

bool OSDCalPlugin::GetValueForService(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum,
                                      std::uint16_t& maximum, std::uint16_t& current)
{
    if (!IsReadyNow()) {
        return false;
    }
    // On a supported platform, a display other than the product's gets its mode from the default
    // profile by way of FactoryCalibration. The product display, and other codes, go on to
    // GetValue, which resolves the display itself.
    if (code == VcpCode::DisplayMode && TestSystemInfo::IsSupportedPlatform() &&
        !TestSystemInfo::IsProductDisplay(Probe(), display)) {
        const std::int32_t mode = FactoryCalibration(storage_, Probe(), &viewMode_, {}).ModeFromDefaultProfile();
        if (mode == -1) {
            return false; // no mode matches the profile: there is nothing to report
        }
        current = ToField(mode);
        return true;
    }
    return GetValue(display, code, minimum, maximum, current);
}

// An empty starting list is passed on, so what the caller already had in values is not offered for
// merging, unlike in OSDPlugin.
bool OSDCalPlugin::GetSupportedValues(std::uint32_t display, std::uint8_t code, std::vector<std::uint16_t>& values)
{
    if (!IsReadyNow()) {
        return false;
    }
    return peers_.SupportedValues(brightness_, viewMode_, Resolve(display), code, {}, values);
}

bool OSDCalPlugin::RefreshValues(std::uint32_t display, const std::vector<std::uint8_t>& codes, PostKind postKind)
{
    if (!IsReadyNow() || peers_.ddc == nullptr) {
        return false;
    }
    return peers_.ddc->SyncVCPsEx(Resolve(display), std::vector<std::int32_t>(codes.begin(), codes.end()), postKind);
}

// Asks the monitor itself rather than the cache and discards the numbers: the gain is a refreshed
// cache for the next GetValue. A code served only by the gamma emulation answers false.
bool OSDCalPlugin::RefreshValue(std::uint32_t display, std::uint8_t code)
{
    const std::uint32_t resolved = Resolve(display);
    if (!IsReadyNow() || !Lists(resolved, code)) {
        return false;
    }
    std::int32_t minimum = 0, maximum = 0, current = 0;
    return peers_.ddc->GetVCP(resolved, code, minimum, maximum, current);
}

// Writes ------------------------------------------------------------------

bool OSDCalPlugin::SetValueAsync(std::uint32_t display, std::uint8_t code, std::uint16_t value)
{
    // True means that the job was queued, not that the value has reached a display.
    return IsReadyNow() && PostWrite(Resolve(display), code, value, nullptr);
}

// Queues the write and blocks until its job is over. A job accepted without a token is not waited
// for, yet counts as success.
bool OSDCalPlugin::SetValue(std::uint32_t display, std::uint8_t code, std::uint16_t value)
{
    if (!IsReadyNow()) {
        return false;
    }
    std::shared_ptr<IWorkToken> token;
    if (!PostWrite(Resolve(display), code, value, &token)) {
        return false;
    }
    if (token) {
        static_cast<void>(token->Wait(-1)); // the write's own answer is not the caller's
    }
    return true;
}

bool OSDCalPlugin::PostJob(const std::shared_ptr<ILumiraJob>& job, std::shared_ptr<IWorkToken>* token)
{
    return IsReadyNow() && job != nullptr && Post(job, token);
}

bool OSDCalPlugin::WriteGeneric(std::uint32_t display, std::int32_t code, std::int32_t value)
{
    if (!Lists(display, code)) {
        return Emulates(display, code) && peers_.gdi->SetVcp(display, code, value);
    }
    const bool written = peers_.ddc->SetVCP(display, code, value);
    if (code == VcpCode::ColorPreset && value == UserPreset) {
        // The user preset brings its own gains: read them fresh from the monitor.
        for (std::int32_t gain : {VcpCode::RedGain, VcpCode::GreenGain, VcpCode::BlueGain}) {
            std::int32_t minimum = 0, maximum = 0, current = 0;
            static_cast<void>(peers_.ddc->GetVCP(display, gain, minimum, maximum, current)); // refreshes the cache
        }
    }
    return written;
}

// The handled flag tells SetControlValue whether to stop: it is true when one of the two panel
// branches has taken the value, and false when the write must still go on to WriteGeneric. The
// contrast is remembered for the view mode in either case.
bool OSDCalPlugin::WriteContrast(std::uint32_t display, std::int32_t value, bool& handled)
{
    modes_.StoreContrast(CurrentMode(display), value);
    WriteModeFile();
    handled = true;
    if (TestSystemInfo::ReadFeatureByte()) {
        // Neither load call below is handed the contrast, so the new value goes to storage before
        // the tables are set. Keep this order.
        if (storage_ != nullptr) {
            static_cast<void>(storage_->SetDword(IStorage::UserHive, PanelLookupTables::ContrastValue,
                                                 static_cast<DWORD>(Percent(value)), {}));
        }
        PanelLookupTables tables(GetOwner());
        static_cast<void>(PanelLookupTables::PanelMode() == PanelLookupTables::LowBlueMode ? tables.SetLowBlue1DLut()
                                                                                          : tables.SetDisplay1DLut());
        return true;
    }
    if (TestSystemInfo::HasMatchingDisplay()) {
        if (storage_ != nullptr) {
            static_cast<void>(
                storage_->SetDword(IStorage::UserHive, PeltoContrastValue, static_cast<DWORD>(Percent(value)), {}));
        }
        ApplyContrastRamp(Percent(value));
        return true;
    }
    handled = false;
    return false;
}

// Runs as the job that PostWrite queues. Codes with a route of their own return early; the rest,
// and product-panel writes that were only remembered, end in WriteGeneric.
bool OSDCalPlugin::SetControlValue(std::uint32_t display, std::int32_t code, std::int32_t value)
{
    if (code == VcpCode::Brightness) {
        brightness_.SetBrightness(display, value);
        // Brightness reports false though the value was passed on; SetValue ignores this answer.
        return false;
    }
    if (code == VcpCode::DisplayMode) {
        // Stamped before the mode is set, so that an echo arriving while SetMode is still busy
        // already falls inside the window that ApplyViewMode ignores.
        RecordModeChange();
        const bool set = viewMode_.SetMode(display, value);
        // The remembered contrast and preset are applied whatever SetMode answered; its answer is
        // kept aside and returned afterwards.
        ApplyModeSettings(display, value);
        return set;
    }
    if (IsGain(code)) {
        if (Lists(display, VcpCode::ColorPreset)) {
            return Lists(display, code) && peers_.ddc->SetVCP(display, code, value);
        }
        return Emulates(display, code) && peers_.gdi->SetVcp(display, code, value);
    }
    // Value 1 triggers the reset, with 0 in place of the named display; other values fall through
    // to WriteGeneric as a plain write.
    if (code == VcpCode::RestoreFactoryDefaults && value == 1) {
        return RestoreFactoryDefaults(0);
    }
    if (code == VcpCode::Contrast && IsProductPanel(display)) {
        bool handled = false;
        const bool answer = WriteContrast(display, value, handled);
        if (handled) {
            return answer;
        }
    } else if (code == VcpCode::ColorPreset && IsProductPanel(display)) {
        modes_.StoreColorPreset(CurrentMode(display), value);
        WriteModeFile();
    }
    return WriteGeneric(display, code, value);
}

void OSDCalPlugin::ApplyModeSettings(std::uint32_t display, std::int32_t mode)
{
    const ModePair pair = modes_.Get(mode);
    if (Lists(display, VcpCode::VcpVersion)) {
        // Posted; the DDC plug-in reports.
        static_cast<void>(peers_.ddc->SetVCP(display, VcpCode::Contrast, pair.contrast));
        static_cast<void>(peers_.ddc->SetVCP(display, VcpCode::ColorPreset, pair.colorPreset));
        return;
    }
    // Blocks the running thread for EmulatedModeSettleMs before the gamma writes; the DDC path has
    // returned above without this wait.
    Platform::GetClock().SleepFor(Platform::Milliseconds(EmulatedModeSettleMs));
    if (peers_.gdi != nullptr) {
        // Unchanged values queue nothing.
        static_cast<void>(peers_.gdi->SetVcp(display, VcpCode::Contrast, pair.contrast));
        static_cast<void>(peers_.gdi->SetVcp(display, VcpCode::ColorPreset, pair.colorPreset));
    }
}

void OSDCalPlugin::ApplyContrastRamp(std::int32_t contrast)
{
    PanelLookupTables(GetOwner()).LoadContrastRamp(static_cast<std::uint32_t>(Percent(contrast)));
}

// Once past the readiness check the answer is true: a refused panel report or view mode is logged
// and the remaining steps still run.
bool OSDCalPlugin::RestoreFactoryDefaults(std::uint32_t display)
{
    if (!IsReadyNow()) {
        return false;
    }
    const DisplayProbe probe = Probe();
    DisplayInfo record;
    if (peers_.displays != nullptr && peers_.displays->GetDisplayInfo(0, record) && peers_.zentuService != nullptr) {
        const MonitorType type = TestSystemInfo::GetMonitorType(probe, ProductDisplay());
        bool reported = false;
        if (TestSystemInfo::IsProductDisplay(probe, 0)) {
            reported = peers_.zentuService->ReportProductPanel(record.productId, static_cast<std::uint32_t>(type));
        } else {
            // The order decides: a second-model machine is reported as such even if the all-in-one
            // test would also hold, and the detected type is used when neither does.
            const MonitorType panelClass = TestSystemInfo::IsSecondAllInOneModel() ? MonitorType::SecondAllInOneModel
                                           : TestSystemInfo::IsAllInOneDisplay()   ? MonitorType::AllInOneDisplay
                                                                                   : type;
            reported =
                peers_.zentuService->ReportPanelEx(record.productId, static_cast<std::uint32_t>(panelClass), NoExtra);
        }
        if (!reported) {
            DebugPrintW("[OSDCalPlugin::RestoreFactoryDefaults] the display service did not take the panel.\n");
        }
    }
    const std::uint32_t resolved = Resolve(display);
    if (!Lists(resolved, VcpCode::VcpVersion) && peers_.gdi != nullptr) {
        peers_.gdi->Reset(display); // the gamma plug-in takes 0 as its own default display
    }
    // The default is a percentage and is mapped to a level before it goes to WMI, which is used
    // only where it reports support.
    if (peers_.wmi != nullptr && peers_.wmi->IsSupported()) {
        static_cast<void>(peers_.wmi->SetBrightness(brightness_.PercentToLevel(brightness_.DefaultBrightness())));
    }
    RecordModeChange();
    // Set directly on viewMode_, so ApplyModeSettings does not run and the remembered values are
    // not pushed to the display just before they are cleared.
    if (!viewMode_.SetMode(resolved, 0)) {
        DebugPrintW("[OSDCalPlugin::RestoreFactoryDefaults] view mode 0 was not set.\n");
    }
    modes_.Clear();
    WriteModeFile();
    return true;
}

void OSDCalPlugin::ApplyViewMode(std::uint32_t display, std::uint16_t mode)
{
    if (!IsReadyNow() || TestSystemInfo::ReadFeatureByte()) {
        return;
    }
    const std::int64_t now = Platform::GetClock().TickCount32();
    // Both ticks are signed 64-bit values before the subtraction, so a stamp of 5000 against a
    // present tick of 4990 gives a distance of 10 instead of a wrapped unsigned number.
    if (std::llabs(now - static_cast<std::int64_t>(lastModeChange_.load())) <= OwnModeChangeMs) {
        return; // the echo of the plug-in's own change
    }
    static_cast<void>(SetValueAsync(display, VcpCode::DisplayMode, mode)); // the event below says what holds
    std::uint16_t minimum = 0, maximum = 0, current = 0;
    static_cast<void>(GetValue(display, VcpCode::DisplayMode, minimum, maximum, current));
    // GetValue supplies no range for a view mode, so the event carries 0 for both ends.
    const VcpEventArgs changed(display, VcpCode::DisplayMode, current, 0, 0);
    if (IProduct* owner = GetOwner()) {
        owner->RaiseData(Id, &changed);
    }
}

} // namespace Lumira
