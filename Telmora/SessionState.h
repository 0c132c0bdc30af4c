// The process's one analytics session, shared by every static method of the
// helper class. Each method holds the session's lock for its whole run, so
// calls never overlap (a start changes the state in many steps).
#pragma once

#include "Platform/core/Clock.h"
#include "Platform/rpc/Sorvith.h"
#include "Platform/winrt/ComPtr.h"

#include <mutex>
#include <string>

namespace Telmora {

struct SessionState {
    std::string AppName; // a session exists when it is not empty
    std::string AppVersion;
    std::string UserId;
    std::string SessionId;
    Platform::SystemTime StartTime{};

    Platform::WinRT::ComPtr<Platform::Sorvith::IRpcClient> SysInfoClient;
    bool SysInfoOpen = false;
    Platform::WinRT::ComPtr<Platform::Sorvith::IRpcClient> AnalyticsClient;
    bool AnalyticsOpen = false;

    // On: the client route ("Selvo"); off: the service route ("AnalyticsService").
    bool EventRouteOn = false;
    bool ConsentRouteOn = false;

    bool HasSession() const { return !AppName.empty(); }
};

class LockedSession {
public:
    LockedSession();
    SessionState& operator*() { return state_; }
    SessionState* operator->() { return &state_; }

private:
    std::unique_lock<std::mutex> lock_;
    SessionState& state_;
};

// Back to no session, dropping the clients without closing their connections.
void ResetSessionForTest();

} // namespace Telmora
