/*
 * Turns a contrast setting, and for low-blue light a blue factor, into a 3 x 256 gamma table and
 * loads it. The two mode setters load the table first and then record the mode, both in a
 * process-wide atomic and in the product's storage. Load takes the device name and blue factor
 * from the first attached monitor that matches the panel list, and otherwise from the product
 * display and the default. LoadContrastRamp takes its contrast from the caller and leaves mode and
 * storage alone.
 */
#include "Vistrel/plugins/osd/PanelLookupTables.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IColorGraphicAPI.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/display/DisplayDevices.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Lumira {

namespace {

// Shared by all instances in the process, hence atomic. It starts as ContrastMode whatever the
// storage holds, and SetPanelMode or a process reset changes it.
std::atomic<std::int32_t> g_panelMode{PanelLookupTables::ContrastMode};
// The comma expression gives the void registration call a value, so it can run as the initialiser
// of a constant at load time. It stands after g_panelMode so that the mode exists first.
const bool g_panelModeReset =
    (Platform::RegisterProcessReset([] { g_panelMode.store(PanelLookupTables::ContrastMode); }), true);

// The model id of "MONITOR\NRV1A21\{...}\0001": after the first backslash, up
// to the first '&' or else the next backslash.
std::u16string_view ModelPart(std::u16string_view deviceId)
{
    const auto slash = deviceId.find(u'\\');
    if (slash == std::u16string_view::npos) {
        return {};
    }
    auto rest = deviceId.substr(slash + 1);
    const auto amp = rest.find(u'&');
    // With neither '&' nor a second backslash the count is npos, and substr then keeps the whole
    // rest.
    return rest.substr(0, amp != std::u16string_view::npos ? amp : rest.find(u'\\'));
}

// Scales the distance from 32639, which is entry 127 x 257, so that entry stays put at any k. The
// clamp comes before the cast because a steep k leaves the WORD range, and adding 0.5 rounds to
// nearest: even 65535.5 truncates to 65535.
WORD Stretch(double x, double k)
{
    const double v = std::clamp((x - 32639.0) * k + 32639.0, 0.0, 65535.0);
    return static_cast<WORD>(v + 0.5);
}

} // namespace

std::int32_t PanelLookupTables::PanelMode() { return g_panelMode.load(); }

Platform::GammaRamp PanelLookupTables::BuildRamp(std::uint32_t contrast, std::optional<double> blueFactor)
{
    // Contrast 0, 50 and 100 give k = 0.65, 1.0 and 1.35, so 50 leaves the ramp straight. At 0 the
    // ends draw in to 11424 and 54021; at 100 both ends run into the clamp.
    const double k = (static_cast<double>(contrast) / 100.0 - 0.5) * 0.7 + 1.0;
    Platform::GammaRamp ramp{};
    for (int i = 0; i < 256; ++i) {
        const double x = i * 257.0;
        ramp[0][i] = ramp[1][i] = Stretch(x, k);
        // The factor is applied before the stretch, so contrast acts on the already dimmed blue.
        // At contrast 50 and factor 0.73 the last blue entry is 47841 instead of 65535.
        ramp[2][i] = blueFactor ? Stretch(x * *blueFactor, k) : ramp[0][i];
    }
    return ramp;
}

std::uint32_t PanelLookupTables::GetPanelContrast()
{
    auto* storage = dynamic_cast<IStorage*>(product_);
    const DWORD stored = storage ? storage->GetDword(0, ContrastValue, DefaultContrast, {}) : DefaultContrast;
    // The stored number may be anything, so it is capped here to keep k within the range BuildRamp
    // is meant for.
    return std::min<DWORD>(stored, 100);
}

void PanelLookupTables::SetPanelMode(std::int32_t mode)
{
    g_panelMode.store(mode);
    if (auto* storage = dynamic_cast<IStorage*>(product_)) {
        storage->SetDword(0, ModeValue, static_cast<DWORD>(mode), {});
    }
}

std::optional<PanelLookupTables::PanelEntry> PanelLookupTables::FindPanelEntry()
{
    Platform::DISPLAY_DEVICEW adapter;
    for (DWORD a = 0; Platform::EnumDisplayDevicesW(nullptr, a, &adapter, 0); ++a) {
        Platform::DISPLAY_DEVICEW monitor;
        for (DWORD m = 0; Platform::EnumDisplayDevicesW(adapter.DeviceName.c_str(), m, &monitor, 0); ++m) {
            // The model is a view into monitor.DeviceID, so it must be used up before the next
            // enumeration call refills the structure.
            const auto model = ModelPart(monitor.DeviceID);
            for (const auto& row : Tarnel::LowBluePanels) {
                if (!model.empty() && Tarnel::Contains(model, row.panelId)) {
                    // The first match ends the search. The adapter's name is returned, not the
                    // monitor's, because a device context is opened on the adapter's output.
                    return PanelEntry{row, Platform::Utf16ToUtf8(adapter.DeviceName)};
                }
            }
        }
    }
    return std::nullopt;
}

std::string PanelLookupTables::GetProductDisplayDeviceName()
{
    auto* display = PluginAs<IDisplay>(product_, PluginIds::Displays);
    DisplayInfo record;
    if (display == nullptr || !display->GetDisplayInfo(TestSystemInfo::GetProductDisplayIndex(), record)) {
        return {};
    }
    return record.adapterDeviceName;
}

std::int32_t PanelLookupTables::SetDisplay1DLut()
{
    Load(false);
    SetPanelMode(ContrastMode);
    return 1;
}

std::int32_t PanelLookupTables::SetLowBlue1DLut()
{
    Load(true);
    SetPanelMode(LowBlueMode);
    return 1;
}

void PanelLookupTables::Load(bool lowBlue)
{
    const auto entry = FindPanelEntry();
    // Device and factor come from the same entry, so a listed panel gets its own factor on its own
    // output.
    const std::string device = entry ? entry->deviceName : GetProductDisplayDeviceName();
    const double blue = entry ? entry->factors.blue : DefaultBlueFactor;
    LoadRamp(BuildRamp(GetPanelContrast(), lowBlue ? std::optional<double>(blue) : std::nullopt), device);
}

void PanelLookupTables::LoadContrastRamp(std::uint32_t contrast)
{
    LoadRamp(BuildRamp(std::min<std::uint32_t>(contrast, 100), std::nullopt), GetProductDisplayDeviceName());
}

void PanelLookupTables::LoadRamp(const Platform::GammaRamp& ramp, const std::string& device)
{
    std::uint8_t bytes[sizeof(Platform::GammaRamp)];
    std::memcpy(bytes, ramp.data(), sizeof(bytes));
    auto* colour = PluginAs<IColorGraphicAPI>(product_, PluginIds::GraphicsColour);
    // This road addresses the display by product index; the device name matters only for the gamma
    // ramp below. Success must return here, or the ramp would be loaded a second time through the
    // device context.
    if (colour != nullptr && colour->Set1DLut(TestSystemInfo::GetProductDisplayIndex(), bytes, sizeof(bytes))) {
        DebugPrintA("[Vistrel Service] set 1d LUT through graphic card vender API.\n");
        return;
    }
    HDC dc = Platform::CreateDC({}, device);
    if (dc == nullptr) {
        dc = Platform::CreateDC({}, FallbackDevice);
    }
    // A ramp the device refuses leaves the one it has; the log line below says which road was taken.
    static_cast<void>(Platform::SetDeviceGammaRamp(dc, ramp));
    DebugPrintA("[Vistrel Service] set 1d LUT through Windows OS API.\n");
    Platform::DeleteDC(dc);
}

} // namespace Lumira
