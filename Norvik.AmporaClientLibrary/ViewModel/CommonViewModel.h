// The base of every library view model: its construction probes the
// in-process road, makes the object's accessor, starts an analytics session,
// writes a fresh "UniqueEventId" and registers the analytics record type; it
// notifies bindings of changed properties. Construction has no guard: a
// failure of the settings store reaches the creator.
//
// The process-wide state the library's view models, accessors and settings
// access share, held as static members of the common view model. Every member
// can be written by several threads (the UI thread, the settings access's and
// the validation's workers): the plain values are atomics, where the last
// writer wins; the connection, the command object and the texts are guarded.
#pragma once

#include "Norvik.Analytics/Session/AnalyticsSession.h"
#include "Norvik.Zodado.Client/krel/PowerControl.h"
#include "Platform/async/Task.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/winrt/BackgroundTasks.h"
#include "Platform/xaml/ObservableObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::KRELAccess {
class PowerAccesser;
} // namespace Norvik::AmporaClientLibrary::KRELAccess

namespace Norvik::AmporaClientLibrary::ViewModel {

class CommonViewModel : public Platform::Xaml::ObservableObject {
public:
    using PowerControl = Zodado::Client::SDKs::KrelSDK::Commands::PowerControl;
    using AnalyticsSession = Analytics::Session::AnalyticsSession;

    CommonViewModel();
    ~CommonViewModel() override;
    CommonViewModel(const CommonViewModel&) = delete;
    CommonViewModel& operator=(const CommonViewModel&) = delete;

    // Raises PropertyChanged with the name; nothing without a subscriber.
    void OnPropertyChanged(std::string_view propertyName) const { RaisePropertyChanged(propertyName); }

    // The object's settings accessor; derived view models give it their own.
    std::shared_ptr<KRELAccess::PowerAccesser> powerAccesser;
    std::int32_t retCode = 0;
    std::shared_ptr<AnalyticsSession> analyticsSession;
    Platform::ApplicationDataContainer appSettings;

    // The session of the most recently constructed view model.
    static std::shared_ptr<AnalyticsSession> IsAnalyticSession();
    static void IsAnalyticSession(std::shared_ptr<AnalyticsSession> session);

    // The trigger of the application-triggered background task, made once.
    static std::shared_ptr<const Platform::Background::ApplicationTrigger> BackgroundTastAppTrigger();

    // Runs the platform validation on a worker and completes with its status.
    static Platform::Task<std::int32_t> ValidateAmpora();

    // Exact, case-sensitive match of a registered task's name.
    static bool HasTaskName(const Platform::Background::BackgroundTaskRegistration& task, std::string_view name);
    // The first registered task so named.
    static std::optional<Platform::Background::BackgroundTaskRegistration> FindTask(std::string_view name);

    // Reset to 0 at the start of every settings request; nothing reads it.
    static inline std::atomic<std::int32_t> IsKrelApiFailure{0};
    // True: the in-process road is open and every request takes it.
    static inline std::atomic<bool> IsBraxisAccess{false};
    // The validation status; its values are those of the settings access.
    static inline std::atomic<std::int32_t> IsValidationFailure{0};
    // Goes from false to true only, by the platform validation.
    static inline std::atomic<bool> IsBatteryChargeSupported{false};
    static inline std::atomic<bool> IsAnalyticAvailable{false};

    // The road to the desktop component; none until the application stores one.
    static std::shared_ptr<Platform::AppServiceConnection> AppServiceConnection();
    static void AppServiceConnection(std::shared_ptr<Platform::AppServiceConnection> connection);
    // Replaces any earlier connection.
    static void SetAppServiceConnection(std::shared_ptr<Platform::AppServiceConnection> connection);

    // A new object per view model; the settings access keeps its own.
    static std::shared_ptr<PowerControl> braxisPowerInstance();
    static void braxisPowerInstance(std::shared_ptr<PowerControl> instance);

    static std::string BackgroundTaskProgress();
    static void BackgroundTaskProgress(std::string text);
    static std::string BackgroundTaskResult();
    static void BackgroundTaskResult(std::string text);

    // --- The package's background-task registrations (CommonViewModelRegistration.cpp) ---
    // Each register step looks its row up by name and adds only what is missing.
    // The start-up rows; failures reach the caller. Also removes tasks left
    // under the notifier's earlier names.
    static void BackgroundServiceRegistration();
    // The intelligent-charging monitor set; failures end the sequence quietly.
    static void RegisterICSTask();
    static void UnRegisterBackgroundICS();
    // The peak-shift notifier's power-state row (and its earlier name removed);
    // failures end the operation quietly.
    static void RegisterPeakShiftTask();
    static void UnRegisterBackgroundPeakShiftTask();
    // The session-connected row; failures reach the caller.
    static void RegisterSystemControlBackgroundTask();
    static void UnRegisterSystemControlBackgroundTask();
    // Subscribes OnProgress and OnCompleted once per registration, however
    // often a register operation finds it.
    static void AttachProgressAndCompletedHandlers(const Platform::Background::BackgroundTaskRegistration& task);
    // "Progress: N%" set on the window's UI thread, not waited for.
    static void OnProgress(const Platform::Background::BackgroundTaskRegistration& task, std::uint32_t progress);
    // "Process completed", on the reporting thread.
    static void OnCompleted(const Platform::Background::BackgroundTaskRegistration& task);

    // Asks the settings access whether the in-process road is open and answers
    // the shared flag; false, with the flag unchanged, when the probe fails.
    static bool CheckIfBraxisAvailable();

    // --- Checks (CommonViewModelChecks.cpp) ---
    // A local setting's text; "False" for an empty or missing key, "True" and
    // "False" for Boolean values.
    std::string GetSettings(std::string_view key) const;
    // Refreshes the device mode, then asks the feature byte and the board id;
    // supported when "SystemControl_Supported" reads true (any letter case)
    // and either answers yes. Registers the session-connected task when
    // supported, removes it otherwise; failures reach the caller.
    Platform::Task<bool> CheckIfSystemControlSupported();

    // Every member back to its initial value (test fixtures).
    static void ResetSharedStateForTest();
};

} // namespace Norvik::AmporaClientLibrary::ViewModel
