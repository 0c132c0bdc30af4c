/*
 * Gives an IZentuService a message-only window on a thread of its own and turns two posted
 * messages into calls on that service. Start spawns the thread; Run makes the window, publishes
 * its handle, calls the ready callback and pumps messages until WM_QUIT, which Stop posts before
 * it joins. The mutex orders a stop against the publishing of the window: either Stop finds the
 * handle, or Run sees the stopping flag and posts the quit itself.
 */
#include "Vistrel/plugins/service/ZentuServiceListener.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IZentuService.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"

#include <utility>

namespace Lumira {

ZentuServiceListener::ZentuServiceListener(IZentuService* service, std::function<void()> ready)
    : service_(service), ready_(std::move(ready))
{
}

ZentuServiceListener::~ZentuServiceListener() { Stop(); }

void ZentuServiceListener::Start()
{
    std::lock_guard lock(mutex_);
    // The thread stays joinable after its loop has ended, so a new one starts only once Stop has
    // moved the old one out.
    if (thread_.joinable()) {
        return;
    }
    stopping_ = false;
    thread_ = std::thread(&ZentuServiceListener::Run, this);
}

void ZentuServiceListener::Stop()
{
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (HWND window = window_.load()) {
            // The loop ends at this; a window already gone has ended it.
            static_cast<void>(Platform::PostMessage(window, WM_QUIT, 0, 0));
        }
        // Moved out under the lock but joined outside it: Run takes the same mutex to publish the
        // window, and a join with it held would deadlock.
        thread = std::move(thread_);
    }
    if (!thread.joinable()) {
        return;
    }
    if (thread.get_id() == std::this_thread::get_id()) {
        // Stopped from one of its own notifications: the loop ends after it.
        thread.detach();
        return;
    }
    thread.join();
}

void ZentuServiceListener::Run()
{
    WNDCLASSEX windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &ZentuServiceListener::WindowProc;
    windowClass.lpszClassName = WindowClass;
    // A listener started before finds the class already there.
    static_cast<void>(Platform::RegisterClassEx(windowClass));
    HWND window = Platform::CreateWindowEx(0, WindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (window == nullptr) {
        ErrorPrintW("[Zentu_ServicePlugin] the listener window could not be made.\n");
        return;
    }
    // Set after creation, so messages sent while the window is being made find a null service;
    // WindowProc checks for that.
    Platform::SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(service_));
    {
        std::lock_guard lock(mutex_);
        window_.store(window);
        if (stopping_) {
            // A stop that came while the window was being made found none to tell.
            static_cast<void>(Platform::PostMessage(window, WM_QUIT, 0, 0));
        }
    }
    if (ready_) {
        ready_();
    }
    MSG msg;
    // GetMessage gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (Platform::GetMessage(&msg, nullptr, 0, 0) > 0) {
        Platform::TranslateMessage(&msg);
        Platform::DispatchMessage(&msg);
    }
    // Cleared before the window is destroyed, so Window() stops handing out the handle first.
    window_.store(nullptr);
    Platform::DestroyWindow(window);
}

LRESULT ZentuServiceListener::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* service = reinterpret_cast<IZentuService*>(Platform::GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_CREATE:
        return 0;
    case IZentuService::AutoPivotMessage:
        if (service != nullptr) {
            service->RaiseAutoPivot(static_cast<std::int32_t>(wParam));
        }
        return 0;
    case IZentuService::UacPromptMessage:
        if (service != nullptr) {
            service->RaiseUacPrompt();
        }
        return 0;
    default:
        return Platform::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace Lumira
