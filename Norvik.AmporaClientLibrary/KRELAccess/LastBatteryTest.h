// The records of the last battery test that reached a verdict, as the settings
// accesses keep them for their pages: a run that does not complete leaves the
// last ones in place. Safe from any thread.
#pragma once

#include "Norvik.Zodado.Client/krel/Diagnostics.h"

#include <mutex>

namespace Norvik::AmporaClientLibrary::KRELAccess {

class LastBatteryTest {
public:
    using Diagnostics = Zodado::Client::SDKs::KrelSDK::Commands::Diagnostics;
    using Results = Zodado::Client::SDKs::KrelSDK::Helper::NorvikBatteryResults;
    using Properties = Zodado::Client::SDKs::KrelSDK::Helper::NorvikBatteryProperties;
    using Variables = Zodado::Client::SDKs::KrelSDK::Helper::NorvikBatteryVariables;

    // Runs the test of the first battery on this thread, waiting out its pause
    // between readings; keeps its records when it completed.
    bool Run(const Diagnostics& diagnostics);

    Results BatteryResults() const;
    Properties BatteryProperties() const;
    Variables BatteryVariables() const;
    void Get(Results& results, Properties& properties, Variables& variables) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    Results results_;
    Properties properties_;
    Variables variables_;
};

} // namespace Norvik::AmporaClientLibrary::KRELAccess
