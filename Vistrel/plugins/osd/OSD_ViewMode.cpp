/*
 * Lists, applies and remembers the view mode of each display. SetMode splits by computer: on a
 * supported platform the mode goes to the panel's lookup tables, the colour plug-in or the profile
 * tool, and elsewhere to the monitor's own mode code or to a contrast and colour preset pair from
 * the tables below. Modes applied here are kept in storage per display and in currentModes_, which
 * GetCurrentMode reads when the monitor has no mode code of its own. Init must run first, as it
 * sets the plug-in pointers and storage that these roads use.
 */
#include "Vistrel/plugins/osd/OSD_ViewMode.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IColorControl3dLutOnly.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IGdi.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/system/DXGI_API.h"
#include "Vistrel/core/events/VcpEventArgs.h"
#include "Vistrel/plugins/osd/IccToolSwitches.h"
#include "Vistrel/plugins/osd/PanelLookupTables.h"
#include "Vistrel/plugins/service/ServiceClient.h"

#include "Platform/modules/ModuleLoader.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace Lumira {

namespace {

// What a mode means for a monitor that has no mode code: GetModeSettings looks the row up and
// ApplyOnOtherComputer writes its two values.
struct ModeSetting {
    std::int32_t mode;
    std::int32_t contrast;
    std::int32_t colorPreset; // 0: left as it is
};

// Monitor types 4 and every type not named below.
constexpr std::array<ModeSetting, 5> CommonModes = {{{0, 50, 0}, {1, 79, 5}, {2, 80, 5}, {3, 50, 5}, {5, 50, 5}}};
constexpr std::array<ModeSetting, 6> Type3Modes = {{{0, 50, 0}, {1, 62, 8}, {2, 80, 5}, {3, 58, 5}, {4, 50, 5},
                                                    {5, 56, 1}}};
// Monitor types 6, 7 and 10.
constexpr std::array<ModeSetting, 13> PanelModes = {{{0, 50, 0}, {1, 62, 8}, {2, 80, 5}, {3, 58, 5}, {4, 50, 5},
                                                     {5, 56, 1}, {7, 50, 8}, {8, 62, 8}, {9, 80, 5}, {10, 50, 0},
                                                     {11, 62, 8}, {12, 80, 5}, {13, 58, 5}}};

// Used at start-up when there is no storage or no stored value; it is the mode named "Native" in
// names_.
constexpr std::int32_t DefaultFerrowMode = 13;

// The result points into the table passed in, which must outlive it; null means the table has no
// such mode.
template <std::size_t N>
const ModeSetting* FindSetting(const std::array<ModeSetting, N>& table, std::int32_t mode)
{
    const auto found = std::find_if(table.begin(), table.end(), [mode](const ModeSetting& s) { return s.mode == mode; });
    return found == table.end() ? nullptr : &*found;
}

// Leading decimal digits; 0 for none.
std::int32_t LeadingNumber(const std::string& text)
{
    // Reading stops at the first character that is not part of the number, so "12x" gives 12. A
    // number too large for 32 bits gives 0 as well.
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

DisplayProbe Probe() { return DisplayProbe::FromProduct(GetProduct()); }

} // namespace

void OSD_ViewMode::Init(std::uint32_t display, IDisplay* displays, IDdc* ddc, IGdi* gdi, OSD_Brightness*,
                        IProduct* owner)
{
    // The names the colour plug-in is given in ApplyOnPlatform; a mode without an entry is sent
    // with an empty name.
    names_ = {{0, "Default"}, {12, "Movie(DCI-P3)"}, {11, "Photo(AdobeRGB)"}, {10, "Web(sRGB)"}, {13, "Native"}};
    displays_ = displays;
    ddc_ = ddc;
    gdi_ = gdi;
    owner_ = owner;
    // Null when the owner offers no storage; modes are then kept in memory only. This and
    // displays_ must be set before LoadStoredMode is called below.
    storage_ = dynamic_cast<IStorage*>(owner);
    // A monitor that lists the mode code keeps its own mode, so the stored one is loaded only for
    // the others.
    if (!Lists(display, VcpCode::DisplayMode)) {
        currentModes_.Set(display, LoadStoredMode(display));
    }
    // Loads the lookup table for the stored mode again at start-up; any value but
    // FerrowLowBlueMode gets the ordinary display table.
    if (TestSystemInfo::ReadFeatureByte()) {
        const DWORD ferrow = storage_ != nullptr
                                 ? storage_->GetDword(IStorage::UserHive, PanelLookupTables::ModeValue,
                                                      DefaultFerrowMode, {})
                                 : DefaultFerrowMode;
        PanelLookupTables tables(owner_);
        static_cast<void>(ferrow == FerrowLowBlueMode ? tables.SetLowBlue1DLut() : tables.SetDisplay1DLut());
    }
}

bool OSD_ViewMode::Lists(std::uint32_t display, std::int32_t code) const
{
    return ddc_ != nullptr && ddc_->GetSupportedValues(display, code, nullptr);
}

std::uint32_t OSD_ViewMode::ProductDisplay() const { return TestSystemInfo::GetProductDisplayIndex(Probe()); }

// For a display that is not found the identifier stays empty and `out` receives a blank record,
// overwriting whatever it held.
std::string OSD_ViewMode::UidOf(std::uint32_t display, DisplayInfo* out) const
{
    DisplayInfo record;
    std::string uid;
    if (displays_ != nullptr && displays_->GetDisplayInfo(display, record)) {
        displays_->GetDisplayUid(record, uid);
    }
    if (out != nullptr) {
        *out = record;
    }
    return uid;
}

std::int32_t OSD_ViewMode::LoadStoredMode(std::uint32_t display)
{
    std::string text;
    if (storage_ == nullptr || !storage_->GetString(IStorage::UserHive, ViewModeValue, text, UidOf(display))) {
        // A missing entry counts as mode 0, the default mode, and so does text that does not begin
        // with a number.
        return 0;
    }
    return LeadingNumber(text);
}

void OSD_ViewMode::StoreMode(std::uint32_t display, std::int32_t mode)
{
    if (storage_ != nullptr) {
        // A failed write is not reported: the mode holds for this run.
        static_cast<void>(storage_->SetString(IStorage::UserHive, ViewModeValue, std::to_string(mode), UidOf(display)));
    }
    currentModes_.Set(display, mode);
}

std::int32_t OSD_ViewMode::GetCurrentMode(std::uint32_t display)
{
    if (Lists(display, VcpCode::DisplayMode)) {
        std::int32_t minimum = 0, maximum = 0, current = 0;
        // -1 says that the monitor has a mode not read yet, which keeps it apart from mode 0.
        return ddc_->GetCachedVCP(display, VcpCode::DisplayMode, minimum, maximum, current) ? current : -1;
    }
    std::int32_t mode = 0;
    if (currentModes_.Get(display, mode)) {
        return mode;
    }
    mode = LoadStoredMode(display);
    // Remembered even when nothing was stored, so later calls are answered from memory.
    currentModes_.Set(display, mode);
    return mode;
}

bool OSD_ViewMode::GetModeSettings(std::int32_t mode, std::int32_t& contrast, std::int32_t& colorPreset)
{
    // The monitor type picks the table, so one mode can mean different values: mode 1 is contrast
    // 62 with preset 8 for type 3, but 79 with preset 5 in the common table. Mode 4 is missing
    // from the common table, so there the answer is false and both outputs stay as they were.
    const MonitorType type = TestSystemInfo::GetMonitorType(Probe(), 0);
    const ModeSetting* setting = type == MonitorType::Type3Adapter ? FindSetting(Type3Modes, mode)
                                 : IsCalibratedPanel(type)         ? FindSetting(PanelModes, mode)
                                                                   : FindSetting(CommonModes, mode);
    if (setting == nullptr) {
        return false;
    }
    contrast = setting->contrast;
    colorPreset = setting->colorPreset;
    return true;
}

bool OSD_ViewMode::GetSupportedModes(std::uint32_t display, std::vector<std::int32_t>* modes)
{
    if (TestSystemInfo::IsSupportedPlatform()) {
        // On a supported platform the list is that of the product display, whichever display was
        // asked for.
        return ListPlatformModes(ProductDisplay(), modes);
    }
    if (Lists(display, VcpCode::DisplayMode)) {
        static_cast<void>(ddc_->GetSupportedValues(display, VcpCode::DisplayMode, modes)); // listed, so answered
        return true;
    }
    return ListPlatformModes(display, modes);
}

bool OSD_ViewMode::ListPlatformModes(std::uint32_t display, std::vector<std::int32_t>* modes)
{
    if (modes == nullptr) {
        return false;
    }
    // The first matching test decides the list, so the order of the tests matters: the feature
    // byte outranks the panel type, and that outranks the model tests. The list replaces whatever
    // the vector held. The four modes for other computers, 0, 1, 3 and 5, have a row in each
    // settings table.
    const DisplayProbe probe = Probe();
    if (!TestSystemInfo::IsSupportedPlatform()) {
        *modes = {0, 1, 3, 5};
    } else if (TestSystemInfo::ReadFeatureByte()) {
        *modes = {13, 77};
    } else if (TestSystemInfo::GetMonitorType(probe, display) == MonitorType::ExcludedPlatformPanel) {
        *modes = {0, 12, 13};
        if (TestSystemInfo::HasMatchingDisplay()) {
            modes->insert(modes->end(), {77, 78, 79, 80});
        }
    } else if (TestSystemInfo::IsSecondAllInOneModel()) {
        *modes = {256, 257, 258, 259, 260, 13, 77};
    } else if (TestSystemInfo::IsAllInOneDisplay()) {
        *modes = {0, 10, 11, 12, 13, 77};
    } else if (TestSystemInfo::HasMatchingDisplay()) {
        *modes = {0, 10, 11, 13, 77, 78, 79, 80, 81};
    } else {
        *modes = {0, 10, 11, 12, 13};
    }
    return true;
}

// DDC is preferred and GDI stands in for codes the monitor does not list; with neither, nothing is
// written.
void OSD_ViewMode::WriteCode(std::uint32_t display, std::int32_t code, std::int32_t value)
{
    if (Lists(display, code)) {
        static_cast<void>(ddc_->SetVCP(display, code, value)); // the DDC plug-in announces what it took
    } else if (gdi_ != nullptr) {
        static_cast<void>(gdi_->SetVcp(display, code, value)); // false: not emulated, or no change
    }
}

// The answer differs by road. On a supported platform it is true even when the request was
// dropped; elsewhere it is true only when the mode was carried out through contrast and colour
// preset.
bool OSD_ViewMode::SetMode(std::uint32_t display, std::int32_t mode)
{
    if (!TestSystemInfo::IsSupportedPlatform()) {
        return ApplyOnOtherComputer(display, mode);
    }
    DisplayInfo record;
    if (displays_ != nullptr) {
        displays_->GetDisplayInfo(display, record); // an unknown display is carried out as an empty record
    }
    if (!ApplyOnPlatform(display, mode, record)) {
        return true; // in HDR the request is dropped
    }
    // Stored before the event is raised, so a listener that asks for the current mode of a display
    // without its own mode code gets the new one.
    StoreMode(display, mode);
    if (owner_ != nullptr) {
        const VcpEventArgs changed(display, VcpCode::DisplayMode, mode, 0, 0);
        owner_->RaiseData(PluginIds::Osd, &changed);
    }
    return true;
}

bool OSD_ViewMode::ApplyOnOtherComputer(std::uint32_t display, std::int32_t mode)
{
    if (Lists(display, VcpCode::DisplayMode)) {
        // The monitor keeps its own mode: written, not stored, and its event follows from the DDC plug-in.
        static_cast<void>(ddc_->SetVCP(display, VcpCode::DisplayMode, mode));
        return false;
    }
    std::int32_t contrast = 0, colorPreset = 0;
    // A mode without a row is refused before anything is written or stored.
    if (!GetModeSettings(mode, contrast, colorPreset)) {
        return false;
    }
    // With the common table, mode 2 writes preset 5 and then contrast 80, while mode 0 writes
    // contrast 50 alone.
    if (colorPreset != 0) {
        WriteCode(display, VcpCode::ColorPreset, colorPreset);
    }
    WriteCode(display, VcpCode::Contrast, contrast);
    StoreMode(display, mode);
    return true;
}

// Tries three roads in turn: lookup tables, colour plug-in, profile tool. False means that the
// output is in HDR, which is tested on the last road only; a failure inside any road still gives
// true, so SetMode stores the mode.
bool OSD_ViewMode::ApplyOnPlatform(std::uint32_t display, std::int32_t mode, const DisplayInfo& record)
{
    if (TestSystemInfo::ReadFeatureByte()) {
        PanelLookupTables tables(owner_);
        static_cast<void>(mode == FerrowLowBlueMode ? tables.SetLowBlue1DLut() : tables.SetDisplay1DLut());
        return true;
    }
    if (TestSystemInfo::IsProductDisplay(Probe(), ProductDisplay())) {
        auto* colour = PluginAs<IColorControl3dLutOnly>(owner_, PluginIds::ColorModes);
        if (colour != nullptr && colour->IsAvailable()) {
            const auto name = names_.find(mode);
            colour->SetColorMode(display, name != names_.end() ? name->second : std::string());
        }
        return true;
    }
    if (IsHdrOutput(record)) {
        return false;
    }
    RunProfileTool(mode, record);
    return true;
}

bool OSD_ViewMode::IsHdrOutput(const DisplayInfo& record)
{
    HMODULE dxgi = DXGI_API::LoadModule();
    const bool hdr = DXGI_API(dxgi).EnumOutputs(record.adapterDeviceName);
    // The temporary DXGI_API object is gone by the end of the statement above, so the module is
    // released only after its last use.
    if (dxgi != nullptr) {
        Platform::FreeLibrary(dxgi);
    }
    return hdr;
}

void OSD_ViewMode::RunProfileTool(std::int32_t mode, const DisplayInfo& record)
{
    using IccToolSwitches::ViewModeLoad;
    // The wide-gamut branch takes the first model test that matches, and Generic if none does; a
    // panel that is not wide-gamut stays with sRGB unless a matching display is present.
    ViewModeLoad load = ViewModeLoad::Srgb;
    if (IsWideGamutPanel(TestSystemInfo::GetMonitorType(Probe(), 0))) {
        load = TestSystemInfo::IsSecondAllInOneModel() ? ViewModeLoad::SecondAllInOne
               : TestSystemInfo::IsAllInOneDisplay()   ? ViewModeLoad::AllInOne
               : TestSystemInfo::HasMatchingDisplay()  ? ViewModeLoad::Pelto
                                                       : ViewModeLoad::Generic;
    } else if (TestSystemInfo::HasMatchingDisplay()) {
        load = ViewModeLoad::SrgbPelto;
    }
    bool modelPresent = false;
    if (displays_ != nullptr) {
        std::vector<DisplayInfo> known;
        displays_->GetDisplays(true, known);
        // Looks through all known displays, not just the one whose mode is changing.
        modelPresent = std::any_of(known.begin(), known.end(),
                                   [](const DisplayInfo& d) { return d.productId == IccToolSwitches::DisplayModel; });
    }
    const auto switches = IccToolSwitches::ViewMode(load, record.productId, mode, modelPresent);
    if (!switches) {
        return; // traced by the builder
    }
    if (!ServiceClient::RunIccTool(*switches)) {
        DebugPrintW("[OSD_ViewMode::SetMode] the profile tool request was not carried out.\n");
    }
}

} // namespace Lumira
