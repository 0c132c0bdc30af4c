// The window through which the display service notifies the service plug-in:
// a message-only window of "Zentu_SERVICE_LISTENER_WINDOW_CLASS" on a thread
// of its own. The service posts IZentuService::AutoPivotMessage (the angle in
// wParam) and IZentuService::UacPromptMessage to it once told the window.
#pragma once

#include "Platform/core/WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Lumira {

class IZentuService;

class ZentuServiceListener {
public:
    static constexpr const char* WindowClass = "Zentu_SERVICE_LISTENER_WINDOW_CLASS";

    // `ready` runs on the listener thread once the window exists.
    ZentuServiceListener(IZentuService* service, std::function<void()> ready);
    ~ZentuServiceListener();
    ZentuServiceListener(const ZentuServiceListener&) = delete;
    ZentuServiceListener& operator=(const ZentuServiceListener&) = delete;

    // Starts the thread once; a second call while it runs does nothing.
    void Start();
    // Ends the window's message loop and waits for the thread.
    void Stop();

    // Null until the thread has made the window, and after it ended.
    HWND Window() const { return window_.load(); }

private:
    void Run();
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    IZentuService* service_;
    std::function<void()> ready_;
    std::mutex mutex_;
    bool stopping_ = false; // guarded by mutex_
    std::thread thread_;
    std::atomic<HWND> window_{nullptr};
};

} // namespace Lumira
