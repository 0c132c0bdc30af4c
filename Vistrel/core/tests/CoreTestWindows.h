// Windows for the core's tests: a plain window that records the messages its
// own procedure gets, a pump for the calling thread's queue, and a window that
// lives on a thread of its own with a message loop.
#pragma once

#include "Platform/core/LastError.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace Lumira::Testing {

inline std::mutex g_ownMessagesMutex;
inline std::vector<UINT> g_ownMessages;

inline std::vector<UINT> OwnProcedureMessages()
{
    std::lock_guard lock(g_ownMessagesMutex);
    return g_ownMessages;
}

// The window's own procedure: records every message it is handed.
inline LRESULT RecordingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard lock(g_ownMessagesMutex);
        g_ownMessages.push_back(message);
    }
    return Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

inline constexpr const char* TestWindowClass = "CoreTestWindow";

// A message-only window of the calling thread.
inline HWND MakeTestWindow()
{
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = TestWindowClass;
    windowClass.lpfnWndProc = &RecordingWindowProc;
    if (Platform::RegisterClassEx(windowClass) == 0) {
        EXPECT_EQ(Platform::GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    }
    HWND window = Platform::CreateWindowEx(0, TestWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                           nullptr);
    EXPECT_NE(window, nullptr);
    return window;
}

// Handles what waits in the calling thread's queue; the number handled.
inline int PumpMessages()
{
    int handled = 0;
    MSG msg;
    while (Platform::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        Platform::DispatchMessage(&msg);
        ++handled;
    }
    return handled;
}

// A window made on a thread of its own, which runs the message loop until the
// object is destroyed.
class WindowOnThread {
public:
    WindowOnThread()
    {
        std::promise<std::pair<HWND, DWORD>> made;
        auto ready = made.get_future();
        thread_ = std::thread([&made] {
            HWND window = MakeTestWindow();
            made.set_value({window, Platform::GetCurrentThreadId()});
            MSG msg;
            while (Platform::GetMessage(&msg, nullptr, 0, 0) > 0) {
                Platform::DispatchMessage(&msg);
            }
        });
        std::tie(window_, threadId_) = ready.get();
    }
    ~WindowOnThread()
    {
        EXPECT_TRUE(Platform::PostThreadMessage(threadId_, WM_QUIT, 0, 0));
        thread_.join();
    }
    WindowOnThread(const WindowOnThread&) = delete;
    WindowOnThread& operator=(const WindowOnThread&) = delete;

    HWND Window() const { return window_; }
    DWORD ThreadId() const { return threadId_; }

private:
    std::thread thread_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
};

} // namespace Lumira::Testing
