/*
 * Builds the support and version-check addresses with their queries and hands them to the shell;
 * it also finds the page folder and queues a display-mode write. An address starts with a base
 * from the registry or the built-in one, takes the common parameters and, for the support page,
 * adapter and monitor blocks that are collected and escaped apart from the rest. A registry value,
 * device or plug-in that can't be read leaves a blank or absent parameter and does not stop the
 * address. Both address builders also store the chosen base in the shared AppInfo.
 */
#include "Vistrel/ui/Links.h"

#include "Vistrel/core/features/IBinaryColorSpace.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/plugins/WorkingFeature.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/system/AppRegistryValues.h"
#include "Vistrel/core/system/WindowsVersion.h"

#include "Platform/core/Text.h"
#include "Platform/core/WebAddress.h"
#include "Platform/desktop/ShellExecute.h"
#include "Platform/desktop/Window.h"
#include "Platform/devices/SetupApi.h"
#include "Platform/display/DisplaySettings.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/modules/OsVersion.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

namespace Lumira {

namespace {

constexpr std::string_view DriverClassPath = "SYSTEM\\CurrentControlSet\\Control\\Class\\";
constexpr std::string_view BrowserKeyPath = "SOFTWARE\\Microsoft\\Internet Explorer";

// A missing key and a missing value look the same to the caller, who chooses the fallback.
std::optional<std::string> MachineValue(std::string_view subKey, std::string_view name)
{
    auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, subKey);
    return key ? key->GetString(name) : std::nullopt;
}

std::string MachineText(std::string_view name) { return MachineValue(AppKeyPath, name).value_or(""); }

// The registry's address when it may go to a browser; anything else (another
// scheme, a relative path, blanks) gives the built-in one.
std::string SiteOr(std::string_view name, std::string_view builtIn)
{
    const std::string stored = MachineText(name);
    return Platform::IsWebAddress(stored) ? stored : std::string(builtIn);
}

// "&<key>=" for the first item, "&<key><n>=" for the others.
std::string NumberedKey(std::string_view key, DWORD n)
{
    return "&" + std::string(key) + (n == 0 ? std::string() : std::to_string(n)) + "=";
}

std::string DeviceDescription(HDEVINFO set, const SP_DEVINFO_DATA& device)
{
    std::string text;
    // The largest limit keeps a long description whole. On failure the text is blank, so the
    // parameter is still written and the numbering stays complete.
    if (!Platform::SetupDiGetDeviceRegistryProperty(set, &device, SPDRP_DEVICEDESC, &text,
                                                    std::numeric_limits<DWORD>::max())) {
        text.clear();
    }
    return text;
}

std::string DriverKeyName(HDEVINFO set, const SP_DEVINFO_DATA& device)
{
    DEVPROPTYPE type = 0;
    DWORD required = 0;
    // The first call passes no buffer and is expected to fail while telling the size in
    // `required`. Success here, or a size below one UTF-16 unit, means there is no name to read.
    if (Platform::SetupDiGetDeviceProperty(set, &device, &DEVPKEY_Device_Driver, &type, nullptr, 0, &required, 0) ||
        required < sizeof(char16_t)) {
        return {};
    }
    // `required` counts bytes: 60 bytes make a buffer of 30 units.
    std::u16string wide(required / sizeof(char16_t), u'\0');
    if (!Platform::SetupDiGetDeviceProperty(set, &device, &DEVPKEY_Device_Driver, &type,
                                            reinterpret_cast<BYTE*>(wide.data()),
                                            static_cast<DWORD>(wide.size() * sizeof(char16_t)), &required, 0) ||
        type != DEVPROP_TYPE_STRING) {
        return {};
    }
    // The property's size includes its terminator; cutting at the first null keeps it out of the
    // registry path built from this name.
    wide.resize(std::u16string_view(wide.c_str()).size());
    return Platform::Utf16ToUtf8(wide);
}

void AppendDriverValues(std::string_view driverKey, DWORD n, std::string& block)
{
    // An empty name would open the class key itself instead of one driver's key below it.
    if (driverKey.empty()) {
        return;
    }
    auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, std::string(DriverClassPath) + std::string(driverKey));
    if (!key) {
        return;
    }
    const std::pair<std::string_view, std::string_view> values[] = {
        {"Ver", "NVer"}, {"ReleaseVersion", "NRelVer"}, {"DriverDesc", "NDrvDesc"}, {"DriverDate", "NDrvDate"}};
    for (const auto& [name, parameter] : values) {
        // A missing value adds no parameter, whereas an empty one adds the parameter with nothing
        // after "=".
        if (auto text = key->GetString(name)) {
            block += NumberedKey(parameter, n) + *text;
        }
    }
    if (auto settings = key->OpenSubKey("Settings")) {
        const auto drivers = settings->GetMultiString("InstalledDisplayDrivers");
        if (drivers && !drivers->empty()) {
            // Only the first driver of the list is reported.
            block += NumberedKey("IDD", n) + drivers->front();
        }
    }
}

std::string Printed(const char* format, auto... values)
{
    // The first pass only measures, and its count leaves out the terminator. "&COUNT=%d" with 2
    // gives 8, so the buffer takes 9 characters and the last is removed after printing.
    const int size = std::snprintf(nullptr, 0, format, values...);
    if (size <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.pop_back();
    return text;
}

std::string CommonQuery(std::string_view manufacturer)
{
    AppInfo& info = *AppInfo::Get();
    // Starts without "&" because the built-in addresses end in "?"; the pieces added later bring
    // their own "&".
    return "BUILD=" + GetBuildInfo(info) + "&SDKBUILD=NONE&MFGID=" + std::string(manufacturer) + "&MFG=" +
           std::string(manufacturer) + "&ULANG=" + GetDefaultLanguageCode() + "&ILANG=" + GetProductLanguageCode();
}

} // namespace

std::string GetUIFolder()
{
    std::string folder = MachineText("AppPath");
    if (folder.empty()) {
        folder = Platform::KnownFolderPath(Platform::KnownFolder::ProgramFolder);
    }
    while (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
    }
    return folder + "\\ui\\html";
}

std::string GetOsKind()
{
    // Each test means "this version or later", so the newest must come first; asked in the other
    // order, Windows 10 would already match an older name.
    if (Platform::IsWindowsVersionOrGreater(10, 0, 0)) {
        return "WIN10_64";
    }
    if (IsWindowsVersionOrGreater(3)) {
        return "WIN8_1_64";
    }
    return IsWindowsVersionOrGreater(2) ? "WIN8_64" : "WIN7_64";
}

void AppendAdapterParams(std::string& block)
{
    std::string classGuid;
    if (!Platform::SetupDiClassGuidsFromName("DISPLAY", &classGuid)) {
        return;
    }
    // Only adapters present now are listed, not those Windows merely remembers.
    HDEVINFO set = Platform::SetupDiGetClassDevs(classGuid, DIGCF_PRESENT);
    if (set == INVALID_DEVINFO_VALUE) {
        return;
    }
    SP_DEVINFO_DATA device;
    for (DWORD n = 0; Platform::SetupDiEnumDeviceInfo(set, n, &device); ++n) {
        block += NumberedKey("NDevDesc", n) + DeviceDescription(set, device);
        // The same `n` numbers the description and the driver values, so they stay paired: if the
        // second adapter has no driver key, "&NDevDesc1=" stands alone and the third still uses 2.
        AppendDriverValues(DriverKeyName(set, device), n, block);
    }
    // The set must be released here; the early returns above happen before there is one.
    Platform::SetupDiDestroyDeviceInfoList(set);
}

void AppendMonitorParams(IProduct* product, std::string& block)
{
    std::vector<DisplayInfo> records;
    // A missing plug-in or a failed query discards whatever was filled in, and the block becomes
    // just "&COUNT=0".
    if (auto* displays = WorkingFeature<IDisplay>(product, PluginIds::Displays);
        displays == nullptr || !displays->GetActiveDisplays(records)) {
        records.clear();
    }
    int n = 0;
    for (const auto& record : records) {
        Platform::DEVMODEA mode;
        if (!Platform::EnumDisplaySettingsA(record.adapterDeviceName.c_str(), Platform::ENUM_CURRENT_SETTINGS, &mode)) {
            mode = Platform::DEVMODEA{}; // what a device context of a missing device tells: nothing
        }
        // The strings are appended outside Printed, whose variable arguments go to snprintf and
        // cannot be std::string.
        block += Printed("&MFG%d=", n) + record.manufacturer + Printed("&PNP%d=", n) + record.pnpId;
        // The timing is the record's native one, while "RES" below is the mode Windows has set
        // now, zeros when it could not be read.
        block += Printed("&TIMING%d=%ux%u %2uHz", n, static_cast<unsigned>(record.nativeWidth),
                         static_cast<unsigned>(record.nativeHeight), static_cast<unsigned>(record.nativeRefresh));
        block += Printed("&RES%d=%dx%dx%d", n, static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight),
                         static_cast<int>(mode.dmBitsPerPel));
        ++n;
    }
    block += Printed("&COUNT=%d", n);
}

std::string PercentEscape(std::string_view block)
{
    constexpr std::string_view Escaped = " $+,/:;?@";
    std::string out;
    out.reserve(block.size());
    for (char c : block) {
        // The unsigned value is needed for both the comparison and the two hex digits. A blank
        // becomes "%20", and the UTF-8 bytes C3 A9 become "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 127 || Escaped.find(c) != std::string_view::npos) {
            out += Printed("%%%02X", static_cast<unsigned>(byte));
        } else {
            out += c;
        }
    }
    return out;
}

std::string SupportPageAddress(IProduct* product)
{
    AppInfo& info = *AppInfo::Get();
    // The registry is read on each call, so a changed value counts from the next opening on.
    info.supportUrl = SiteOr("SupportUrl", BuiltInSupportUrl);
    std::string address = info.supportUrl + CommonQuery(SupportManufacturerCode);
    address += "&VER=" + GetVersionString(info) + "&OS=" + GetOsKind();
    address += "&REGPNP=" + MachineValue(std::string(AppKeyPath) + "\\GammaSpline", "PNPID").value_or("");
    // Without the plug-in "DATPNP" is left out entirely, whereas "REGPNP" above stays with a blank
    // value.
    if (auto* colorSpace = WorkingFeature<IBinaryColorSpace>(product, PluginIds::BinaryColorSpace)) {
        std::string panel;
        colorSpace->GetPanelId(panel);
        address += "&DATPNP=" + panel;
    }
    // Collected in a string of its own because PercentEscape would also change the ":", "/" and
    // "?" that the base address needs.
    std::string adapters;
    AppendAdapterParams(adapters);
    address += PercentEscape(adapters);
    std::string monitors;
    AppendMonitorParams(product, monitors);
    address += PercentEscape(monitors);
    if (auto browser = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, BrowserKeyPath)) {
        address += "&IE=" + browser->GetString("svcVersion").value_or("");
    }
    return address;
}

std::string SupportPageAddress() { return SupportPageAddress(GetProduct()); }

std::string UpgradePageAddress()
{
    AppInfo& info = *AppInfo::Get();
    info.upgradeUrl = SiteOr("UpgradeUrl", BuiltInUpgradeUrl);
    return info.upgradeUrl + CommonQuery(UpgradeManufacturerCode) + "&OS=" + GetOsKind();
}

void OpenSupportPage() { Platform::ShellExecute(nullptr, "open", SupportPageAddress(), "", SW_SHOWNORMAL); }
void OpenUpgradePage() { Platform::ShellExecute(nullptr, "open", UpgradePageAddress(), "", SW_SHOWNORMAL); }

bool SetOsdDisplayMode(std::uint16_t mode)
{
    // Queued, not waited for: the callers run on the main thread. Display 0 is
    // the on-screen-display plug-in's product display.
    auto* osd = WorkingFeature<IOsd>(GetProduct(), PluginIds::Osd);
    // True means the write was queued, not that the monitor has carried it out.
    return osd != nullptr && osd->SetValueAsync(0, VcpCode::DisplayMode, mode);
}

} // namespace Lumira
