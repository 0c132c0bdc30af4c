// The desktop's shared state: windows, classes, thread queues and hot keys.
// Lock order: the desktop's lock, then a queue's lock, then a sent message's
// lock. No lock is held while a window procedure runs.
#pragma once

#include "Platform/core/Clock.h"
#include "Platform/core/WinTypes.h"
#include "Platform/desktop/MessageFilter.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform::DesktopDetail {

class ThreadQueue;

// A message sent from one thread to a window of another.
struct SentMessage {
    enum class State { Queued, Running, Done, Failed, Withdrawn };

    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // WM_COPYDATA travels as a copy, so a sender that gave up never leaves the
    // receiver reading its freed memory.
    std::vector<std::uint8_t> copyBytes;
    COPYDATASTRUCT copy;
    std::weak_ptr<ThreadQueue> sender;

    std::mutex mutex;
    State state = State::Queued; // guarded by mutex
    LRESULT result = 0;          // guarded by mutex
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    std::uint64_t due = 0; // tick count
};

class ThreadQueue {
public:
    explicit ThreadQueue(DWORD threadId) : threadId(threadId) {}

    // Wakes the owner; call with `mutex` held.
    void NotifyLocked()
    {
        ++generation;
        changed.notify_all();
    }

    const DWORD threadId;
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t generation = 0;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    bool quitPosted = false;
    int quitCode = 0;
    bool closed = false; // the thread has ended
};

struct WindowRecord {
    HWND handle = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;
    HWND parent = nullptr; // WS_CHILD windows only
    HWND owner = nullptr;
    bool messageOnly = false;
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    bool visible = false;
    bool destroying = false;
    DWORD threadId = 0;
    std::shared_ptr<ThreadQueue> queue;
    std::set<UINT> allowedMessages; // let through from lower-integrity senders
    // Paint state (Painting.h): brought up to date by SyncPaintLocked.
    bool invalid = false;
    bool erase = false;
    RECT update;             // client pixels
    bool paintShown = false; // was shown when last synced
    SIZE paintSize;          // its client size when last synced
};

struct ClassRecord {
    WNDCLASSEX data;
    ATOM atom = 0;
};

struct HotKey {
    HWND hwnd = nullptr; // null: bound to the thread
    int id = 0;
    UINT modifiers = 0; // without MOD_NOREPEAT
    UINT virtualKey = 0;
    std::weak_ptr<ThreadQueue> queue;
};

struct DesktopState {
    std::mutex mutex;
    // Keyed by handle value, which grows with every window: creation order.
    std::map<std::uintptr_t, WindowRecord> windows;
    std::vector<ClassRecord> classes;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::vector<HotKey> hotKeys;
    std::uintptr_t nextHandle = 0x10010;
    ATOM nextAtom = 0xC000;
    HWND foreground = nullptr;
    bool foregroundRefused = false;

    WindowRecord* Find(HWND hwnd);
    ClassRecord* FindClass(std::string_view name);
    // `hwnd` and every window below it, parents before children.
    std::vector<HWND> SubtreeLocked(HWND hwnd);
    // Removes the record and what hangs on it (timers, hot keys, queued posts).
    void EraseLocked(HWND hwnd);
};

// Lives until the process ends, so no thread outlives it.
DesktopState& State();

// The calling thread's queue, made at the first call; it goes when the thread
// ends, taking the thread's windows with it.
std::shared_ptr<ThreadQueue> CurrentQueue();
// Null when that thread has no queue.
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId);

inline std::uintptr_t Key(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

// Runs the window's current procedure on the calling thread. `delivered` is
// false when the window is gone.
LRESULT InvokeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* delivered = nullptr);

// Brings the window's paint state up to date with its visibility and size: a
// window that was shown or resized since is invalid all over, with erasing.
// True when the window should be painted (invalid and shown, not minimised).
bool SyncPaintLocked(WindowRecord& window);
// The first window of `threadId` that should be painted, among `candidates`
// (all of the thread's when empty); null for none. Call with the desktop lock held.
HWND WindowToPaintLocked(DWORD threadId, const std::set<HWND>* candidates);
// Wakes the window's thread when the change made it due for painting.
void WakeIfPaintDueLocked(WindowRecord& window);

// Tells the window-change handlers; call with no desktop lock held.
void WindowChanged(HWND hwnd, WindowChange change);

// DefWindowProc's answer to WM_PAINT: the painting stand-in's handler, else validation.
void DefaultPaint(HWND hwnd);

// The sender integrity check; call with the desktop lock held.
bool PassesFilterLocked(const WindowRecord& window, UINT message);

// Runs a message another thread sent to this one and wakes its sender.
void RunSentMessage(const std::shared_ptr<SentMessage>& sent);

// Sends without logging (the desktop's own messages, e.g. WM_DESTROY to a child
// of another thread). False with the last error set when nothing answered.
bool SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                  std::optional<UINT> timeoutMs, bool checkFilter, LRESULT* result);

// Waits on `cv` until `changed()` holds or `clock` reaches the tick `deadline`.
// The deadline is absolute, so an advance of a manual clock that lands between
// the caller's reading and the wait is still seen.
void WaitUntilTick(Clock& clock, std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   std::uint64_t deadline, const std::function<bool()>& changed);

// What a BOOL call answers: TRUE for ERROR_SUCCESS, else FALSE with `error` as
// the thread's last error.
BOOL Outcome(DWORD error);

} // namespace Platform::DesktopDetail
