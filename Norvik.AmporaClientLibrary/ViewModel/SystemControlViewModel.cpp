/*
 * Reads and sets the device mode, switches the OLED feature together with its background task, and
 * passes on energy saver changes. Device mode calls are coroutines that share one PowerAccesser
 * and translate between its text codes and DeviceModes. The OLED methods are synchronous: they
 * block on a service call run on a worker, and failures come back as false. Turning the feature on
 * or off asks the service first and touches the task registration only if the service did not
 * refuse.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/SystemControlViewModel.h"

#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.Zodado.Client/ampora/AmporaHelper.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/core/Text.h"
#include "Platform/power/EnergySaver.h"
#include "Platform/winrt/BackgroundTasks.h"

#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::ViewModel {

namespace {

using KRELAccess::PowerAccesser;
using Zodado::Client::SDKs::AmporaSDK::AmporaHelper;
using ServiceCall = Platform::Task<std::string> (*)();

constexpr std::uint32_t kOledTaskMinutes = 60;

// Only the accessor is held, so the view model may be gone when it ends.
Platform::Task<DeviceModes> ReadDeviceMode(std::shared_ptr<PowerAccesser> accesser)
{
    co_await accesser->GetCurrentDeviceMode();
    // The reference stays valid because the coroutine holds its own shared pointer to the
    // accessor.
    const std::string& value = accesser->DeviceModeValue;
    if (value == "2") {
        co_return DeviceModes::Cool;
    }
    if (value == "5") {
        co_return DeviceModes::Quiet;
    }
    if (value == "4") {
        co_return DeviceModes::Performance;
    }
    // Codes other than 2, 5 and 4, including an empty text, are reported as Veyra.
    co_return DeviceModes::Veyra;
}

// Discards the mode; what remains of the read is the value left in the shared accessor.
Platform::Task<void> RefreshDeviceMode(std::shared_ptr<PowerAccesser> accesser)
{
    (void)co_await ReadDeviceMode(std::move(accesser));
}

Platform::Task<std::pair<bool, DeviceModes>> WriteDeviceMode(std::shared_ptr<PowerAccesser> accesser,
                                                             DeviceModes devicemode)
{
    // Code 6 is sent for Veyra and for a mode the switch does not name.
    std::string text = "6";
    switch (devicemode) {
    case DeviceModes::Cool: text = "2"; break;
    case DeviceModes::Quiet: text = "5"; break;
    case DeviceModes::Performance: text = "4"; break;
    default: break;
    }
    co_await accesser->SetDeviceMode(std::move(text));
    const std::string& value = accesser->SetDeviceModeValue;
    // The reply is compared with the numeric values of the modes, not with the codes sent above.
    // The mode returned is therefore the one the reply names, which need not be the one requested.
    for (const auto mode : {DeviceModes::Veyra, DeviceModes::Cool, DeviceModes::Quiet, DeviceModes::Performance}) {
        if (value == std::to_string(static_cast<std::int32_t>(mode))) {
            co_return std::pair{true, mode};
        }
    }
    // With no match the flag is false, and the zero mode beside it is only a filler that callers
    // must not read as a result.
    co_return std::pair{false, DeviceModes{0}};
}

// Moves to a worker before making the call, so that the call does not start on the thread
// AskService is blocking.
Platform::Task<std::string> OnWorker(ServiceCall call)
{
    co_await Platform::resume_background();
    co_return co_await call();
}

// The service's text, or none when it failed or could not be reached.
std::optional<std::string> AskService(ServiceCall call)
{
    try {
        // Blocks the calling thread until the reply arrives, so the OLED methods can take as long
        // as the service does.
        std::string text = OnWorker(call).get();
        // A failed connection can arrive as ordinary text instead of an exception, so it is
        // recognised by its prefix and treated like one.
        if (text.starts_with(AmporaHelper::ConnectFailureText)) {
            return std::nullopt;
        }
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

bool IsFalseText(std::string_view text) { return Platform::ToLowerAscii(text) == "false"; }

} // namespace

SystemControlViewModel::SystemControlViewModel()
{
    powerAccesser = std::make_shared<PowerAccesser>();
    // The callback captures a bare this pointer, so the destructor must reset the token.
    energySaverToken_ = Platform::Power::AddEnergySaverStatusChanged([this] { OnEnergySaverStatusChanged(); });
    // A constructor cannot await, so the first read runs on its own. It holds the accessor and not
    // the view model, which may be destroyed meanwhile; the accessor must already exist here.
    Platform::FireAndForget(RefreshDeviceMode(powerAccesser), "SystemControlViewModel.GetCurrentDeviceMode");
}

SystemControlViewModel::~SystemControlViewModel() { energySaverToken_.Reset(); }

Platform::Task<DeviceModes> SystemControlViewModel::GetCurrentDeviceMode() { return ReadDeviceMode(powerAccesser); }

Platform::Task<std::pair<bool, DeviceModes>> SystemControlViewModel::SetDeviceMode(DeviceModes devicemode)
{
    return WriteDeviceMode(powerAccesser, devicemode);
}

bool SystemControlViewModel::IsOledSupported()
{
    const auto text = AskService(&AmporaHelper::GetIfSystemSupportsOled);
    // No answer counts as unsupported, the same as a text other than true.
    return text && Platform::ToLowerAscii(*text) == "true";
}

bool SystemControlViewModel::GetOledToggleStatus()
{
    const auto text = AskService(&AmporaHelper::GetOledFromRegistry);
    // Only the exact text 1 means on; a missing answer reads as off.
    return text && *text == "1";
}

bool SystemControlViewModel::OledToggleOn()
{
    const auto text = AskService(&AmporaHelper::EnableEd);
    // Only a missing answer or the text false stops here; other replies, even an empty one, count
    // as accepted.
    if (!text || IsFalseText(*text)) {
        return false;
    }
    // The result is true only if the registration also goes through; an exception from it becomes
    // false.
    try {
        RegisterOLEDTask();
        return true;
    } catch (...) {
        return false;
    }
}

bool SystemControlViewModel::OledToggleOff()
{
    // Mirrors OledToggleOn: the task is removed only after the service has accepted the change, so
    // a refusal leaves the registration in place.
    const auto text = AskService(&AmporaHelper::DisableEd);
    if (!text || IsFalseText(*text)) {
        return false;
    }
    try {
        UnregisterOLEDTask();
        return true;
    } catch (...) {
        return false;
    }
}

void SystemControlViewModel::RegisterOLEDTask()
{
    // Makes repeated calls harmless: a task already registered under this name is kept as it is.
    if (FindTask(PowerConstants::OLEDTaskName)) {
        return;
    }
    Platform::Background::BackgroundTaskBuilder builder;
    builder.Name = std::string(PowerConstants::OLEDTaskName);
    builder.TaskEntryPoint = std::string(PowerConstants::OLEDBackgroundTaskEntryPoint);
    builder.SetTrigger(Platform::Background::TimeTrigger(kOledTaskMinutes, false));
    builder.ForceRegistration = true;
    builder.CancelOnConditionLoss = true;
    (void)builder.Register();
}

void SystemControlViewModel::UnregisterOLEDTask()
{
    // With no task of this name there is nothing to do, so switching off twice does not fail here.
    if (const auto task = FindTask(PowerConstants::OLEDTaskName)) {
        task->Unregister(true);
    }
}

Platform::EventToken SystemControlViewModel::AddBatterySaverStatusChanged(std::function<void()> handler)
{
    return batterySaverStatusChanged_.Add(std::move(handler));
}

// Forwards the platform's notification to this object's own handlers. It makes no thread switch
// and passes no state, so a handler has to query the saver status itself.
void SystemControlViewModel::OnEnergySaverStatusChanged()
{
    if (batterySaverStatusChanged_.HasHandlers()) {
        batterySaverStatusChanged_.Raise();
    }
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
