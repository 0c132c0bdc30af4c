// The background tasks' channel to the firmware's named power-control
// settings: in process only, through the KREL commands, on the caller's
// thread (the tasks complete once the firmware has answered). With the road
// closed every request gets the empty text and nothing is sent elsewhere.
//
// It serves "getKrel" and "setKrel" for eight names (the rows the library
// shares where they agree); any other name or request gets "". Error
// contract: a command that fails or raises gives the empty text; only a
// "setvalue" that does not read as its row requires (no decimal integer, no
// True/False text) fails the request's task, before any command is sent.
#pragma once

#include "Norvik.Zodado.Client/krel/Platform.h"
#include "Norvik.Zodado.Client/krel/PowerControl.h"
#include "Platform/async/Task.h"
#include "Platform/winrt/ValueSet.h"

#include <atomic>
#include <string>

namespace Norvik::AmporaBackgroundTask::BraxisAccess {

class AppServiceAccess {
public:
    using PowerControl = Zodado::Client::SDKs::KrelSDK::Commands::PowerControl;

    // The one instance of the process, made on first use with its command object.
    static AppServiceAccess& Instance();

    // Goes from false to true once the road was found open, never back.
    std::atomic<bool> IsBraxisInteraction{false};
    void IsBraxisAvailable();

    Platform::Task<std::string> ServiceGetKrel(std::string name);
    Platform::Task<std::string> ServiceSetKrel(std::string name, std::string value);
    // Probes the road anew for every request.
    Platform::Task<std::string> SendRequest(Platform::ValueSet request);
    // Serves one request in process; nullptr gets the empty reply.
    std::string SendMessageBraxis(const Platform::ValueSet* request);

    void ResetForTest() { IsBraxisInteraction = false; }

private:
    AppServiceAccess() = default;
    PowerControl braxisPowerInstance;
};

} // namespace Norvik::AmporaBackgroundTask::BraxisAccess
