// Shared pieces of the desktop tests: a fixture, a window procedure that records
// what it receives, and a thread that owns a window and runs its message loop.
#pragma once

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace DesktopTests {

struct Received {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD threadId = 0;
    std::string tag;
};

inline std::mutex g_receivedMutex;
inline std::vector<Received> g_received;

inline void Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::string tag = {})
{
    std::lock_guard lock(g_receivedMutex);
    g_received.push_back({hwnd, message, wParam, lParam, Platform::GetCurrentThreadId(), std::move(tag)});
}

inline void ClearReceived()
{
    std::lock_guard lock(g_receivedMutex);
    g_received.clear();
}

// Each test starts with nothing received.
class DesktopTest : public Platform::Testing::PlatformTest {
protected:
    DesktopTest() { ClearReceived(); }
    ~DesktopTest() override { ClearReceived(); }
};

inline std::vector<Received> ReceivedMessages()
{
    std::lock_guard lock(g_receivedMutex);
    return g_received;
}

// Messages `hwnd` received, in order; `only` keeps just those numbers.
inline std::vector<UINT> MessagesOf(HWND hwnd, const std::vector<UINT>& only = {})
{
    std::vector<UINT> result;
    for (const Received& r : ReceivedMessages()) {
        if (r.hwnd == hwnd && (only.empty() || std::find(only.begin(), only.end(), r.message) != only.end())) {
            result.push_back(r.message);
        }
    }
    return result;
}

inline std::vector<Received> ReceivedOf(UINT message)
{
    std::vector<Received> result;
    for (const Received& r : ReceivedMessages()) {
        if (r.message == message) {
            result.push_back(r);
        }
    }
    return result;
}

// Records every message; WM_NCCREATE keeps the creation parameter as user data;
// private messages (WM_USER up to the registered range) answer wParam + 1.
inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Record(hwnd, message, wParam, lParam);
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        Platform::SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (message >= WM_USER && message < 0xC000) {
        return static_cast<LRESULT>(wParam + 1);
    }
    return Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

inline ATOM RegisterClassWith(const std::string& name, WNDPROC proc = RecordingProc)
{
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = name;
    windowClass.lpfnWndProc = proc;
    return Platform::RegisterClassEx(windowClass);
}

inline HWND CreateTestWindow(const std::string& className, HWND parent = nullptr, DWORD style = 0,
                             const std::string& title = {}, void* param = nullptr)
{
    return Platform::CreateWindowEx(0, className, title, style, 0, 0, 100, 100, parent, nullptr, nullptr, param);
}

// Runs the standard message loop until WM_QUIT; returns the quit message.
inline MSG RunMessageLoop()
{
    MSG msg;
    while (Platform::GetMessage(&msg, nullptr, 0, 0) > 0) {
        Platform::TranslateMessage(&msg);
        Platform::DispatchMessage(&msg);
    }
    return msg;
}

// A thread that creates a message-only window of `className` and runs its
// message loop until it is told to quit; joined on destruction.
class LoopThread {
public:
    explicit LoopThread(const std::string& className)
    {
        std::promise<std::pair<HWND, DWORD>> ready;
        auto started = ready.get_future();
        thread_ = std::thread([ready = std::move(ready), className]() mutable {
            HWND hwnd = CreateTestWindow(className, HWND_MESSAGE);
            ready.set_value({hwnd, Platform::GetCurrentThreadId()});
            RunMessageLoop();
            if (Platform::IsWindow(hwnd)) {
                Platform::DestroyWindow(hwnd);
            }
        });
        std::tie(hwnd_, threadId_) = started.get();
    }
    ~LoopThread() { Join(); }
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;

    HWND Window() const { return hwnd_; }
    DWORD ThreadId() const { return threadId_; }

    void Join()
    {
        if (thread_.joinable()) {
            ASSERT_TRUE(Platform::PostThreadMessage(threadId_, WM_QUIT, 0, 0));
            thread_.join();
        }
    }

private:
    std::thread thread_;
    HWND hwnd_ = nullptr;
    DWORD threadId_ = 0;
};

} // namespace DesktopTests
