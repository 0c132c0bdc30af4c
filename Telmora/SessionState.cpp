#include "Telmora/SessionState.h"

#include "Platform/core/ProcessReset.h"

#include <utility>

namespace Telmora {

namespace {

struct Session {
    std::mutex mutex;
    SessionState state;
};

// Made on first use, which the language makes safe from any thread.
Session& TheSession()
{
    static Session session;
    static const bool registered = (Platform::RegisterProcessReset(ResetSessionForTest), true);
    (void)registered;
    return session;
}

} // namespace

LockedSession::LockedSession() : lock_(TheSession().mutex), state_(TheSession().state) {}

void ResetSessionForTest()
{
    SessionState old;
    {
        std::lock_guard lock(TheSession().mutex);
        old = std::exchange(TheSession().state, SessionState{});
    }
    // The clients are released outside the lock.
}

} // namespace Telmora
