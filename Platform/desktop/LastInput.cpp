/*
 * Remembers one tick count under a mutex: NoteUserInput overwrites it with the clock's current
 * value, GetLastInputInfo reports it, and a reset empties it.
 */
#include "Platform/desktop/LastInput.h"

#include "Platform/core/Clock.h"
#include "Platform/core/ProcessReset.h"

#include <mutex>
#include <optional>

namespace Platform {

namespace {

struct LastInput {
    std::mutex mutex;
    std::optional<DWORD> tick;
};

LastInput& State()
{
    static LastInput state;
    static const bool registered = (RegisterProcessReset([] { ResetLastInputForTest(); }), true);
    (void)registered;
    return state;
}

} // namespace

BOOL GetLastInputInfo(LASTINPUTINFO* info)
{
    if (info == nullptr || info->cbSize != sizeof(LASTINPUTINFO)) {
        return FALSE;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The first query stores its own time, so later ones agree: asked at tick 5000 and again at
    // 9000 with no input between, both give 5000.
    if (!state.tick) {
        state.tick = GetClock().TickCount32();
    }
    info->dwTime = *state.tick;
    return TRUE;
}

void NoteUserInput()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.tick = GetClock().TickCount32();
}

void ResetLastInputForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.tick.reset();
}

} // namespace Platform
