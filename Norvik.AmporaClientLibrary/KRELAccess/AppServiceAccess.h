// The library's one channel to the firmware's power-control settings. A
// request names a setting and a kind ("getKrel", "setKrel", "executeKrel")
// and gets the reply as text, on one of two roads:
//   - in process (CommonViewModel::IsBraxisAccess): the KREL commands answer
//     at once, on the caller's thread (SendMessageBraxis);
//   - otherwise over the stored app-service connection to the desktop
//     component; without one, every request gives the empty text at once.
// Replies set the shared validation status: error texts 8 or 9, the managed
// flag 6; the status is sticky, a request never clears it.
//
// Error contract: requests fail their task (never throw synchronously) when
// the reply lacks "response" or the managed flag, when a "setvalue" does not
// parse, or when a KREL command raises a service failure. Firmware refusals
// are no errors: they give the empty text.
#pragma once

#include "Norvik.AmporaClientLibrary/KRELAccess/IAppServiceAccessHelper.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/LastBatteryTest.h"
#include "Norvik.Zodado.Client/krel/Diagnostics.h"
#include "Norvik.Zodado.Client/krel/Platform.h"
#include "Norvik.Zodado.Client/krel/PowerControl.h"
#include "Platform/async/Task.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/winrt/ValueSet.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::KRELAccess {

struct AppServiceAccessSingleton;

class AppServiceAccess {
public:
    using PowerControl = Zodado::Client::SDKs::KrelSDK::Commands::PowerControl;
    using KrelPlatform = Zodado::Client::SDKs::KrelSDK::Commands::Platform;
    using Diagnostics = Zodado::Client::SDKs::KrelSDK::Commands::Diagnostics;
    using BatteryResultsRecord = Zodado::Client::SDKs::KrelSDK::Helper::NorvikBatteryResults;
    using BatteryPropertiesRecord = Zodado::Client::SDKs::KrelSDK::Helper::NorvikBatteryProperties;
    using BatteryVariablesRecord = Zodado::Client::SDKs::KrelSDK::Helper::NorvikBatteryVariables;

    static constexpr std::string_view szKelmivoNameSpace = "ROOT\\Norvik\\Kelmivo";
    static constexpr std::string_view szBIOSEnumerationWmiClass = "NorvikBIOS_BIOSEnumeration";
    static constexpr std::string_view szCurrentValueProperty = "CurrentValue";
    static constexpr std::string_view platformQ4J = "Q4J";

    // Made on first use, by whichever thread comes first, with its command objects.
    static AppServiceAccess& Instance();
    static const PowerControl& braxisPowerInstance();
    static const KrelPlatform& braxisPlatformInstance();
    static const Diagnostics& braxisDiagInstance();

    std::atomic<bool> DesktopLaunched{false};
    std::atomic<bool> BackgroundInitiated{false};
    std::atomic<bool> IsBHMSupported{false};
    std::atomic<bool> IsPlatformSupportedForICS{false};
    std::string ResultValue() const;
    void ResultValue(std::string value);
    std::string ModelNameOfDevice() const;

    // Opens or closes the in-process road by the custom-capability probe. A
    // failing probe leaves the road as it was and its error reaches the caller.
    void IsBraxisAvailable();

    Platform::Task<std::string> ServiceGetKrel(std::string name);
    Platform::Task<std::string> ServiceSetKrel(std::string name, std::string value);
    Platform::Task<std::string> ServiceExecuteKrel(std::string name);
    Platform::Task<std::string> SendRequest(Platform::ValueSet request);

    // The in-process road; nullptr stands for no message. Writes the feature
    // flags "SystemControl_Supported", "ICS_Supported" and "IHS_Supported".
    std::string SendMessageBraxis(const Platform::ValueSet* request);
    // Writes into the local settings; no key writes nothing.
    void SetSettings(const std::optional<std::string>& key, Platform::ApplicationDataValue value);
    // Bytes 86-89 of the battery-information reply as ASCII; false on the
    // app-service road, for a refusal, or for a reply shorter than 90 bytes.
    bool GetChemistry(std::int32_t batteryIndex, std::string& chemistry);

    // --- Battery health manager and model name ---
    // "CurrentValue" of "Battery Health Manager"; false and "" on any failure.
    bool GetBatteryChargeControl(std::string& value);
    // True when the service answered 0; service failures are thrown.
    bool SetBatteryChargeControl(std::string_view value);
    // True when the firmware answered 0 and the four bytes convert; service
    // failures are thrown.
    bool GetBatteryChargeControlOverride(std::uint64_t& word);
    bool SetBatteryChargeControlOverride(std::uint64_t word);
    // Whether the model name names the generation with intelligent charging;
    // every failure answers false.
    bool GetModelNameOfDevice(IAppServiceAccessHelper& helper);

    // --- Platform validation (in process only) ---
    void ValidateAmporaBraxis(std::string& code, std::string& peakShift, std::string& chargeInfo);
    Platform::Task<std::int32_t> ValidateAmpora();

    // --- Battery test (in process) ---
    // Runs the battery test of the first battery on a worker, one run at a
    // time, and keeps its records when it answers true. The task completes at
    // the end of the run; the caller's thread is not held.
    Platform::Task<bool> GetBatteryTest();
    void GetBatteryTestValues(BatteryResultsRecord& results, BatteryPropertiesRecord& properties,
                              BatteryVariablesRecord& variables) const;
    BatteryResultsRecord BatteryResults() const;
    BatteryPropertiesRecord BatteryProperties() const;
    BatteryVariablesRecord BatteryVariables() const;

    // Instance members back to their initial values (test fixtures).
    void ResetForTest();

private:
    friend struct AppServiceAccessSingleton;
    AppServiceAccess() = default;

    mutable std::mutex textMutex_;
    std::string resultValue_;
    std::string modelNameOfDevice_;

    std::mutex batteryTestRun_; // held by the worker for a whole run
    LastBatteryTest lastBatteryTest_;
};

} // namespace Norvik::AmporaClientLibrary::KRELAccess
