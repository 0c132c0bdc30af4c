// The on-screen-display plug-in's relay: the DDC, displays, WMI brightness and
// volume plug-ins' events become its own control-code events, with the
// monitor kept in step on the way.
#include "Vistrel/plugins/osd/OSDPlugin.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/events/VcpEventArgs.h"
#include "Vistrel/plugins/osd/OSDDataChangeJob.h"

#include "Platform/core/Clock.h"
#include "Platform/desktop/LastInput.h"

namespace Lumira {

namespace {

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Milliseconds since the user's last key press or pointer move.
std::uint32_t IdleMs()
{
    const std::uint32_t now = Platform::GetClock().TickCount32();
    Platform::LASTINPUTINFO info;
    // On failure the largest value stands for a long idle time, so the activity test in
    // ForwardControlEvent is false and the monitor is not written.
    if (!Platform::GetLastInputInfo(&info)) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    std::uint32_t idle = now - info.dwTime;
    if (now < info.dwTime) {
        --idle; // the tick count wrapped since the input
    }
    return idle;
}

} // namespace

void OSDPlugin::PostChange(PluginID source, OSDDataEventArgs args)
{
    auto job = std::make_shared<OSDDataChangeJob<OSDPlugin>>(&OSDPlugin::ForwardControlEvent, link_.Link(), source,
                                                             std::move(args));
    Post(job, nullptr, PostKind::InlineOrPriority);
}

// Sorts events by the plug-in that sent them. Changes on the product display are queued through
// PostChange, so that ForwardControlEvent can fill in values and update state; the rest are passed
// on directly, turned into a posted call, or dropped. Nothing happens before the plug-in is ready
// or without arguments.
void OSDPlugin::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (!IsReadyNow() || args == nullptr) {
        return;
    }
    const std::uint32_t product = ProductDisplay();
    switch (sourceId) {
    case PluginIds::Ddc:
        if (const auto* vcp = dynamic_cast<const VcpEventArgs*>(args)) {
            if (vcp->display == product) {
                PostChange(PluginIds::Ddc, OSDDataEventArgs::From(*vcp));
            } else {
                RaiseControlEvent(OSDDataEventArgs::From(*vcp)); // another display: passed on as it is
            }
        } else if (args->name == "night_schedule_on" || args->name == "night_schedule_off") {
            if (IProduct* owner = GetOwner()) {
                owner->RaiseData(Id, args);
            }
        }
        break;
    case PluginIds::Displays:
        if (args->name == "control_disp_changed") {
            break;
        }
        // One event may post both calls: ConfigChanged, while currentInput_ is not the computer's
        // input, posts OnConfigChanged first and then EngageMultiScreen.
        if (args->name == "ConfigChanged" && currentInput_.load() != GetComputerInput(0)) {
            PostCall(&OSDPlugin::OnConfigChanged, PostKind::InlineOrPriority);
        }
        PostCall(&OSDPlugin::EngageMultiScreen, PostKind::InlineOrPriority);
        break;
    case PluginIds::WmiBrightness:
        if (args->name == "wmibrightness") {
            // The last zero is a placeholder: ForwardControlEvent reads the brightness when the
            // job runs, so the event carries the value of that moment. The volume and mute events
            // below leave their value to ForwardAudioEvent in the same way.
            PostChange(PluginIds::WmiBrightness, OSDDataEventArgs(product, VcpCode::Brightness, 0, 0, 0));
        }
        break;
    case PluginIds::Volume:
        if (Contains(args->name, ".volume")) {
            PostChange(PluginIds::Volume, OSDDataEventArgs(product, VcpCode::Volume, 0, 100, 0));
        } else if (Contains(args->name, ".mute")) {
            PostChange(PluginIds::Volume, OSDDataEventArgs(product, VcpCode::Mute, 0, 1, 0));
        }
        break;
    default:
        break;
    }
}

void OSDPlugin::ForwardControlEvent(PluginID source, OSDDataEventArgs args)
{
    switch (args.code) {
    case VcpCode::InputSource: {
        const std::int32_t input = args.current;
        const std::int32_t computer = GetComputerInput(0);
        if ((input != computer && !IsExternalInput(input)) || input == currentInput_.load()) {
            return; // an unexpected input, or the one already shown
        }
        // Recorded before the mode change and the event, so code reached from either sees the new
        // input. ForwardAudioEvent also decides by it whether to write to the monitor.
        currentInput_ = input;
        if (input == computer) {
            EnterPcMode();
        } else {
            EnterGameMode();
        }
        RaiseControlEvent(args);
        return;
    }
    case VcpCode::Brightness:
        if (source == PluginIds::WmiBrightness) {
            std::int32_t minimum = 0, maximum = 0;
            args.current = brightness_.GetBrightness(args.display, minimum, maximum);
            // A WMI change is copied to the monitor only when the user was active within the
            // window; the event is raised either way.
            if (IdleMs() < UserInputWindowMs) {
                sync_.WriteToMonitor(args.display, VcpCode::Brightness, args.current);
            }
            RaiseControlEvent(args);
        } else if (source == PluginIds::Ddc) {
            RaiseControlEvent(args);
        }
        return;
    case VcpCode::DisplayMode:
        ForwardViewModeEvent(source, args);
        return;
    case VcpCode::Volume:
    case VcpCode::Mute:
        ForwardAudioEvent(source, args);
        return;
    case VcpCode::Contrast:
    case VcpCode::ColorPreset:
    case VcpCode::RedGain:
    case VcpCode::GreenGain:
    case VcpCode::BlueGain:
        RaiseControlEvent(args);
        return;
    default:
        return;
    }
}

void OSDPlugin::ForwardViewModeEvent(PluginID source, const OSDDataEventArgs& args)
{
    OSDDataEventArgs raised = args;
    raised.current = viewMode_.GetCurrentMode(args.display);
    IExecute* executor = GetExecutor();
    if (source == PluginIds::Ddc && args.display == ProductDisplay() && executor != nullptr) {
        // A new mode may bring its own brightness: read it once the monitor has settled.
        auto later = std::make_shared<ActionJob>([link = link_.Link()](ActionJob&, JobResult&, IWorkToken*) {
            Platform::GetClock().SleepFor(Platform::Milliseconds(ViewModeSettleMs));
            if (const auto plugin = link.Hold()) {
                plugin->SyncBrightnessLater(0);
            }
        });
        // The job gets a thread of its own because it sleeps. It holds the link only after the
        // sleep, so the wait does not keep the plug-in alive, and a plug-in gone by then is
        // skipped. The event below does not wait for it.
        executor->RunOnNewThread(Delegate(later));
    }
    RaiseControlEvent(raised);
}

// A change from the volume plug-in is read afresh, written to the monitor while an external input
// is shown, and raised. A change from any other source is raised as it came and not written back,
// since that would echo the monitor's own change.
void OSDPlugin::ForwardAudioEvent(PluginID source, const OSDDataEventArgs& args)
{
    OSDDataEventArgs event = args;
    const bool fromVolume = source == PluginIds::Volume;
    if (fromVolume) {
        event.current = event.code == VcpCode::Volume ? Volume() : MuteValue();
    }
    // While the monitor shows the computer, volume and mute stay on the computer.
    if (fromVolume && IsExternalInput(currentInput_.load())) {
        sync_.WriteToMonitor(event.display, event.code, event.current);
    }
    if (!fromVolume) {
        RaiseControlEvent(event);
        return;
    }
    RaiseControlEvent(OSDDataEventArgs(event.display, VcpCode::Volume, 0, 100, Volume()));
    const std::int32_t mute = MuteValue();
    // Volume is raised for each change from the volume plug-in, mute only when it differs from the
    // last one raised here: going from 30 to 31 with mute untouched raises volume 31 alone.
    if (mute != lastRaisedMute_) {
        lastRaisedMute_ = mute;
        RaiseControlEvent(OSDDataEventArgs(event.display, VcpCode::Mute, Muted, Unmuted, mute));
    }
}

void OSDPlugin::RaiseControlEvent(const OSDDataEventArgs& args)
{
    IProduct* owner = GetOwner();
    if (owner == nullptr) {
        return;
    }
    // The conversion makes a local copy, so the caller's args keep their code. The pointer handed
    // to RaiseData is good for that call alone.
    VcpEventArgs vcp = args.ToVcp();
    // The Marlo monitor's brightness lives in 229; the user interface knows brightness as 16.
    if (vcp.code == VcpCode::ManufacturerBrightness && TestSystemInfo::IsMarloMonitorAt(vcp.display)) {
        vcp.code = VcpCode::Brightness;
    }
    owner->RaiseData(Id, &vcp);
}

} // namespace Lumira
