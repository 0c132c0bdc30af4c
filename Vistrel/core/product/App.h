// The application object: it ties the program shell (hidden main window,
// message loop, tray) to the one product of the process, turns the main
// window's messages into the product's system events and posts a few commands
// to the main window. The program keeps exactly one, made before its entry point.
#pragma once

#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/product/IApp.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/system/TaskTray.h"

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowMessages.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

namespace Lumira {

class App : public IApp, public IDataEvent {
public:
    // Commands posted to the main window.
    static constexpr WPARAM TrayMenuCommand = 14213;
    static constexpr WPARAM ShowCommand = 14214;
    // Window commands that become system event 17.
    static constexpr WPARAM FirstProductCommand = 0x3400;
    static constexpr WPARAM LastProductCommand = 0x3720;
    // Main-window messages of the plug-ins that become system events 26, 28 and 29.
    static constexpr UINT App3005Message = WM_APP + 3005;
    static constexpr UINT App3006Message = WM_APP + 3006;
    static constexpr UINT App3007Message = WM_APP + 3007;
    // The preferences plug-in's event that the App follows.
    static constexpr std::string_view TaskTrayMenuEvent = "task_tray_menu";

    // Makes the product, given this object as its owner.
    using ProductFactory = std::function<std::unique_ptr<IProduct>(App& app)>;

    // The tray's worker starts here.
    explicit App(ProductFactory factory);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The shell stores the hidden main window here once it made it.
    void SetMainWindow(HWND window);

    // Makes and initialises the product once the main window exists; nothing
    // while there is one.
    virtual void Init();

    // IApp.
    std::int32_t Reserved1() override { return 0; }
    void Reserved2() override {}
    // Shuts the product down and deletes it, then ends the tray's worker.
    void Exit() override;
    bool GetHandle(std::int32_t kind, HWND& handle) override;
    bool PostTrayMenuCommand(std::int32_t flag) override;
    // The tray's answer, which is always false.
    bool ShowBalloon(std::string_view title, std::string_view text, std::uint32_t timeoutMs) override;
    bool PostShowCommand(std::int32_t flag) override;

    // Data events of the preferences plug-in.
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

    // Every message of the main window's procedure; raises the matching
    // system event of the product, on the main window's thread.
    void OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

    IProduct* GetProduct() const { return product_.get(); }
    TaskTray& GetTaskTray() { return tray_; }

private:
    void PostCommand(WPARAM command, LPARAM flag);

    ProductFactory factory_;
    std::atomic<HWND> mainWindow_{nullptr};
    // Nothing in this system sets it.
    HWND secondWindow_ = nullptr;
    // Made afresh for each product, so it never calls a deleted one.
    std::unique_ptr<EventListener> listener_;
    TaskTray tray_;
    std::mutex productMutex_;
    std::unique_ptr<IProduct> product_;
};

// The process-wide product: set by App::Init, null before and after.
IProduct* GetProduct();

} // namespace Lumira
