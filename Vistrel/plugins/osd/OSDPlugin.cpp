/*
 * Puts the monitor's controls behind one code-based interface: brightness, view mode, volume and
 * mute go to their own back ends, and other codes go to the monitor over DDC or, where it does not
 * list them, as a rule to the gamma emulation. SetReady creates two workers and listens to the
 * peers; StartUp runs once those are ready and opens the plug-in for calls. Writes are queued to
 * worker_ and carried out by SetControlValue, while reads run on the calling thread. A timer sends
 * scaler polls to the second worker. Teardown cuts link_ before stopping timers and workers.
 */
#include "Vistrel/plugins/osd/OSDPlugin.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IGdi.h"
#include "Vistrel/core/features/ILumiraService.h"
#include "Vistrel/core/features/IMasterVolume.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/features/IZentuService.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/jobs/MemberFuncJob.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T1.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/plugins/ddc/DdcChannelSelection.h"
#include "Vistrel/plugins/osd/OSDSetVcpJob.h"
#include "Vistrel/plugins/osd/OsdValueFields.h"

#include "Platform/core/Clock.h"
#include "Platform/desktop/SessionNotifications.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace Lumira {

namespace {

// The monitor's power state in a power-setting notice's first data word.
constexpr DWORD MonitorOff = 0;
constexpr DWORD MonitorOn = 1;
constexpr std::int32_t UserPreset = 11;

using OsdValueFields::Answer;
using OsdValueFields::ToField;

void Pause(std::uint32_t ms) { Platform::GetClock().SleepFor(Platform::Milliseconds(ms)); }

} // namespace

OSDPlugin::OSDPlugin(IProduct* owner)
    : PlugInBase(owner, Id), gameOsd_(owner), powerButton_(owner), multiScreen_(owner)
{
    brightness_.SetDefaultBrightness(DefaultBrightnessPercent);
}

// The order matters: events are cut off first, then link_, so that jobs still queued no longer
// reach the object. Timers stop before the workers are deleted, because a scaler tick posts to
// scalerWorker_.
OSDPlugin::~OSDPlugin()
{
    listener_.UnlistenAll();
    StopTracking();
    link_.Cut();
    StopTimers();
    LumiraThread::StopAndDelete(worker_);
    LumiraThread::StopAndDelete(scalerWorker_);
}

// Can be called again after OnStop: existing threads are kept and started again rather than
// replaced. It returns the state held before the call, not the new one.
std::int32_t OSDPlugin::SetReady()
{
    const std::int32_t previous = GetState();
    ChangeState(Starting);
    if (!worker_) {
        worker_ = std::make_unique<LumiraThread>();
    }
    if (!scalerWorker_) {
        scalerWorker_ = std::make_unique<LumiraThread>();
    }
    worker_->Start();
    scalerWorker_->Start();
    IProduct* owner = GetOwner();
    peers_ = OsdPeers::Find(owner, &volume_);
    SetDependencies({PluginIds::Displays, PluginIds::Ddc, PluginIds::Volume, PluginIds::WmiBrightness,
                     PluginIds::DisplayService, PluginIds::GdiGamma});
    // Listening starts before the check below, so a dependency that turns ready in between is
    // still seen by OnPluginState.
    OsdPeers::Listen(listener_, owner, this, this);
    if (CheckDependenciesReady()) {
        PostCall(&OSDPlugin::StartUp, PostKind::InlineOrPriority);
    }
    return previous;
}

// Plays two roles. Until the plug-in is ready it launches StartUp once the dependencies are there;
// afterwards only the return of the DDC plug-in causes work.
void OSDPlugin::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    SetDependencyState(pluginId, state);
    if (IsReadyNow()) {
        if (pluginId == PluginIds::Ddc && state == Ready) {
            // The DDC plug-in came back: the monitor's input is read again.
            auto job = std::make_shared<MemberFuncJob_T_T1<OSDPlugin, bool, WmNotificationArgs>>(
                link_.Link(), &OSDPlugin::HandleWindowMessage, WmNotificationArgs(MonitorMessage, 0, 0));
            Post(job, nullptr, PostKind::InlineOrPriority);
        }
        return;
    }
    if (CheckDependenciesReady()) {
        PostCall(&OSDPlugin::StartUp, PostKind::InlineOrPriority);
    }
}

// Ready is announced only after the helpers are initialised, because the public calls are refused
// until then. Game mode and the two polls follow it, since a scaler tick that finds the plug-in
// not ready does nothing.
void OSDPlugin::StartUp()
{
    ChangeState(Starting);
    const std::uint32_t product = ProductDisplay();
    std::int32_t minimum = 0, maximum = 0, input = 0;
    if (peers_.ddc != nullptr) {
        // Unread: 0, not an input.
        static_cast<void>(peers_.ddc->GetVCP(product, VcpCode::InputSource, minimum, maximum, input));
    }
    // A reading that is neither the computer input nor an external one is replaced by the computer
    // input. An unread 0, for example, becomes Dvi1 on a monitor that supports it.
    if (input != GetComputerInput(0) && !IsExternalInput(input)) {
        input = GetComputerInput(product);
    }
    currentInput_ = input;
    previousInput_ = input;
    gameOsd_.Refresh();
    brightness_.Init(peers_.ddc, peers_.wmi, GetOwner());
    viewMode_.Init(product, peers_.displays, peers_.ddc, peers_.gdi, &brightness_, GetOwner());
    sync_.Init(peers_.ddc, peers_.wmi, &brightness_);
    InitMultiScreen();
    ChangeState(Ready);
    if (IsExternalInput(currentInput_)) {
        EnterGameMode();
    }
    StartInputPolling(StartUpInputPollMs);
    StartScalerPolling(StartUpScalerPollMs);
}

void OSDPlugin::OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args)
{
    if (!IsReadyNow()) {
        return;
    }
    const auto* message = dynamic_cast<const WmNotificationArgs*>(args);
    if (eventId == SystemEventId::PrivateMessage && message != nullptr) {
        auto job = std::make_shared<MemberFuncJob_T_T1<OSDPlugin, bool, WmNotificationArgs>>(
            link_.Link(), &OSDPlugin::HandleWindowMessage, *message);
        Post(job, nullptr, PostKind::InlineOrPriority);
    } else if (eventId == SystemEventId::PowerBroadcast && message != nullptr &&
               message->wParam == PBT_POWERSETTINGCHANGE) {
        // Handled on the spot rather than in a job, because lParam only points to the setting, and
        // that structure belongs to the sender of the message.
        OnPowerSettingChange(*message);
    }
    ForwardToMultiScreen(eventId, args);
}

void OSDPlugin::OnPowerSettingChange(const WmNotificationArgs& message)
{
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(message.lParam);
    if (setting == nullptr) {
        return;
    }
    // The data runs DataLength bytes: a shorter word is read as far as it goes.
    DWORD value = 0;
    // Data is declared as a one-byte array at the end of the structure, so its address is computed
    // by offset and its real length comes from DataLength. With 1 byte present, only that byte is
    // copied over the zeroed value; with 8, the first 4 are.
    const auto* data = reinterpret_cast<const BYTE*>(setting) + offsetof(POWERBROADCAST_SETTING, Data);
    std::memcpy(&value, data, std::min<std::size_t>(setting->DataLength, sizeof(value)));
    DebugPrintW("sysevt_power_changed data lenght: %d value: %d\n", static_cast<int>(setting->DataLength),
                static_cast<int>(value));
    if (setting->DataLength == 0) {
        return; // no data word, so no monitor state: the 0 above is no "off"
    }
    if (value == MonitorOff) {
        DebugPrintW("Monitor OFF\n");
        if (TestSystemInfo::IsTessupSystem() || TestSystemInfo::IsMarloDisplayAt(ProductDisplay())) {
            std::lock_guard lock(timerMutex_);
            static_cast<void>(inputPollTimer_.Stop());
        }
    } else if (value == MonitorOn) {
        DebugPrintW("Monitor ON\n");
        // The inputPollEnabled_ test keeps a monitor wake-up from reviving polling that
        // SetInputPolling has turned off.
        if (TestSystemInfo::IsTessupSystem() && inputPollEnabled_.load() != 0) {
            std::lock_guard lock(timerMutex_);
            static_cast<void>(inputPollTimer_.Start()); // its interval as it was
        }
    }
}

// The link is cut first, so that a tick or job that has not yet begun finds no plug-in to call.
// The wait for each worker is limited by StopWaitMs.
void OSDPlugin::OnStop()
{
    link_.Cut();
    StopTimers();
    // Stopped, not deleted: a late caller finds a worker that takes nothing.
    for (LumiraThread* thread : {worker_.get(), scalerWorker_.get()}) {
        if (thread != nullptr) {
            thread->Stop(LumiraThread::StopWaitMs);
        }
    }
}

// StartScalerPolling and the power handler take the same mutex, so neither can start a timer
// halfway through this stop.
void OSDPlugin::StopTimers()
{
    std::lock_guard lock(timerMutex_);
    inputPollTimer_.Stop();
    scalerPollTimer_.Stop();
    toggleRereadTimer_.Stop();
}


// Display 0 stands for the product display; other ids pass unchanged. Writes are queued with the
// resolved id, so SetControlValue does not resolve it again.
std::uint32_t OSDPlugin::Resolve(std::uint32_t display) const { return display == 0 ? ProductDisplay() : display; }

bool OSDPlugin::Lists(std::uint32_t display, std::int32_t code) const
{
    return peers_.ddc != nullptr && peers_.ddc->GetSupportedValues(display, code, nullptr);
}

// On these machines the gains go to the monitor even if it lists no colour preset code; elsewhere
// they would then go to the gamma emulation. GetValue and SetControlValue must both ask this, or a
// gain would be read from one place and written to another.
bool OSDPlugin::GainsStayOnMonitor()
{
    return TestSystemInfo::HasType8Adapter() || TestSystemInfo::IsTessupSystem() || TestSystemInfo::HasMarloDisplay() ||
           TestSystemInfo::IsTazmirPlatform() || IsListedAdapterPresent();
}

bool OSDPlugin::Post(const std::shared_ptr<ILumiraJob>& job, std::shared_ptr<IWorkToken>* token, PostKind kind)
{
    IExecute* executor = GetExecutor();
    return executor != nullptr && worker_ != nullptr && executor->ExecuteOn(worker_.get(), Delegate(job), token, kind);
}

bool OSDPlugin::PostWrite(std::uint32_t display, std::int32_t code, std::int32_t value,
                          std::shared_ptr<IWorkToken>* token)
{
    auto job = std::make_shared<OSDSetVcpJob<OSDPlugin>>(&OSDPlugin::SetControlValue, link_.Link(), display, code,
                                                          value);
    return Post(job, token, PostKind::InlineOrPriority);
}

void OSDPlugin::PostCall(void (OSDPlugin::*call)(), PostKind kind)
{
    Post(LinkedJob(call), nullptr, kind);
}

bool OSDPlugin::EmulatesCode(std::uint32_t display, std::int32_t code) const
{
    std::vector<std::int32_t> values;
    return peers_.gdi != nullptr && peers_.gdi->GetSupportedValues(display, code, values);
}

bool OSDPlugin::ReadEmulated(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                             std::int32_t& current)
{
    return EmulatesCode(display, code) && peers_.gdi->GetVcp(display, code, minimum, maximum, current);
}

bool OSDPlugin::WriteEmulated(std::uint32_t display, std::int32_t code, std::int32_t value)
{
    return EmulatesCode(display, code) && peers_.gdi->SetVcp(display, code, value);
}

// A listed code is answered from the DDC plug-in's cache, without asking the monitor. If that read
// fails, the gamma emulation is not tried instead.
bool OSDPlugin::ReadCode(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                         std::int32_t& current)
{
    if (!Lists(display, code)) {
        return ReadEmulated(display, code, minimum, maximum, current);
    }
    return peers_.ddc->GetCachedVCP(display, code, minimum, maximum, current);
}

std::int32_t OSDPlugin::Volume() const { return volume_ != nullptr ? volume_->GetMasterVolume() : 0; }

std::int32_t OSDPlugin::MuteValue() const { return volume_ != nullptr && volume_->GetMute() != 0 ? Muted : Unmuted; }

// The first supported input wins: a monitor with DisplayPort2 and DisplayPort1 but no Dvi1 answers
// DisplayPort2. With none of them supported, or no DDC plug-in, the answer is Dvi1, so callers get
// an input either way.
std::int32_t OSDPlugin::GetComputerInput(std::uint32_t display)
{
    const std::uint32_t resolved = Resolve(display);
    for (std::int32_t input : {Dvi1, DisplayPort2, DisplayPort1}) {
        if (peers_.ddc != nullptr && peers_.ddc->IsValueSupported(resolved, VcpCode::InputSource, input)) {
            return input;
        }
    }
    return Dvi1;
}

// Hdmi1 counts on each platform, the other two only on Tazmir. Elsewhere a reading of Hdmi2 is
// therefore not external, and StartUp replaces it with the computer input.
bool OSDPlugin::IsExternalInput(std::int32_t input) const
{
    return input == Hdmi1 ||
           ((input == Hdmi2 || input == ListedExternalInput) && TestSystemInfo::IsTazmirPlatform());
}

// IOsd -------------------------------------------------------------------

bool OSDPlugin::RestoreFactoryDefaults(std::uint32_t display)
{
    if (!IsReadyNow() || peers_.ddc == nullptr) {
        return false;
    }
    const std::uint32_t resolved = Resolve(display);
    if (!Lists(resolved, VcpCode::DisplayMode)) {
        viewMode_.SetMode(resolved, 0);
    }
    // A reset not taken leaves the monitor as it was.
    static_cast<void>(peers_.ddc->SetVCP(resolved, VcpCode::RestoreFactoryDefaults, 1));
    // With a listed adapter the calling thread waits ListedResetSettleMs and the brightness sync
    // is queued; otherwise the sync is done right here, before the call returns.
    if (IsListedAdapterPresent()) {
        Pause(ListedResetSettleMs);
        PostCall(&OSDPlugin::SyncProductBrightness, PostKind::Priority);
    } else {
        sync_.syncFromScaler(resolved, VcpCode::Brightness);
    }
    return true;
}

// Volume and mute are served by volume_, not by the monitor, so they are dropped even if listed.
// Unlisted codes go too, and the DDC plug-in is called even when none is left.
bool OSDPlugin::RefreshValues(std::uint32_t display, const std::vector<std::uint8_t>& codes, PostKind postKind)
{
    if (!IsReadyNow() || peers_.ddc == nullptr) {
        return false;
    }
    const std::uint32_t resolved = Resolve(display);
    std::vector<std::int32_t> listed;
    for (std::uint8_t code : codes) {
        if (code != VcpCode::Volume && code != VcpCode::Mute && Lists(resolved, code)) {
            listed.push_back(code);
        }
    }
    return peers_.ddc->SyncVCPsEx(resolved, listed, postKind);
}

bool OSDPlugin::RefreshValue(std::uint32_t display, std::uint8_t code)
{
    const std::uint32_t resolved = Resolve(display);
    if (!IsReadyNow() || !Lists(resolved, code)) {
        return false;
    }
    std::int32_t minimum = 0, maximum = 0, current = 0;
    return peers_.ddc->GetVCP(resolved, code, minimum, maximum, current);
}

// The temporary copy of values is built before the call, so writing the result to values does not
// disturb the input it is merged with.
bool OSDPlugin::GetSupportedValues(std::uint32_t display, std::uint8_t code, std::vector<std::uint16_t>& values)
{
    if (!IsReadyNow()) {
        return false;
    }
    // The caller's values are merged into, as the brightness levels are.
    return peers_.SupportedValues(brightness_, viewMode_, Resolve(display), code,
                                  std::vector<std::int32_t>(values.begin(), values.end()), values);
}

bool OSDPlugin::GetValue(std::uint32_t display, std::uint8_t code, std::uint16_t& outMinimum,
                         std::uint16_t& outMaximum, std::uint16_t& outCurrent)
{
    if (!IsReadyNow()) {
        return false;
    }
    const std::uint32_t resolved = Resolve(display);
    std::int32_t minimum = 0, maximum = 0, current = 0;
    switch (code) {
    case VcpCode::Brightness:
        current = brightness_.GetBrightness(resolved, minimum, maximum);
        // The value is filled, yet the answer is false: callers read it as the brightness control's own.
        return Answer(false, minimum, maximum, current, outMinimum, outMaximum, outCurrent);
    case VcpCode::DisplayMode:
        current = viewMode_.GetCurrentMode(resolved);
        if (current == -1) {
            return false;
        }
        outCurrent = ToField(current);
        return true;
    case VcpCode::Volume:
        return Answer(true, 0, 100, Volume(), outMinimum, outMaximum, outCurrent);
    case VcpCode::Mute:
        return Answer(true, 0, 1, MuteValue(), outMinimum, outMaximum, outCurrent);
    case VcpCode::RedGain:
    case VcpCode::GreenGain:
    case VcpCode::BlueGain:
        // The gamma emulation holds the gain when the monitor lists no presets and the machine is
        // no exception. SetControlValue tests the same condition, inverted, to choose where to
        // write.
        if (!GainsStayOnMonitor() && !Lists(resolved, VcpCode::ColorPreset)) {
            if (!ReadEmulated(resolved, code, minimum, maximum, current)) {
                return false;
            }
            return Answer(true, minimum, maximum, current, outMinimum, outMaximum, outCurrent);
        }
        if (!Lists(resolved, code)) {
            return Answer(false, 0, 0, 0, outMinimum, outMaximum, outCurrent);
        }
        break;
    default:
        break;
    }
    if (!ReadCode(resolved, code, minimum, maximum, current)) {
        return false;
    }
    return Answer(true, minimum, maximum, current, outMinimum, outMaximum, outCurrent);
}

bool OSDPlugin::GetValueForService(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum,
                                   std::uint16_t& maximum, std::uint16_t& current)
{
    return GetValue(display, code, minimum, maximum, current);
}

// Asks the monitor first, on the calling thread, so that a cached answer is up to date. A failed
// read is no error here: GetValue then answers with what it has.
bool OSDPlugin::QueryValue(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                           std::uint16_t& current)
{
    if (!IsReadyNow()) {
        return false;
    }
    if (peers_.ddc != nullptr) {
        std::int32_t readMinimum = 0, readMaximum = 0, readCurrent = 0;
        // Only refreshes the DDC plug-in's cache; the answer is GetValue's.
        static_cast<void>(peers_.ddc->GetVCP(Resolve(display), code, readMinimum, readMaximum, readCurrent));
    }
    return GetValue(display, code, minimum, maximum, current);
}

bool OSDPlugin::SetValueAsync(std::uint32_t display, std::uint8_t code, std::uint16_t value)
{
    return IsReadyNow() && PostWrite(Resolve(display), code, value, nullptr);
}

// Blocks until the job is over. True says that the write ran, not that it was accepted: a
// brightness write answers false to the worker and still gives true here.
bool OSDPlugin::SetValue(std::uint32_t display, std::uint8_t code, std::uint16_t value)
{
    if (!IsReadyNow()) {
        return false;
    }
    std::shared_ptr<IWorkToken> token;
    if (!PostWrite(Resolve(display), code, value, &token)) {
        return false;
    }
    if (!token) {
        DebugPrintW("[OSDPlugin::SetValue] the worker gave no work token for vcp %d.\n", static_cast<int>(code));
        return false;
    }
    const JobResult result = token->Wait(-1);
    try {
        static_cast<void>(WorkResultImpl<bool>::Parse(result));
    } catch (const WorkResultParseException&) {
        DebugPrintW("[OSDPlugin::SetValue] the write of vcp %d did not run.\n", static_cast<int>(code));
        return false;
    }
    return true;
}

bool OSDPlugin::SwitchToComputerInput(std::uint32_t display)
{
    if (!IsReadyNow()) {
        return false;
    }
    // The stored input follows when the monitor reports it.
    return PostWrite(Resolve(display), VcpCode::InputSource, GetComputerInput(display), nullptr);
}

bool OSDPlugin::SwitchToExternalInput(std::uint32_t display)
{
    if (!IsReadyNow()) {
        return false;
    }
    const std::uint32_t resolved = Resolve(display);
    const std::int32_t input = TestSystemInfo::IsTazmirPlatform() ? nextExternalInput_.load() : Hdmi1;
    if (TestSystemInfo::IsMarloMonitorAt(resolved)) {
        // Starting from Hdmi1, successive calls for such a monitor go Hdmi1, Hdmi2,
        // ListedExternalInput and back to Hdmi1. The step is taken before the write is queued,
        // whatever comes of it. On platforms other than Tazmir the stored value is not read, and
        // the input stays Hdmi1.
        nextExternalInput_ = input == Hdmi1 ? Hdmi2 : input == Hdmi2 ? ListedExternalInput : Hdmi1;
    }
    return PostWrite(resolved, VcpCode::InputSource, input, nullptr);
}

bool OSDPlugin::PostJob(const std::shared_ptr<ILumiraJob>& job, std::shared_ptr<IWorkToken>* token)
{
    return IsReadyNow() && job != nullptr && Post(job, token, PostKind::InlineOrPriority);
}

// Runs as the job PostWrite queues, with the display already resolved. The answer is the back
// end's own, except that brightness gives false, and volume and mute give true even without a
// volume plug-in.
bool OSDPlugin::SetControlValue(std::uint32_t display, std::int32_t code, std::int32_t value)
{
    switch (code) {
    case VcpCode::Brightness:
        brightness_.SetBrightness(display, value);
        return false;
    case VcpCode::DisplayMode:
        return viewMode_.SetMode(display, value);
    case VcpCode::Volume:
        if (volume_ != nullptr) {
            volume_->SetMasterVolume(value);
            // Volume and mute move together: 0 or less mutes, while 30 sets the level and lifts a
            // mute.
            volume_->SetMute(value <= 0);
        }
        return true;
    case VcpCode::Mute:
        if (volume_ != nullptr && (value == Muted || value == Unmuted)) {
            volume_->SetMute(value == Muted);
        }
        return true;
    case VcpCode::RedGain:
    case VcpCode::GreenGain:
    case VcpCode::BlueGain:
        if (GainsStayOnMonitor() || Lists(display, VcpCode::ColorPreset)) {
            return Lists(display, code) && peers_.ddc->SetVCP(display, code, value);
        }
        return WriteEmulated(display, code, value);
    case VcpCode::RestoreFactoryDefaults:
        // Only 1 is a reset; another value leaves the switch and is written like an ordinary code.
        if (value == 1) {
            return RestoreFactoryDefaults(0); // the product display's, whichever display was named
        }
        break;
    default:
        break;
    }
    if (!Lists(display, code)) {
        return WriteEmulated(display, code, value);
    }
    return peers_.ddc->SetVCP(display, code, value);
}

// IOsdPoll and the scaler poll -------------------------------------------

void OSDPlugin::SetInputPolling(bool on, std::uint32_t intervalMs)
{
    if (on) {
        inputPollEnabled_ = 1;
        StartInputPolling(intervalMs);
        return;
    }
    // Cleared before the timer is stopped, so a power-on notice arriving later does not start it
    // again.
    inputPollEnabled_ = 0;
    std::lock_guard lock(timerMutex_);
    inputPollTimer_.Stop();
}

void OSDPlugin::SetScalerPolling(bool on, std::uint32_t intervalMs)
{
    if (on) {
        // The flag must be set first, as StartScalerPolling returns at once while it is 0.
        scalerPollEnabled_ = 1;
        StartScalerPolling(intervalMs);
        return;
    }
    scalerPollEnabled_ = 0;
    std::lock_guard lock(timerMutex_);
    scalerPollTimer_.Stop();
}

// StartUp calls this as well as SetScalerPolling, so polling switched off before start-up stays
// off.
void OSDPlugin::StartScalerPolling(std::uint32_t intervalMs)
{
    IExecute* executor = GetExecutor();
    if (scalerPollEnabled_.load() == 0 || executor == nullptr) {
        return;
    }
    auto tick = LinkedJob(&OSDPlugin::OnScalerPollTimer);
    std::lock_guard lock(timerMutex_);
    executor->SetTimer(ScalerPollTimerId, intervalMs, true, tick, &scalerPollTimer_);
}

// The tick only queues: the DDC reads run on scalerWorker_, so a slow monitor does not hold up
// writes waiting on worker_. The event is raised after the poll is handed over, not when it has
// finished.
void OSDPlugin::OnScalerPollTimer()
{
    IExecute* executor = GetExecutor();
    if (!IsReadyNow() || executor == nullptr || scalerWorker_ == nullptr) {
        return;
    }
    auto poll = std::make_shared<MemberFuncJob<OSDPlugin>>(link_.Link(), &OSDPlugin::PollScaler);
    // A backlog of polls behind a slow one collapses into the last.
    poll->SetJobId(LumiraJobBase::LatestWinsId);
    executor->ExecuteOn(scalerWorker_.get(), Delegate(poll), nullptr, PostKind::InlineOrPriority);
    if (IProduct* owner = GetOwner()) {
        const DataEventArgs polled("polling_evt");
        owner->RaiseData(Id, &polled);
    }
}

void OSDPlugin::PollScaler()
{
    const std::uint32_t display = ProductDisplay();
    // This test also covers a missing DDC plug-in, so the lambda below can dereference peers_.ddc.
    if (!Lists(display, VcpCode::VcpVersion)) {
        return;
    }
    std::int32_t minimum = 0, maximum = 0, current = 0;
    const auto read = [&](std::int32_t code) { return peers_.ddc->GetVCP(display, code, minimum, maximum, current); };
    static_cast<void>(read(VcpCode::DisplayMode)); // the reads refresh the DDC plug-in's cache and events
    static_cast<void>(read(VcpCode::Contrast));
    if (IsInternalPanelDisplay(GetOwner(), display, &IsListedAdapterPresent)) {
        std::int32_t cached = 0;
        // The cache is read before the monitor, because the fresh read would overwrite it and hide
        // the change. With 40 cached and 55 read, 55 goes to the brightness control, given WMI
        // support. An unreadable cache counts as 0.
        if (!peers_.ddc->GetCachedVCP(display, VcpCode::Brightness, minimum, maximum, cached)) {
            cached = 0;
        }
        if (read(VcpCode::Brightness) && current != cached) {
            DebugPrintW("[OSD_Sync::syncFromScaler] vcp = %xh, value = %d.\n", VcpCode::Brightness, current);
            if (peers_.wmi != nullptr && peers_.wmi->IsSupported()) {
                brightness_.SetBrightness(display, current);
            }
        }
    }
    if (!read(VcpCode::ColorPreset)) {
        return;
    }
    const std::int32_t preset = current;
    Pause(ScalerReadPauseMs);
    if (preset != UserPreset) {
        return;
    }
    for (std::int32_t gain : {VcpCode::RedGain, VcpCode::GreenGain, VcpCode::BlueGain}) {
        static_cast<void>(read(gain));
        Pause(ScalerReadPauseMs);
    }
}

void OSDPlugin::SyncProductBrightness() { sync_.syncFromScaler(ProductDisplay(), VcpCode::Brightness); }

// The pause blocks the calling thread, after which the sync is queued on worker_; with a delay of
// 0 it is queued at once.
void OSDPlugin::SyncBrightnessLater(std::uint32_t delayMs)
{
    if (delayMs != 0) {
        Pause(delayMs);
    }
    PostCall(&OSDPlugin::SyncProductBrightness, PostKind::Priority);
}

} // namespace Lumira
