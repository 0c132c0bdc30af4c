/*
 * Answers page requests that reach the default view model by writing JSON or plain text into the
 * caller's string and returning whether the key was handled. GetData serves the product version
 * straight from storage, and the display description through GetDisplayInfo, which fetches the
 * plug-ins and hands them to BuildDisplayInfo. That function merges the display record, the EDID
 * block, DDC reads and the current display mode into one object. A source that fails there mostly
 * leaves an empty, zero or "n/a" value, so the page still gets the object. Call recognises a
 * single query and answers it with a constant.
 */
#include "Vistrel/ui/viewmodels/DefaultVM.h"

#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/ui/JsonHelper.h"
#include "Vistrel/ui/viewmodels/EdidItems.h"

#include "Platform/core/Text.h"
#include "Platform/display/DisplaySettings.h"

#include <array>

namespace Lumira {

namespace {

constexpr std::int32_t MachineHive = 1;
constexpr std::string_view NoDdcApi = "NULL API";
constexpr std::string_view InfoQuery = ".getinfo";
constexpr std::string_view LockedDownQuery = "display_lockeddown";

// 1920, 1080 and 60 give "1920x 1080 @60 Hz". A one-digit rate is padded on the left, so 0 gives
// "@ 0 Hz".
std::string TimingText(std::uint32_t width, std::uint32_t height, std::uint32_t refresh)
{
    // "%ux %u @%2u Hz"
    std::string hz = std::to_string(refresh);
    if (hz.size() < 2) {
        hz.insert(0, 2 - hz.size(), ' ');
    }
    return std::to_string(width) + "x " + std::to_string(height) + " @" + hz + " Hz";
}

std::string EdidText(std::span<const std::uint8_t> edid, std::int32_t item)
{
    std::string text;
    FormatEdidItem(edid, item, text);
    return text;
}

} // namespace

bool DefaultVM::GetData(std::string_view key, std::string& out)
{
    if (key == "info.display") {
        return GetDisplayInfo(out);
    }
    if (key == "info.prod_version") {
        std::string version;
        // Storage is an optional interface of the product, and dynamic_cast yields null for a null
        // product too. A failed read clears whatever the call may have written, and the key still
        // counts as handled with an empty version.
        if (auto* storage = dynamic_cast<IStorage*>(product_);
            storage == nullptr || !storage->GetString(MachineHive, "Version", version, "")) {
            version.clear();
        }
        out = MakeNamedValueJson(key, version);
        return true;
    }
    return false;
}

bool DefaultVM::Call(std::string_view key, std::string_view argument, std::string& out)
{
    // "<prefix>.getinfo" with the argument names the query "<prefix>_<argument>".
    const std::size_t query = key.find(InfoQuery);
    // The marker is searched for anywhere in the key, and text after it is ignored.
    // "display.getinfo" with the argument "lockeddown" becomes "display_lockeddown", the one name
    // answered here; for other names the output text stays untouched.
    if (query == std::string_view::npos) {
        return false;
    }
    std::string name(key.substr(0, query));
    name += "_";
    name += argument;
    if (name != LockedDownQuery) {
        return false;
    }
    out = "0";
    return true;
}

bool DefaultVM::GetDisplayInfo(std::string& out)
{
    auto* displays = PluginAs<IDisplay>(product_, PluginIds::Displays);
    if (displays == nullptr) {
        out.clear();
        return false;
    }
    // The displays plug-in is required, while a missing DDC plug-in is passed on as null and
    // handled field by field.
    return BuildDisplayInfo(*displays, PluginAs<IDdc>(product_, PluginIds::Ddc), out);
}

bool BuildDisplayInfo(IDisplay& displays, IDdc* ddc, std::string& out)
{
    JsonHelper json("info.display");
    const std::uint32_t display = displays.GetCurrentDisplay();
    DisplayInfo record;
    static_cast<void>(displays.GetDisplayInfo(display, record));
    json.AddValue("Manufacturer", record.manufacturer);
    // A monitor without a name of its own is described by its PNP id, so that id can appear in
    // both fields.
    json.AddValue("Description", record.monitorName.empty() ? record.pnpId : record.monitorName);
    json.AddValue("PNP_ID", record.pnpId);
    json.AddValue("serial_num", record.serial);

    // An unreadable EDID leaves zeros, which still describe a display.
    std::array<std::uint8_t, EdidBaseBlockSize> edid{};
    static_cast<void>(displays.GetEdid(display, edid.data(), static_cast<std::uint32_t>(edid.size())));
    json.AddValue("manu_date", EdidText(edid, EdidItem::ManufactureDate));
    json.AddValue("edid_rev", EdidText(edid, EdidItem::Version));

    if (ddc != nullptr) {
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        std::int32_t current = 0;
        // A failed read may have left something in the output, so it is reset. The page therefore
        // sees 0 for a failed read, and "n/a" when there is no DDC plug-in at all.
        if (!ddc->GetVCP(display, VcpCode::FirmwareLevel, minimum, maximum, current)) {
            current = 0;
        }
        json.AddInt("firmware_ver", current);
    } else {
        json.AddValue("firmware_ver", "n/a");
    }

    json.AddValue("display_sig", EdidSignalText(edid));
    Platform::DEVMODEW mode;
    if (!Platform::EnumDisplaySettingsW(Platform::Utf8ToUtf16(record.adapterDeviceName).c_str(),
                                        Platform::ENUM_CURRENT_SETTINGS, &mode)) {
        // Without a current mode the zeroed structure makes the timing text "0x 0 @ 0 Hz" instead
        // of using unset fields.
        mode = Platform::DEVMODEW{};
    }
    json.AddValue("current_timing", TimingText(mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayFrequency));
    json.AddValue("timing_recommend", TimingText(static_cast<std::uint32_t>(record.nativeWidth),
                                                 static_cast<std::uint32_t>(record.nativeHeight),
                                                 static_cast<std::uint32_t>(record.nativeRefresh)));
    json.AddValue("screen_size", EdidScreenSizeText(edid));
    json.AddValue("display_gamma", EdidText(edid, EdidItem::Gamma));
    json.AddValue("red_chrom", EdidText(edid, EdidItem::Red));
    json.AddValue("green_chrom", EdidText(edid, EdidItem::Green));
    json.AddValue("blue_chrom", EdidText(edid, EdidItem::Blue));
    json.AddValue("white_point", EdidText(edid, EdidItem::WhitePoint));
    json.AddValue("primary_disp", record.primary ? "Primary" : "Secondary");

    std::string api;
    if (ddc != nullptr) {
        // The null list asks just whether the code is supported, not for its values. This flag and
        // the access method's name below are independent, so a display can report 0 here and still
        // name a method.
        json.AddInt("ddc", ddc->GetSupportedValues(display, VcpCode::VcpVersion, nullptr) ? 1 : 0);
        // A display whose access method is unknown has none to name either.
        if (!ddc->GetDriverName(display, api) || api.empty()) {
            api = NoDdcApi;
        }
    } else {
        json.AddInt("ddc", 0);
        api = NoDdcApi;
    }
    json.AddValue("ddc_api", api);
    return json.ToString(out);
}

} // namespace Lumira
