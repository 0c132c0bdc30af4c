// One wait for the first of an in-process event and a named mutex, as a
// two-handle WaitForMultipleObjects does: the event is looked at first.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

class Event;
class NamedMutex;

// WAIT_OBJECT_0 when the event is set (an auto-reset one is then cleared);
// WAIT_OBJECT_0 + 1 when the mutex was taken, WAIT_ABANDONED + 1 when it was
// taken from a holder that died owning it (the caller owns it either way);
// WAIT_TIMEOUT after `timeoutMs` on the process clock. A null mutex waits on
// the event alone. A Set from another thread wakes the wait at once; another
// process's release is seen within a millisecond.
[[nodiscard]] DWORD WaitForEventOrMutex(Event& event, NamedMutex* mutex, DWORD timeoutMs);

} // namespace Platform
