// The application object's process-wide state that the settings access, the
// validation and the background activation read and write (the application
// object owns these members). They are the application's own, apart from the
// client library's CommonViewModel statics of the same names.
//
// Every member may be written by several threads (the UI thread, the
// requests' and the validation's workers, the activation's thread): the plain
// values are atomics, where the last writer wins; the connection is guarded.
#pragma once

#include "Norvik.Analytics/Session/AnalyticsSession.h"
#include "Platform/core/EventSource.h"
#include "Platform/winrt/AppServiceConnection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Norvik::AmporaClient {

class AppState {
public:
    // True: this process reaches the system service itself, and every request
    // goes in process.
    static inline std::atomic<bool> IsBraxisAccess{false};
    // The validation status: 0 validated, 1 no access to the service layer,
    // 2 not the maker's computer, 4 power control not enabled, 5 power control
    // not supported, 6 administrator-managed, 8 and 9 error texts in replies or
    // an unreadable peak-shift schedule, 11 the validation raised an error.
    static inline std::atomic<std::int32_t> IsValidationFailure{0};
    // True once the analytics registration succeeded (the home page's consent
    // offer and Settings entry need it).
    static inline std::atomic<bool> IsAnalyticAvailable{false};
    // The threshold accessor's floor; raised by it for each refusal.
    static inline std::atomic<std::int32_t> MinimumBatteryThreshold{10};

    // The application's analytics session, started by the application object.
    static std::shared_ptr<Analytics::Session::AnalyticsSession> IsAnalyticSession();
    static void IsAnalyticSession(std::shared_ptr<Analytics::Session::AnalyticsSession> session);

    // The desktop component's connection; none until it connects back.
    static std::shared_ptr<Platform::AppServiceConnection> AppServiceConnection();
    static void AppServiceConnection(std::shared_ptr<Platform::AppServiceConnection> connection);

    // Raised (sender-less) when the desktop component's connection arrived.
    [[nodiscard]] static Platform::EventToken AddBackgroundCompleted(std::function<void()> handler);
    static void RaiseBackgroundCompleted();

    // Every member back to its start value (test fixtures; also a process reset).
    static void ResetForTest();
};

// The shared high-contrast flag, kept by the application object on a normal launch.
class ClassForContrast {
public:
    static inline std::atomic<bool> IsContrast{false};
};

} // namespace Norvik::AmporaClient
