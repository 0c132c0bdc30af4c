#include "Vistrel/core/shell/Product.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/ILumiraService.h"
#include "Vistrel/core/plugins/PluginBuilder.h"
#include "Vistrel/core/product/IApp.h"
#include "Vistrel/core/system/WRTExtension.h"
#include "Vistrel/ui/Cookies.h"

#include "Vistrel/appsync/AppSyncPlugin_NorvikAIO.h"
#include "Vistrel/color/plugins/ColorControlPlugin3D.h"
#include "Vistrel/color/plugins/GDIPlugin_Zentu.h"
#include "Vistrel/color/plugins/GraphicCardApiPlugin_Vistrel.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/plugins/menu/ContextMenu_NorvikAIO.h"
#include "Vistrel/plugins/ddc/DdcPlugin_NorvikAIO.h"
#include "Vistrel/plugins/displays/DisplaysManager_NorvikAIO.h"
#include "Vistrel/plugins/osd/OSDCalPlugin.h"
#include "Vistrel/plugins/osd/OSDPlugin.h"
#include "Vistrel/plugins/pivot/Pivot_Zentu.h"
#include "Vistrel/plugins/preferences/PreferencePlugin.h"
#include "Vistrel/plugins/service/VistrelServicePlugin.h"
#include "Vistrel/plugins/volume/VolumePlugin.h"
#include "Vistrel/plugins/brightness/WmiBrightnessPlugin.h"
#include "Vistrel/plugins/service/Zentu_ServicePlugin.h"

#include "Platform/core/Environment.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/SessionNotifications.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/core/DebugOutput.h"

#include <array>
#include <mutex>

namespace Lumira {

namespace {

// Started in this order, on every computer.
constexpr std::array<PluginID, 11> StartIds = {
    PluginIds::DisplayService, PluginIds::Displays,       PluginIds::Ddc,            PluginIds::Osd,
    PluginIds::AppSync,        PluginIds::WmiBrightness,  PluginIds::GdiGamma,       PluginIds::Partition,
    PluginIds::GraphicsColour, PluginIds::VistrelService, PluginIds::ColorModes,
};
// Then these, only on computers outside the product line.
constexpr std::array<PluginID, 2> OtherComputerIds = {PluginIds::Pivot, PluginIds::Volume};

constexpr std::size_t LogSwitchLimit = 300;
constexpr std::size_t TraceFileLimit = 260;

using InitVoiceCommandProc = void (*)(const char16_t* file);

void InitVoiceCommands()
{
    LoadWRTExtension();
    HMODULE extension = GetWRTExtension();
    if (extension == nullptr) {
        return;
    }
    static std::once_flag once;
    static InitVoiceCommandProc function = nullptr;
    std::call_once(once, [extension] {
        function = reinterpret_cast<InitVoiceCommandProc>(Platform::GetProcAddress(extension, InitVoiceCommandFunction));
    });
    if (function != nullptr) {
        const std::u16string file = Platform::Utf8ToUtf16(Product::VoiceCommandFile);
        function(file.c_str());
    }
}

// "LumiraLOG": the trace level, and the trace file when its folder exists.
void ApplyLogVariable()
{
    const auto value = Platform::GetEnvironmentVariable("LumiraLOG");
    if (!value || value->empty() || value->size() > LogSwitchLimit) {
        return;
    }
    const std::size_t slash = value->rfind('\\');
    const std::string folder = slash == std::string::npos ? *value : value->substr(0, slash);
    SetDebugLogLevel(3);
    if (Platform::GetFileAttributes(folder) == FILE_ATTRIBUTE_DIRECTORY && value->size() < TraceFileLimit) {
        if (auto mapped = Platform::MapWindowsPath(*value)) {
            // A file that cannot be opened leaves the trace where it was, on standard error.
            static_cast<void>(Platform::SetDebugOutputFile(*mapped));
        }
    }
}

HWND MainWindowOf(IApp* app)
{
    HWND window = nullptr;
    if (app != nullptr) {
        app->GetHandle(IApp::MainWindowHandle, window);
    }
    return window;
}

} // namespace

Product::Product(IApp* app) : ProductBase(app) {}

Product::~Product() { hooks_.UnhookAll(); }

std::span<const PluginID> Product::StartOrder() { return StartIds; }
std::span<const PluginID> Product::OtherComputerStartOrder() { return OtherComputerIds; }

IPlugin* Product::GetPlugin(PluginID id)
{
    auto locator = GetServiceLocator();
    if (!locator) {
        return nullptr;
    }
    IPlugin* plugin = nullptr;
    locator->GetPlugin(id, plugin);
    return plugin;
}

std::string Product::GetName(std::int32_t kind)
{
    switch (kind) {
    case 0:
        return "NKVLService";
    case 1:
        return "\\\\.\\pipe\\Tarvo_REQ_GENERIC_Service_NKVL";
    case 2:
        return "\\\\.\\pipe\\DesktopPartition_Service_Norvik";
    case 3:
        return "\\\\.\\pipe\\Lumira_Scaler_Input_UtilService_Norvik";
    default:
        return {};
    }
}

void Product::RegisterBuilder(PluginID id, std::unique_ptr<IPluginFactory> factory)
{
    if (auto locator = GetServiceLocator()) {
        locator->Register(id, std::move(factory));
    }
}

void Product::RegisterPlugins()
{
    LoadWRTExtension();
    Start();
    RegisterBuilder(PluginIds::Displays, std::make_unique<PluginBuilder<DisplaysManager_NorvikAIO>>());
    RegisterBuilder(PluginIds::WmiBrightness, std::make_unique<PluginBuilder<WmiBrightnessPlugin>>());
    RegisterBuilder(PluginIds::Ddc, std::make_unique<PluginBuilder<DdcPlugin_NorvikAIO>>());
    RegisterBuilder(PluginIds::ColorModes, std::make_unique<PluginBuilder<ColorControlPlugin3D>>());
    if (TestSystemInfo::IsSupportedPlatform()) {
        RegisterBuilder(PluginIds::Osd, std::make_unique<PluginBuilder<OSDCalPlugin>>());
    } else {
        RegisterBuilder(PluginIds::Osd, std::make_unique<PluginBuilder<OSDPlugin>>());
        RegisterBuilder(PluginIds::Pivot, std::make_unique<PluginBuilder<Pivot_Zentu>>());
        RegisterBuilder(PluginIds::Volume, std::make_unique<PluginBuilder<VolumePlugin>>());
    }
    RegisterBuilder(PluginIds::DisplayService, std::make_unique<PluginBuilder<Zentu_ServicePlugin>>());
    RegisterBuilder(PluginIds::Preferences, std::make_unique<PluginBuilder<PreferencePlugin_NorvikAIO>>());
    RegisterBuilder(PluginIds::ContextMenu, std::make_unique<PluginBuilder<ContextMenu_NorvikAIO>>());
    RegisterBuilder(PluginIds::GdiGamma, std::make_unique<PluginBuilder<GDIPlugin_Zentu>>());
    RegisterBuilder(PluginIds::AppSync, std::make_unique<PluginBuilder<AppSyncPlugin_NorvikAIO>>());
    RegisterBuilder(PluginIds::Partition, std::make_unique<PluginBuilder<DPPlugin_Vistrel>>());
    RegisterBuilder(PluginIds::VistrelService, std::make_unique<PluginBuilder<VistrelServicePlugin>>());
    RegisterBuilder(PluginIds::GraphicsColour, std::make_unique<PluginBuilder<GraphicCardApiPlugin_Vistrel>>());
}

bool Product::Initialize()
{
    ApplyLogVariable();
    RegisterPlugins();
    for (PluginID id : StartIds) {
        GetPlugin(id);
    }
    if (!TestSystemInfo::IsSupportedPlatform()) {
        for (PluginID id : OtherComputerIds) {
            GetPlugin(id);
        }
    }
    if (!hooks_.IsActive()) {
        hooks_.InstallAll();
    }
    InitVoiceCommands();
    if (HWND window = MainWindowOf(GetApp())) {
        // Session notices only refresh the displays; without them the next change does.
        static_cast<void>(Platform::WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION));
        // Power notices only refresh the displays; without them the next change does.
        static_cast<void>(
            Platform::RegisterPowerSettingNotification(window, GUID_MONITOR_POWER_ON, DEVICE_NOTIFY_WINDOW_HANDLE));
    }
    return true;
}

void Product::Shutdown()
{
    if (HWND window = MainWindowOf(GetApp())) {
        Platform::WTSUnRegisterSessionNotification(window);
    }
    if (hooks_.IsActive()) {
        hooks_.UnhookAll();
    }
    Stop();
}

bool Product::SetString(std::int32_t hive, std::string_view name, std::string_view text, std::string_view subKey)
{
    if (hive != IStorage::MachineHive) {
        return ProductBase::SetString(hive, name, text, subKey);
    }
    auto* service = dynamic_cast<ILumiraService*>(GetPlugin(PluginIds::DisplayService));
    std::string key = "HKLM\\" + GetRegistryRoot();
    if (!subKey.empty()) {
        key += "\\" + std::string(subKey);
    }
    return service != nullptr && service->WriteMachineRegistryString(key, name, text);
}

bool Product::GetDataFolder(std::int32_t kind, std::string& path)
{
    if (!ProductBase::GetDataFolder(kind, path)) {
        return false;
    }
    if (kind == IStorage::ProgramFolder) {
        return true;
    }
    path += DataFolderSuffix;
    if (Platform::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
        auto mapped = Platform::MapWindowsPath(path);
        return mapped && Platform::CreateDirectoryChain(*mapped);
    }
    return true;
}

bool Product::LoadCookies() { return Cookies::Load(this); }
bool Product::SaveCookies() { return Cookies::Save(this); }

std::string Product::GetSharedDataFolder()
{
    const std::string path = Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData) + "\\Lumira\\Glintel\\2.0\\NKVL";
    if (auto mapped = Platform::MapWindowsPath(path)) {
        // A folder that cannot be made fails the writes into it, which report it.
        static_cast<void>(Platform::CreateDirectoryChain(*mapped));
    }
    return path;
}

} // namespace Lumira
