#include "Vistrel/ui/Links.h"

#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/plugins/WorkingFeature.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/system/AppRegistryValues.h"

#include "Platform/desktop/ShellExecute.h"
#include "Platform/desktop/Window.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"

namespace Lumira {

namespace {

constexpr std::string_view BuiltInSupportUrl = "https://support.norvik.example/vistrel";
constexpr std::string_view BuiltInUpgradeUrl = "https://update.norvik.example/vistrel";

std::string MachineText(std::string_view name)
{
    auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, AppKeyPath);
    return key ? key->GetString(name).value_or("") : std::string();
}

std::string WithQuery(std::string address)
{
    AppInfo& info = *AppInfo::Get();
    address += address.find('?') == std::string::npos ? "?" : "&";
    address += "VER=" + GetVersionString(info) + "&ULANG=" + GetDefaultLanguageCode() +
               "&ILANG=" + GetProductLanguageCode();
    return address;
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

std::string SupportPageAddress()
{
    const std::string stored = MachineText("SupportUrl");
    AppInfo::Get()->supportUrl = stored.empty() ? std::string(BuiltInSupportUrl) : stored;
    return WithQuery(AppInfo::Get()->supportUrl);
}

std::string UpgradePageAddress()
{
    const std::string stored = MachineText("UpgradeUrl");
    AppInfo::Get()->upgradeUrl = stored.empty() ? std::string(BuiltInUpgradeUrl) : stored;
    return WithQuery(AppInfo::Get()->upgradeUrl);
}

void OpenSupportPage() { Platform::ShellExecute(nullptr, "open", SupportPageAddress(), "", SW_SHOWNORMAL); }
void OpenUpgradePage() { Platform::ShellExecute(nullptr, "open", UpgradePageAddress(), "", SW_SHOWNORMAL); }

bool SetOsdDisplayMode(std::uint16_t mode)
{
    // Queued, not waited for: the callers run on the main thread.
    auto* osd = WorkingFeature<IOsd>(GetProduct(), PluginIds::Osd);
    return osd != nullptr && osd->SetValueAsync(0, IOsd::DisplayModeCode, mode);
}

} // namespace Lumira
