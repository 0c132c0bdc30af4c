// The application's own channel to the firmware's power-control settings.
// A request names a setting and a kind ("getKrel", "setKrel", "executeKrel")
// and is served on one of two roads, chosen anew for each request:
//   - in process (AppState::IsBraxisAccess): the KREL commands, on the
//     caller's thread (SendMessageBraxis, AppServiceAccessDispatch.cpp);
//   - otherwise over the desktop component's app-service connection
//     (AppState::AppServiceConnection); without one, the empty text at once.
// It also probes the road, starts the desktop component, tells when its
// connection is overdue, validates the platform (AppServiceAccessValidation.cpp), and
// offers direct firmware operations (AppServiceAccessFirmware.cpp).
//
// Replies set the application's validation status (AppState): "0x80000006"
// or "0x80001005" in the response 8, else "0x80000004" 9, a true managed
// flag ("qev", else "zuz") 6, written last. The status is never cleared here.
//
// Error contract: a request's task fails (never a synchronous throw) when the
// reply lacks "response" or the managed flag or carries them in another form
// (an unanswered request among them), when the message lacks what its kind
// needs, when a "setvalue" does not parse, or when a KREL command raises a
// service failure. Firmware refusals are no errors: they give the empty text.
// The probe and the desktop launch never fail: their errors are logged.
#pragma once

#include "Norvik.AmporaClient/KRELAccess/RequestReply.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/IAppServiceAccessHelper.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/LastBatteryTest.h"
#include "Norvik.Zodado.Client/krel/Diagnostics.h"
#include "Norvik.Zodado.Client/krel/Platform.h"
#include "Norvik.Zodado.Client/krel/PowerControl.h"
#include "Platform/async/Task.h"
#include "Platform/core/Clock.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/winrt/ValueSet.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient::KRELAccess {

using AmporaClientLibrary::KRELAccess::AppServiceAccessHelper;
using AmporaClientLibrary::KRELAccess::IAppServiceAccessHelper;

// How long the application waits for the desktop component to connect back
// after it was started: it connects within a second or two when it runs at all.
inline constexpr Platform::Milliseconds kDesktopConnectionTimeout = std::chrono::seconds(30);

class AppServiceAccess {
public:
    using PowerControl = Zodado::Client::SDKs::KrelSDK::Commands::PowerControl;
    using KrelPlatform = Zodado::Client::SDKs::KrelSDK::Commands::Platform;
    using Diagnostics = Zodado::Client::SDKs::KrelSDK::Commands::Diagnostics;
    using BatteryResultsRecord = Zodado::Client::SDKs::KrelSDK::Helper::NorvikBatteryResults;
    using BatteryPropertiesRecord = Zodado::Client::SDKs::KrelSDK::Helper::NorvikBatteryProperties;
    using BatteryVariablesRecord = Zodado::Client::SDKs::KrelSDK::Helper::NorvikBatteryVariables;

    // Made on first use with its three command objects, kept for the process.
    static AppServiceAccess& Instance();
    const PowerControl& Power() const { return power_; }
    const KrelPlatform& PlatformCommands() const { return platform_; }
    const Diagnostics& DiagnosticsCommands() const { return diagnostics_; }

    // The desktop component was started; the application object clears it
    // when the app-service task is cancelled.
    std::atomic<bool> DesktopLaunched{false};

    // AppState::IsBraxisAccess = whether the service takes this process's
    // calls. A probe that fails with an error gives false and is logged.
    void IsBraxisAvailable();

    Platform::Task<RequestReply> SendRequest(Platform::ValueSet message);
    // The response text of a get, set or execute; the flags are dropped.
    Platform::Task<std::string> ServiceGetKrel(std::string name);
    Platform::Task<std::string> ServiceSetKrel(std::string name, std::string value);
    Platform::Task<std::string> ServiceExecuteKrel(std::string name);

    // Starts the desktop component once; a failed start is logged and tried
    // again by the next call.
    Platform::Task<void> LaunchDesktopApp();
    // Asked kDesktopConnectionTimeout after the launch: true, with the
    // validation status 1 and the wait logged, when no connection has come.
    bool DesktopConnectionMissing();

    // --- In-process dispatch (AppServiceAccessDispatch.cpp) ---
    // Serves one settings request message (nullptr: none) with the KREL
    // commands. Writes "SystemControl_Supported", "ICS_Supported" and
    // "IHS_Supported" ("true"/"false"). Without the capability: empty,
    // IsCapabilityMissing, status 1. Throws std::invalid_argument for a
    // message without "request", "value" (get, set, execute) or "setvalue"
    // (a set row), or a "setvalue" that does not parse.
    RequestReply SendMessageBraxis(const Platform::ValueSet* message);
    // Writes into the local settings; no key writes nothing.
    void SetSettings(const std::optional<std::string>& key, Platform::ApplicationDataValue value);
    // Bytes 86-89 of the battery-information reply as ASCII; false without
    // the in-process road, for a refusal, a short reply or any error.
    bool GetChemistry(std::int32_t batteryIndex, std::string& chemistry);

    // --- Direct firmware operations (AppServiceAccessFirmware.cpp); false on any error ---
    bool GetBatteryChargeControl(std::string& value);
    bool SetBatteryChargeControl(std::string_view value);
    // The four bytes little-endian; false for a refusal or fewer than four bytes.
    bool GetBatteryChargeControlOverride(std::uint64_t& word);
    // Sends the low 32 bits.
    bool SetBatteryChargeControlOverride(std::uint64_t word);
    // Whether the model name holds "Q4J"; the name is kept. Never throws.
    bool GetModelNameOfDevice(IAppServiceAccessHelper& source);
    std::string ModelName() const;
    bool ModelFlag() const;
    // Runs the battery test of the first battery on a worker; keeps its
    // records when it answers true. Errors fail the task.
    Platform::Task<bool> GetBatteryTest();
    BatteryResultsRecord BatteryResults() const;
    BatteryPropertiesRecord BatteryProperties() const;
    BatteryVariablesRecord BatteryVariables() const;

    // --- Validation (AppServiceAccessValidation.cpp) ---
    // The error code text ("" when every check passed); none when nothing was
    // gathered or the desktop component's code was no text. Leaves the verdict
    // in AppState::IsValidationFailure; a validation that fails with an error
    // on either road, or goes unanswered, is status 1 and is logged.
    Platform::Task<std::optional<std::string>> ValidateAmpora();
    // The in-process checks (the client library's); error is left as it is on success.
    void ValidateAmporaBraxis(std::string& error, std::string& peakShift);

    // Instance members back to their start values (test fixtures; also a process reset).
    void ResetForTest();

private:
    AppServiceAccess() = default;
    friend struct AppServiceAccessSingleton;

    PowerControl power_;
    KrelPlatform platform_;
    Diagnostics diagnostics_;

    mutable std::mutex mutex_;
    std::string modelName_;
    bool modelFlag_ = false;
    AmporaClientLibrary::KRELAccess::LastBatteryTest lastBatteryTest_;
};

} // namespace Norvik::AmporaClient::KRELAccess
