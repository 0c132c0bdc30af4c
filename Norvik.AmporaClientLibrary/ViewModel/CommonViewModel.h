// The process-wide state the library's view models, accessors and settings
// access share, held as static members of the common view model. Every member
// can be written by several threads (the UI thread, the settings access's and
// the validation's workers): the plain values are atomics, where the last
// writer wins; the connection, the command object and the texts are guarded.
#pragma once

#include "Norvik.Zodado.Client/krel/PowerControl.h"
#include "Platform/winrt/AppServiceConnection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Norvik::AmporaClientLibrary::ViewModel {

class CommonViewModel {
public:
    using PowerControl = Zodado::Client::SDKs::KrelSDK::Commands::PowerControl;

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

    // Asks the settings access whether the in-process road is open and answers
    // the shared flag.
    static bool CheckIfBraxisAvailable();

    // Every member back to its initial value (test fixtures).
    static void ResetSharedStateForTest();
};

} // namespace Norvik::AmporaClientLibrary::ViewModel
