/*
 * Keeps the desktop connection, the analytics session and the completion event in one object built
 * on first use, beside the header's plain atomics. One mutex guards both pointers. Storing a
 * connection raises nothing by itself; RaiseBackgroundCompleted is a separate call.
 */
#include "Norvik.AmporaClient/AppState.h"

#include "Platform/core/ProcessReset.h"

#include <mutex>

namespace Norvik::AmporaClient {

namespace {

struct SharedConnection {
    std::mutex mutex;
    std::shared_ptr<Platform::AppServiceConnection> connection;
    std::shared_ptr<Analytics::Session::AnalyticsSession> session;
    Platform::EventSource<> backgroundCompleted;
};

SharedConnection& Shared()
{
    // Built on the first call, so code running during static initialization elsewhere can already
    // use it.
    static SharedConnection shared;
    return shared;
}

// The flag exists for its initializer, which registers the reset during static initialization.
const bool g_appStateReset = (Platform::RegisterProcessReset([] { AppState::ResetForTest(); }), true);

} // namespace

std::shared_ptr<Platform::AppServiceConnection> AppState::AppServiceConnection()
{
    std::lock_guard lock(Shared().mutex);
    // The caller gets its own reference, so the connection outlives a replacement made by another
    // thread.
    return Shared().connection;
}

void AppState::AppServiceConnection(std::shared_ptr<Platform::AppServiceConnection> connection)
{
    std::lock_guard lock(Shared().mutex);
    Shared().connection = std::move(connection);
}

std::shared_ptr<Analytics::Session::AnalyticsSession> AppState::IsAnalyticSession()
{
    std::lock_guard lock(Shared().mutex);
    return Shared().session;
}

void AppState::IsAnalyticSession(std::shared_ptr<Analytics::Session::AnalyticsSession> session)
{
    std::lock_guard lock(Shared().mutex);
    Shared().session = std::move(session);
}

Platform::EventToken AppState::AddBackgroundCompleted(std::function<void()> handler)
{
    return Shared().backgroundCompleted.Add(std::move(handler));
}

void AppState::RaiseBackgroundCompleted()
{
    if (Shared().backgroundCompleted.HasHandlers()) {
        Shared().backgroundCompleted.Raise();
    }
}

void AppState::ResetForTest()
{
    (void)g_appStateReset;
    IsBraxisAccess = false;
    IsValidationFailure = 0;
    IsAnalyticAvailable = false;
    MinimumBatteryThreshold = 10;
    ClassForContrast::IsContrast = false;
    // Declared outside the locked block, so the last references go after the mutex is released; a
    // destructor that called back into AppState would otherwise deadlock.
    std::shared_ptr<Platform::AppServiceConnection> dropped;
    std::shared_ptr<Analytics::Session::AnalyticsSession> droppedSession;
    {
        std::lock_guard lock(Shared().mutex);
        dropped = std::move(Shared().connection);
        droppedSession = std::move(Shared().session);
    }
    Shared().backgroundCompleted.Clear();
}

} // namespace Norvik::AmporaClient
