/*
 * Waits for an event or a mutex by polling both in turn, sleeping on the event for a millisecond
 * between rounds.
 */
#include "Platform/shm/EventOrMutexWait.h"

#include "Platform/async/Event.h"
#include "Platform/core/Clock.h"
#include "Platform/shm/NamedMutex.h"

#include <limits>

namespace Platform {

DWORD WaitForEventOrMutex(Event& event, NamedMutex* mutex, DWORD timeoutMs)
{
    if (mutex == nullptr) {
        return event.Wait(timeoutMs);
    }
    Clock& clock = GetClock();
    // INFINITE maps to the largest tick value, which the clock does not reach.
    const std::uint64_t deadline = timeoutMs == INFINITE ? std::numeric_limits<std::uint64_t>::max()
                                                         : clock.TickCount64() + timeoutMs;
    for (;;) {
        if (event.Wait(0) == WAIT_OBJECT_0) {
            return WAIT_OBJECT_0;
        }
        const DWORD taken = mutex->Wait(0);
        if (taken != WAIT_TIMEOUT) {
            // Shifts the result to the second handle: WAIT_OBJECT_0 becomes WAIT_OBJECT_0 + 1, and
            // WAIT_ABANDONED moves likewise.
            return taken + 1;
        }
        if (clock.TickCount64() >= deadline) {
            return WAIT_TIMEOUT;
        }
        // Sleeping on the event itself keeps a Set from this process instant.
        if (event.Wait(1) == WAIT_OBJECT_0) {
            return WAIT_OBJECT_0;
        }
    }
}

} // namespace Platform
