// Win32-style events: manual reset (stays set until Reset) or auto reset (one
// successful wait clears it). Timed waits go through the process clock.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <span>

namespace Platform {

inline constexpr std::size_t MAXIMUM_WAIT_OBJECTS = 64;

class Event {
public:
    explicit Event(bool manualReset, bool initialState = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();

    // WAIT_OBJECT_0 once set, WAIT_TIMEOUT after `timeoutMs` (INFINITE waits for ever).
    DWORD Wait(DWORD timeoutMs = INFINITE);

private:
    friend DWORD WaitForMultiple(std::span<Event* const>, bool, DWORD);

    const bool manualReset_;
    bool signaled_;
};

// waitAll: WAIT_OBJECT_0 once every event is set at the same moment (all auto
// reset ones are then cleared together). Otherwise WAIT_OBJECT_0 + the lowest
// index of a set event. WAIT_TIMEOUT after `timeoutMs`; WAIT_FAILED with
// ERROR_INVALID_PARAMETER for no events, more than MAXIMUM_WAIT_OBJECTS, a null
// or a repeated event.
DWORD WaitForMultiple(std::span<Event* const> events, bool waitAll, DWORD timeoutMs);

} // namespace Platform
