/*
 * Watches the windows of other processes and passes their events to the product. InstallAll sets
 * the hooks listed in HookRanges; Windows then calls WinEventProc through the message loop of the
 * installing thread, and WinEventProc translates the event number and calls OnSystemEvent.
 * UnhookAll ends the flow and makes a new InstallAll possible. A mutex guards the hook handles.
 */
#include "Vistrel/core/shell/WinEventHooks.h"

#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WinEventsHookArgs.h"
#include "Vistrel/core/product/App.h"

#include "Platform/desktop/Window.h"

namespace Lumira {

namespace {

struct HookRange {
    DWORD min;
    DWORD max;
};

// Entry i belongs to hooks_[i], so both arrays must keep the same length and order. The last range
// spans two adjacent events, so five hooks deliver six kinds.
constexpr std::array<HookRange, 5> HookRanges = {{
    {EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
    {EVENT_OBJECT_DESTROY, EVENT_OBJECT_DESTROY},
    {EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE},
    {EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE},
    {EVENT_SYSTEM_MOVESIZESTART, EVENT_SYSTEM_MOVESIZEEND},
}};

} // namespace

void WinEventHooks::InstallAll()
{
    std::lock_guard lock(mutex_);
    if (active_.load() != 0) {
        return;
    }
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i] == nullptr) {
            hooks_[i] = Platform::SetWinEventHook(HookRanges[i].min, HookRanges[i].max, nullptr, &WinEventProc, 0, 0,
                                                  WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
        }
    }
    // Set even when a hook was refused: a retry needs UnhookAll first, and InstalledCount tells
    // how many are really in place.
    active_.store(1);
}

void WinEventHooks::UnhookAll()
{
    std::lock_guard lock(mutex_);
    for (auto& hook : hooks_) {
        if (hook != nullptr) {
            Platform::UnhookWinEvent(hook);
            hook = nullptr;
        }
    }
    active_.store(0);
}

std::size_t WinEventHooks::InstalledCount() const
{
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (auto hook : hooks_) {
        count += hook != nullptr ? 1 : 0;
    }
    return count;
}

void WinEventProc(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject, LONG idChild, DWORD eventThread,
                  DWORD eventTime)
{
    IProduct* product = GetProduct();
    if (product == nullptr || hwnd == nullptr) {
        return;
    }
    std::uint32_t kind = 0;
    switch (event) {
    case EVENT_SYSTEM_FOREGROUND:
        kind = SystemEventId::ForegroundChanged;
        break;
    case EVENT_OBJECT_DESTROY:
        // Out-of-context events arrive late, so the window may be gone already; one that no longer
        // exists or is not visible is not reported.
        if (!Platform::IsWindow(hwnd) || !Platform::IsWindowVisible(hwnd)) {
            return;
        }
        kind = SystemEventId::VisibleWindowDestroyed;
        break;
    case EVENT_OBJECT_CREATE:
        kind = SystemEventId::ObjectCreated;
        break;
    case EVENT_OBJECT_LOCATIONCHANGE:
        kind = SystemEventId::LocationChanged;
        break;
    case EVENT_SYSTEM_MOVESIZESTART:
        kind = SystemEventId::MoveSizeStart;
        break;
    case EVENT_SYSTEM_MOVESIZEEND:
        kind = SystemEventId::MoveSizeEnd;
        break;
    default:
        return;
    }
    WinEventsHookArgs args;
    args.hook = hook;
    args.event = event;
    args.window = hwnd;
    args.objectId = idObject;
    args.childId = idChild;
    args.eventThread = eventThread;
    args.eventTime = eventTime;
    // args lives on this stack frame, so a receiver that needs it after the call must copy it.
    product->OnSystemEvent(kind, &args);
}

} // namespace Lumira
