/*
 * Keeps lists of the windows that asked for session notices and for power setting notices. It
 * sends nothing itself: the registering calls fill the lists and the two getters hand out copies.
 * All of them share one state behind one mutex, and a process reset empties both lists.
 */
#include "Platform/desktop/SessionNotifications.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/LastError.h"
#include "Platform/desktop/Window.h"

#include <algorithm>
#include <mutex>

namespace Platform {

namespace {

struct NoticeState {
    std::mutex mutex;
    std::vector<HWND> sessionWindows;
    std::vector<PowerSettingRegistration> power;
    std::uintptr_t next = 0x7A00;
};

NoticeState& State()
{
    static NoticeState state;
    // Runs once, on first use; before that there is nothing to clear.
    static const bool registered = (RegisterProcessReset([] { ResetSessionNotificationsForTest(); }), true);
    (void)registered;
    return state;
}

} // namespace

BOOL WTSRegisterSessionNotification(HWND hwnd, DWORD)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // A window is listed once however often it registers, so a single unregister removes it.
    if (std::find(state.sessionWindows.begin(), state.sessionWindows.end(), hwnd) == state.sessionWindows.end()) {
        state.sessionWindows.push_back(hwnd);
    }
    return TRUE;
}

// Does not ask whether the window still exists, so one already destroyed can be taken off. FALSE
// means it was not listed.
BOOL WTSUnRegisterSessionNotification(HWND hwnd)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto before = state.sessionWindows.size();
    std::erase(state.sessionWindows, hwnd);
    return state.sessionWindows.size() != before ? TRUE : FALSE;
}

HPOWERNOTIFY RegisterPowerSettingNotification(HWND hwnd, const GUID& setting, DWORD)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Repeats are kept here: the same window and setting registered twice give two entries and two
    // handles.
    state.power.push_back(PowerSettingRegistration{hwnd, setting});
    return reinterpret_cast<HPOWERNOTIFY>(state.next++);
}

std::vector<HWND> SessionNotificationWindows()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // A copy, so the caller can go through it without the lock while windows come and go.
    return state.sessionWindows;
}

std::vector<PowerSettingRegistration> PowerSettingRegistrations()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.power;
}

// The handle counter is kept, so handles given after a reset differ from earlier ones.
void ResetSessionNotificationsForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sessionWindows.clear();
    state.power.clear();
}

} // namespace Platform
