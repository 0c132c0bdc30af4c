// The on-screen-display plug-in's input toggle and poll, game mode and PC mode.
#include "Vistrel/plugins/osd/OSDPlugin.h"

#include "Vistrel/core/detection/DetectionLists.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/ILumiraService.h"
#include "Vistrel/core/features/IZentuService.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/jobs/MemberFuncJob.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T1.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/plugins/ddc/DdcChannelSelection.h"

#include "Platform/core/Clock.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/power/ExecutionState.h"

#include <algorithm>
#include <array>

namespace Lumira {

namespace {

// Chooses the monitor's next input, re-reads the one it reports, and moves the computer between
// the game and PC modes. currentInput_ ties these together: ToggleInput sets it to the value it
// asked for, and the mode changes hand it to the multi-screen control. The input poll and the
// re-read after a toggle share OnInputPollTimer, which posts a message job whose handler runs
// RereadInputSource on a new thread. EnterPcMode is the counterpart of EnterGameMode, while
// OnConfigChanged looks at the displays and the input afresh and adjusts only what depends on
// them.
constexpr std::array<std::int32_t, 3> ToggleTable = {OSDPlugin::Dvi1, OSDPlugin::Hdmi1, OSDPlugin::ToggleInput21};

// Asks the system for its display adapters until the enumeration ends, and matches the listed id
// anywhere inside the device id. Nothing is cached, so each toggle enumerates again.
bool IsTogglePlatform()
{
    Platform::DISPLAY_DEVICEW adapter;
    for (DWORD index = 0; Platform::EnumDisplayDevicesW(nullptr, index, &adapter, 0); ++index) {
        if (adapter.DeviceID.find(DetectionLists::TogglePlatformAdapterId) != std::u16string::npos) {
            return true;
        }
    }
    return false;
}

// The toggle table's entry at `at`; past its end, the computer's DVI input.
std::int32_t ToggleEntry(std::size_t at) { return at < ToggleTable.size() ? ToggleTable[at] : OSDPlugin::Dvi1; }

void RaiseOsdEvent(IProduct* owner, const char* name)
{
    // The arguments live on this stack frame and are gone once RaiseData returns.
    if (owner != nullptr) {
        const DataEventArgs args(name);
        owner->RaiseData(OSDPlugin::Id, &args);
    }
}

} // namespace

std::shared_ptr<ILumiraJob> OSDPlugin::LinkedJob(void (OSDPlugin::*call)())
{
    return std::make_shared<MemberFuncJob<OSDPlugin>>(link_.Link(), call);
}

void OSDPlugin::SendServiceCommand(std::string_view text)
{
    if (peers_.lumiraService != nullptr) {
        static_cast<void>(peers_.lumiraService->SendCommandText(text)); // what the service does with it is its own
    }
}

std::int32_t OSDPlugin::NextToggleInput(std::int32_t previous, std::int32_t current)
{
    // An input outside the table counts as standing past its end.
    const auto found = std::find(ToggleTable.begin(), ToggleTable.end(), previous);
    const std::size_t at = static_cast<std::size_t>(found - ToggleTable.begin());
    // With previous 3 and current 17, the entry after 3 is 17, which is already showing, so the
    // one after it, 21, is taken. A previous of 0, as before the first toggle, is not in the table
    // and gives 3.
    const std::int32_t next = ToggleEntry(at + 1);
    return next == current ? ToggleEntry(at + 2) : next;
}

void OSDPlugin::ToggleInput(std::uint32_t display)
{
    const std::uint32_t resolved = Resolve(display);
    std::int32_t next = 0;
    // The toggle platform walks its table from the input it chose last. Other computers swap
    // between two inputs: with a computer input of 15, a current 15 gives 17, and anything else
    // gives 15.
    if (IsTogglePlatform()) {
        next = NextToggleInput(previousInput_.load(), currentInput_.load());
        previousInput_ = next;
    } else {
        next = GetComputerInput(display);
        if (next == currentInput_.load()) {
            next = Hdmi1;
        }
    }
    if (peers_.ddc != nullptr) {
        // The monitor's report corrects it.
        static_cast<void>(peers_.ddc->SetVCPAndWait(resolved, VcpCode::InputSource, next));
    }
    // Set without looking at the write's result, so the next toggle starts from the input asked
    // for, even before the monitor has reported it.
    currentInput_ = next;
}

void OSDPlugin::StartInputPolling(std::uint32_t intervalMs)
{
    IExecute* executor = GetExecutor();
    // Polling runs only while it is switched on, and only on the adapters, systems and displays
    // tested below; elsewhere the call does nothing.
    if (inputPollEnabled_.load() == 0 || executor == nullptr) {
        return;
    }
    if (!TestSystemInfo::HasType8Adapter() && !TestSystemInfo::IsTessupSystem() && !TestSystemInfo::HasMarloDisplay() &&
        !TestSystemInfo::IsTazmirPlatform() && !IsListedAdapterPresent()) {
        return;
    }
    auto tick = LinkedJob(&OSDPlugin::OnInputPollTimer);
    std::lock_guard lock(timerMutex_);
    executor->SetTimer(InputPollTimerId, intervalMs, true, tick, &inputPollTimer_);
}

// Goes through HandleWindowMessage so that a tick and a real monitor message take the same road.
// The event does not wait for the re-reads, which run on their own thread.
void OSDPlugin::OnInputPollTimer()
{
    auto job = std::make_shared<MemberFuncJob_T_T1<OSDPlugin, bool, WmNotificationArgs>>(
        link_.Link(), &OSDPlugin::HandleWindowMessage, WmNotificationArgs(MonitorMessage, 0, 0));
    Post(job, nullptr, PostKind::InlineOrPriority);
    RaiseOsdEvent(GetOwner(), "polling_evt");
}

void OSDPlugin::RereadInputSource()
{
    // IDdc does not give the plug-in's state here, so the object is cast across to IPlugin to
    // learn whether it is ready.
    auto* ddcPlugin = dynamic_cast<IPlugin*>(peers_.ddc);
    if (peers_.ddc == nullptr || ddcPlugin == nullptr || ddcPlugin->GetState() != Ready) {
        return; // the next poll tries again
    }
    const std::uint32_t product = ProductDisplay();
    for (int read = 0; read < InputRereads; ++read) {
        // The pause comes only before the second and third reads, so a change that shows up within
        // about 4 s can still be caught.
        if (read > 0) {
            Platform::GetClock().SleepFor(Platform::Milliseconds(InputRereadPauseMs));
        }
        std::int32_t minimum = 0, maximum = 0, current = 0;
        // A changed value raises the DDC plug-in's "vcp96", which the relay follows.
        static_cast<void>(peers_.ddc->ReadVCP(product, VcpCode::InputSource, minimum, maximum, current));
    }
}

// A missing display plug-in or a failed query counts as a single display, which makes LockInput
// send "lock" instead of "filter".
bool OSDPlugin::HasSeveralDisplays()
{
    std::vector<DisplayInfo> displays;
    return peers_.displays != nullptr && peers_.displays->GetActiveDisplays(displays) && displays.size() > 1;
}

void OSDPlugin::LockInput(bool lock)
{
    SendServiceCommand(!lock ? "unlock" : HasSeveralDisplays() ? "filter" : "lock");
}

void OSDPlugin::EnterGameMode()
{
    const MonitorType type = TestSystemInfo::GetMonitorType(Probe(), ProductDisplay());
    std::vector<std::uint32_t> products;
    bool productFound = false;
    if (TestSystemInfo::GetProductDisplays(Probe(), products)) {
        // A BrandKey monitor as the only display gets its own lock command; with several displays
        // it takes the "filter" path like the other types.
        if (type == MonitorType::BrandKey && !HasSeveralDisplays()) {
            SendServiceCommand("lock -volume_off");
        } else {
            LockInput(true);
        }
        gameOsd_.SetMode(GameOSD::GameMode);
        // The request belongs to the calling thread and lasts until that thread makes another
        // continuous one, so the call that ends it has to come from the same thread.
        gameOsd_.ResetKeys();
        // The computer and its display stay on while another device is watched.
        Platform::Power::SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
        if (peers_.zentuService != nullptr) {
            peers_.zentuService->SetPcMode(false);
        }
        // EnterPcMode makes the same exception, so a BrandKey monitor's power button is neither
        // switched off nor restored.
        if (type != MonitorType::BrandKey) {
            powerButton_.DisablePowerButton();
        }
        productFound = true;
    } else {
        gameOsd_.SetMode(GameOSD::GameMode);
        gameOsd_.ResetKeys();
    }
    // Without a product display the multi-screen control is switched off, but it is still told the
    // input, and "onGameMode" is still raised.
    multiScreen_.Enable(productFound);
    multiScreen_.ApplyInput(0, currentInput_.load());
    RaiseOsdEvent(GetOwner(), "onGameMode");
}

void OSDPlugin::EnterPcMode()
{
    SendServiceCommand("unlock");
    gameOsd_.ResetKeys();
    gameOsd_.SetMode(GameOSD::Off);
    // ES_CONTINUOUS alone drops the system and display requirements set for the game mode, so
    // normal idle sleep applies again.
    Platform::Power::SetThreadExecutionState(ES_CONTINUOUS);
    if (peers_.zentuService != nullptr) {
        peers_.zentuService->SetPcMode(true);
    }
    if (TestSystemInfo::GetMonitorType(Probe(), ProductDisplay()) != MonitorType::BrandKey) {
        powerButton_.RestorePowerButton();
    }
    multiScreen_.ApplyInput(0, currentInput_.load());
    multiScreen_.Enable(false);
    RaiseOsdEvent(GetOwner(), "onPCMode");
}

void OSDPlugin::OnConfigChanged()
{
    std::vector<std::uint32_t> products;
    // With no product display left, nothing justifies holding the input devices or keeping the
    // computer awake, whatever the current input is.
    if (!TestSystemInfo::GetProductDisplays(Probe(), products)) {
        SendServiceCommand("unlock");
        Platform::Power::SetThreadExecutionState(ES_CONTINUOUS);
        if (peers_.zentuService != nullptr) {
            peers_.zentuService->SetPcMode(true);
        }
        multiScreen_.Enable(false);
        return;
    }
    // On the computer's own input there is no external picture to arrange for. Past this point an
    // external input is showing.
    if (currentInput_.load() == GetComputerInput(0)) {
        return;
    }
    std::vector<DisplayInfo> screens;
    // More than one screen means another one can take over, so the control is enabled, told the
    // input and then engaged, in that order.
    if (peers_.displays != nullptr && peers_.displays->GetScreens(screens) && screens.size() > 1) {
        multiScreen_.Enable(true);
        multiScreen_.ApplyInput(0, currentInput_.load());
        multiScreen_.Engage();
        return;
    }
    if (peers_.lumiraService != nullptr) {
        // Reached with at most one screen, or when the screens could not be read. Both arguments
        // are 1 for a single active display and 0 for several.
        const std::int32_t restart = HasSeveralDisplays() ? 0 : 1;
        static_cast<void>(peers_.lumiraService->RestartInputDevices(restart, restart));
    }
    multiScreen_.Enable(false);
}

void OSDPlugin::EngageMultiScreen() { multiScreen_.Engage(); }

void OSDPlugin::InitMultiScreen() { multiScreen_.Init(); }

void OSDPlugin::ForwardToMultiScreen(std::uint32_t type, const SystemEventArgs* args)
{
    multiScreen_.OnSystemEvent(type, args);
}

} // namespace Lumira
