#include "Vistrel/core/product/App.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/events/DeviceBroadcast.h"
#include "Vistrel/core/plugins/IContextMenu.h"
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WmNotificationArgs.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"

#include <vector>

namespace Lumira {

namespace {

std::atomic<IProduct*> g_product{nullptr};

// Messages 4025 to 4124 of the display service and its helpers.
constexpr UINT FirstServiceMessage = 4025;
constexpr UINT LastServiceMessage = 4124;

// Device-change notices for a device interface; other kinds raise nothing.
bool IsDeviceInterfaceNotice(LPARAM lParam)
{
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    return header != nullptr && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE;
}

} // namespace

IProduct* GetProduct() { return g_product.load(); }

App::App(ProductFactory factory) : factory_(std::move(factory)) {}

App::~App()
{
    if (listener_) {
        listener_->UnlistenAll();
    }
    tray_.StopThread();
    // A product the shell did not shut down is no longer published.
    IProduct* published = product_.get();
    if (published != nullptr) {
        g_product.compare_exchange_strong(published, nullptr);
    }
}

void App::SetMainWindow(HWND window) { mainWindow_.store(window); }

void App::Init()
{
    std::unique_lock lock(productMutex_);
    if (product_ || !factory_) {
        return;
    }
    product_ = factory_(*this);
    if (!product_) {
        return;
    }
    IProduct* product = product_.get();
    listener_ = std::make_unique<EventListener>();
    lock.unlock();
    g_product.store(product);
    product->Initialize();
    listener_->ListenTyped(product, PluginIds::Preferences, static_cast<IDataEvent*>(this));
}

void App::Exit()
{
    std::unique_ptr<IProduct> product;
    {
        std::lock_guard lock(productMutex_);
        product = std::move(product_);
    }
    if (product) {
        if (listener_) {
            listener_->UnlistenTyped(product.get(), PluginIds::Preferences, static_cast<IDataEvent*>(this));
            listener_->UnlistenAll();
        }
        product->Shutdown();
        // Cleared before the product goes, so nothing reaches it half deleted.
        IProduct* published = product.get();
        g_product.compare_exchange_strong(published, nullptr);
        product.reset();
    }
    tray_.StopThread();
}

bool App::GetHandle(std::int32_t kind, HWND& handle)
{
    switch (kind) {
    case MainWindowHandle:
        handle = mainWindow_.load();
        return true;
    case SecondWindowHandle:
        handle = secondWindow_;
        return true;
    default:
        return false;
    }
}

void App::PostCommand(WPARAM command, LPARAM flag)
{
    // Commands to a main window that is gone have no one left to act on them.
    static_cast<void>(Platform::PostMessage(mainWindow_.load(), WM_COMMAND, command, flag));
}

bool App::PostTrayMenuCommand(std::int32_t flag)
{
    PostCommand(TrayMenuCommand, flag);
    return true;
}

bool App::PostShowCommand(std::int32_t flag)
{
    PostCommand(ShowCommand, flag);
    return true;
}

bool App::ShowBalloon(std::string_view title, std::string_view text, std::uint32_t timeoutMs)
{
    return tray_.ShowBalloonAsync(title, text, timeoutMs);
}

void App::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    IProduct* product = g_product.load();
    if (product == nullptr) {
        return;
    }
    // A live menu only: making one here would wait, under the event hub's lock,
    // for a making on another thread whose start raises events. A menu made
    // later builds itself from the preferences as they are then.
    if (auto* menu = ExistingPluginAs<IContextMenu>(product, PluginIds::ContextMenu)) {
        menu->Refresh();
    }
    // The preferences raised the event: live, or being made further up this thread.
    if (sourceId != PluginIds::Preferences || args == nullptr || args->name != TaskTrayMenuEvent) {
        return;
    }
    if (auto* preferences = PluginAs<IPreference>(product, PluginIds::Preferences)) {
        PostCommand(TrayMenuCommand, preferences->GetTaskTrayMenu() ? 1 : 0);
    }
}

void App::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    IProduct* product = g_product.load();
    if (product == nullptr) {
        return;
    }
    std::vector<std::uint32_t> events;
    switch (message) {
    case WM_SETTINGCHANGE:
        events = {SystemEventId::SettingChange};
        break;
    case WM_DISPLAYCHANGE:
        events = {SystemEventId::DisplayChange};
        break;
    case WM_COMMAND:
        if (wParam >= FirstProductCommand && wParam <= LastProductCommand) {
            events = {SystemEventId::Command};
        }
        break;
    case WM_TIMER:
        events = {SystemEventId::Timer};
        break;
    case WM_POWERBROADCAST:
        DebugPrintW("WM_POWERBROADCAST - wParam = %d", static_cast<int>(wParam));
        events = {SystemEventId::PowerBroadcast};
        break;
    case WM_DEVICECHANGE:
        if (wParam == DBT_DEVICEARRIVAL && IsDeviceInterfaceNotice(lParam)) {
            events = {SystemEventId::DeviceArrival, SystemEventId::DeviceArrivalLate};
        } else if (wParam == DBT_DEVICEREMOVECOMPLETE && IsDeviceInterfaceNotice(lParam)) {
            events = {SystemEventId::DeviceRemoval, SystemEventId::DeviceRemovalLate};
        }
        break;
    case WM_WTSSESSION_CHANGE:
        events = {SystemEventId::SessionChange};
        break;
    case WM_DPICHANGED:
        events = {SystemEventId::DpiChanged};
        break;
    case WM_HOTKEY:
        // The system may refuse the foreground; the hot key's event goes out all the same.
        static_cast<void>(Platform::SetForegroundWindow(mainWindow_.load()));
        events = {SystemEventId::HotKey};
        break;
    case App3005Message:
        events = {SystemEventId::App3005};
        break;
    case App3006Message:
        events = {SystemEventId::App3006};
        break;
    case App3007Message:
        events = {SystemEventId::App3007};
        break;
    default:
        if (message >= FirstServiceMessage && message <= LastServiceMessage) {
            events = {SystemEventId::PrivateMessage};
        }
        break;
    }
    const WmNotificationArgs args(message, wParam, lParam);
    for (std::uint32_t id : events) {
        product->OnSystemEvent(id, &args);
    }
}

} // namespace Lumira
