/*
 * Keeps the notification area as two lists behind one mutex: the icons present now and a bounded
 * history of balloons. Shell_NotifyIconW changes them, finding an icon by its window and id
 * together, and the readers return copies made under the lock, so callers can walk them without
 * it. Deleting an icon leaves its balloons in the history; a reset clears both lists.
 */
#include "Platform/desktop/NotifyIcons.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Clock.h"
#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/Window.h"

#include <algorithm>
#include <mutex>

namespace Platform {

namespace {

struct IconState {
    std::mutex mutex;
    std::vector<NotifyIcon> icons;
    std::vector<Balloon> balloons;
};

IconState& State()
{
    static IconState state;
    static const bool registered = (RegisterProcessReset([] { ResetNotifyIconsForTest(); }), true);
    (void)registered;
    return state;
}

// Cuts while the text is still UTF-16, because the limits count UTF-16 units; the UTF-8 result may
// be longer in bytes.
std::string Bounded(const std::u16string& text, std::size_t units)
{
    return Utf16ToUtf8(TruncateUtf16(text, units));
}

} // namespace

BOOL Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW& data)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The iterator is valid only while the lock is held and until the list changes, so each case
    // uses it before or instead of changing the list.
    auto found = std::find_if(state.icons.begin(), state.icons.end(),
                              [&](const NotifyIcon& icon) { return icon.hwnd == data.hWnd && icon.id == data.uID; });
    switch (message) {
    case NIM_ADD:
        if (!IsWindow(data.hWnd) || found != state.icons.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Fields whose flag is not set are not read: the message stays 0 and the tip empty.
        state.icons.push_back(NotifyIcon{data.hWnd, data.uID, (data.uFlags & NIF_MESSAGE) ? data.uCallbackMessage : 0,
                                         (data.uFlags & NIF_TIP) ? Bounded(data.szTip, 127) : std::string()});
        return TRUE;
    case NIM_MODIFY:
        if (found == state.icons.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (data.uFlags & NIF_TIP) {
            found->tip = Bounded(data.szTip, 127);
        }
        if (data.uFlags & NIF_INFO) {
            // Each NIF_INFO adds a new entry, even for the same icon, stamped with the clock's
            // current tick.
            state.balloons.push_back(Balloon{data.hWnd, data.uID, Bounded(data.szInfoTitle, 63),
                                             Bounded(data.szInfo, 255), data.uTimeout, data.dwInfoFlags,
                                             GetClock().TickCount64()});
            // Drops from the front, so the oldest go first: a 65th balloon pushes out the first.
            if (state.balloons.size() > MaxRecordedBalloons) {
                state.balloons.erase(state.balloons.begin(),
                                     state.balloons.end() - static_cast<std::ptrdiff_t>(MaxRecordedBalloons));
            }
        }
        return TRUE;
    case NIM_DELETE:
        if (found == state.icons.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        state.icons.erase(found);
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

std::vector<NotifyIcon> NotifyIcons()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.icons;
}

std::vector<Balloon> Balloons()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.balloons;
}

void ResetNotifyIconsForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.icons.clear();
    state.balloons.clear();
}

} // namespace Platform
