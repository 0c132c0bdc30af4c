#include "Vistrel/ui/PageHooks.h"

#include "Platform/core/ProcessReset.h"

#include <mutex>
#include <set>

namespace Lumira {

namespace {

constexpr WPARAM F5Key = 116;
constexpr WPARAM ControlKey = 17;

struct Hooked {
    std::mutex mutex;
    std::set<HWND> dialogs;
};

Hooked& State()
{
    static Hooked state;
    static const bool registered = (Platform::RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.dialogs.clear();
    }), true);
    (void)registered;
    return state;
}

} // namespace

int FilterPageKey(const MSG& message)
{
    const bool key = message.message == WM_KEYDOWN || message.message == WM_KEYUP;
    if (key && (message.wParam == F5Key || message.wParam == ControlKey)) {
        return 0;
    }
    return -1;
}

void HookPageWindow(HWND dialog)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.dialogs.insert(dialog);
}

void UnhookPageWindow(HWND dialog)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.dialogs.erase(dialog);
}

bool IsPageWindowHooked(HWND dialog)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.dialogs.count(dialog) != 0;
}

} // namespace Lumira
