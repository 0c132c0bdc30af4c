/*
 * Waits for the plug-ins it depends on, then turns system and data events into jobs for one worker
 * and raises the results as its own events. SetReady and OnPluginState both lead to the one
 * start-up job, which prepares brightness, view mode and the stored modes before the state becomes
 * Ready; system and data events that come earlier are dropped. Jobs reach the plug-in through
 * link_, which is cut when it stops, so a job left over cannot touch an object that is gone.
 */
#include "Vistrel/plugins/osd/OSDCalPlugin.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IGdi.h"
#include "Vistrel/core/features/ILumiraService.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/features/IZentuService.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/jobs/MemberFuncJob.h"
#include "Vistrel/core/jobs/MemberFuncJob_T1.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T1.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/system/GlobalNames.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/events/VcpEventArgs.h"
#include "Vistrel/core/events/HDREventArg.h"
#include "Vistrel/plugins/osd/FactoryCalibration.h"
#include "Vistrel/plugins/osd/OSDDataChangeJob.h"

#include "Platform/core/Clock.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/power/ExecutionState.h"

namespace Lumira {

namespace {


// Session-change codes.
constexpr WPARAM ConsoleConnect = 1;
constexpr WPARAM ConsoleDisconnect = 2;
constexpr WPARAM SessionLock = 7;
constexpr WPARAM SessionUnlock = 8;

// Shared by every instance in the process: a lock seen by one is undone by any unlock.
std::atomic<std::int32_t> g_sessionLocked{0};
// The comma expression registers the reset while statics are initialised; the bool exists only to
// carry that call.
const bool g_sessionLockedReset = (Platform::RegisterProcessReset([] { g_sessionLocked.store(0); }), true);

} // namespace

OSDCalPlugin::OSDCalPlugin(IProduct* owner) : PlugInBase(owner, Id)
{
    brightness_.SetDefaultBrightness(DefaultBrightnessPercent);
}

OSDCalPlugin::~OSDCalPlugin()
{
    // Listening ends first, so no event can post a new job while the link is cut and the worker is
    // deleted.
    listener_.UnlistenAll();
    StopTracking();
    link_.Cut();
    LumiraThread::StopAndDelete(worker_);
}

bool OSDCalPlugin::SessionLocked() { return g_sessionLocked.load() != 0; }

std::int32_t OSDCalPlugin::SetReady()
{
    const std::int32_t previous = GetState();
    ChangeState(Starting);
    if (!worker_) {
        worker_ = std::make_unique<LumiraThread>();
    }
    // The worker runs before Listen, because a state event can lead straight to a Post, which
    // needs it.
    worker_->Start();
    IProduct* owner = GetOwner();
    storage_ = dynamic_cast<IStorage*>(owner);
    peers_ = OsdPeers::Find(owner);
    SetDependencies({PluginIds::Displays, PluginIds::Ddc, PluginIds::WmiBrightness, PluginIds::DisplayService,
                     PluginIds::GdiGamma, PluginIds::GraphicsColour});
    // Listening starts before the check, so a plug-in that becomes ready in between is not missed.
    // If both this path and OnPluginState see everything ready, startUpPosted_ lets one job
    // through.
    OsdPeers::Listen(listener_, owner, this, this);
    if (CheckDependenciesReady()) {
        PostStartUp();
    }
    return previous;
}

void OSDCalPlugin::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    SetDependencyState(pluginId, state);
    if (!IsReadyNow() && CheckDependenciesReady()) {
        PostStartUp();
    }
}

void OSDCalPlugin::PostStartUp()
{
    // exchange returns the old value, so of two threads arriving together only the one that gets
    // false posts.
    if (!startUpPosted_.exchange(true)) {
        Post(std::make_shared<MemberFuncJob<OSDCalPlugin>>(link_.Link(), &OSDCalPlugin::StartUp), nullptr);
    }
}

void OSDCalPlugin::OnStop()
{
    // Stopped, not deleted: a late caller finds a worker that takes nothing.
    if (worker_ != nullptr) {
        worker_->Stop(LumiraThread::StopWaitMs);
    }
    // Waits for a job still running on a worker the stop gave up on.
    link_.Cut();
}


bool OSDCalPlugin::Post(const std::shared_ptr<ILumiraJob>& job, std::shared_ptr<IWorkToken>* token)
{
    // Without an executor or a worker the answer is false and the job is dropped; the event
    // handlers here do not look at the result.
    IExecute* executor = GetExecutor();
    return executor != nullptr && worker_ != nullptr &&
           executor->ExecuteOn(worker_.get(), Delegate(job), token, PostKind::InlineOrPriority);
}

// A 32-bit count of milliseconds wraps after about 49.7 days, so the age of a change has to be
// taken as an unsigned difference.
void OSDCalPlugin::RecordModeChange() { lastModeChange_.store(Platform::GetClock().TickCount32()); }

bool OSDCalPlugin::IsHdrOutput(std::uint32_t display) const
{
    DisplayInfo record;
    return peers_.displays != nullptr && peers_.displays->GetDisplayInfo(display, record) && OSD_ViewMode::IsHdrOutput(record);
}

void OSDCalPlugin::StartUp()
{
    ChangeState(Starting);
    const std::uint32_t product = ProductDisplay();
    brightness_.Init(peers_.ddc, peers_.wmi, GetOwner());
    // viewMode_ is handed brightness_, so that one is set up before it.
    viewMode_.Init(product, peers_.displays, peers_.ddc, peers_.gdi, &brightness_, GetOwner());
    // A missing or damaged file leaves the modes at their defaults.
    static_cast<void>(modes_.Read(storage_));
    if (!IsHdrOutput(product) && TestSystemInfo::IsSupportedPlatform() && !TestSystemInfo::ReadFeatureByte()) {
        CheckFactoryCalibration(product);
    }
    // Set last: from here on events post jobs that use the members prepared above.
    ChangeState(Ready);
}

void OSDCalPlugin::CheckFactoryCalibration(std::uint32_t display)
{
    FactoryCalibration(storage_, Probe(), &viewMode_, [this] { RecordModeChange(); }).Check(display);
}

void OSDCalPlugin::ResumeSession()
{
    const std::uint32_t product = ProductDisplay();
    if (!TestSystemInfo::IsSupportedPlatform() || TestSystemInfo::IsProductDisplay(Probe(), product)) {
        return;
    }
    const std::int32_t mode = CurrentMode(product);
    // Stamped before the mode is set, so that an echo coming back during SetMode already finds the
    // new time.
    RecordModeChange();
    if (!viewMode_.SetMode(product, mode)) {
        DebugPrintW("[OSDCalPlugin::ResumeSession] view mode %d was not set again.\n", static_cast<int>(mode));
    }
    ApplyModeSettings(product, mode);
}

// Execution state belongs to the thread that set it, so this has to run on the worker; a call from
// the event's thread would leave the worker's request in force.
void OSDCalPlugin::OnConfigChanged()
{
    std::vector<std::uint32_t> products;
    if (!TestSystemInfo::GetProductDisplays(Probe(), products)) {
        // No product display left to keep on: the worker's display-required request is withdrawn.
        static_cast<void>(Platform::Power::SetThreadExecutionState(ES_CONTINUOUS));
    }
}

void OSDCalPlugin::OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args)
{
    if (!IsReadyNow()) {
        return;
    }
    const auto* message = dynamic_cast<const WmNotificationArgs*>(args);
    if (message == nullptr) {
        return;
    }
    if (eventId == SystemEventId::PrivateMessage) {
        Post(std::make_shared<MemberFuncJob_T_T1<OSDCalPlugin, bool, WmNotificationArgs>>(
                 link_.Link(), &OSDCalPlugin::HandleWindowMessage, *message),
             nullptr);
    } else if (eventId == SystemEventId::SessionChange) {
        switch (message->wParam) {
        case ConsoleConnect:
        case SessionUnlock:
            // Reading and clearing the flag in one step means that a console connect followed by
            // an unlock posts one resume, not two.
            if (g_sessionLocked.exchange(0) == 1) {
                Post(std::make_shared<MemberFuncJob<OSDCalPlugin>>(link_.Link(), &OSDCalPlugin::ResumeSession), nullptr);
            }
            break;
        case ConsoleDisconnect:
        case SessionLock:
            g_sessionLocked.store(1);
            break;
        default:
            break;
        }
    }
}

bool OSDCalPlugin::HandleWindowMessage(WmNotificationArgs message)
{
    if (message.message != OsdNotifyMessage) {
        return false;
    }
    // Only a message with lParam 0 makes a step; repeats that carry a count are logged and
    // ignored.
    if (message.lParam != 0) {
        DebugPrintW("[WM_GLINT_OSD_NOTIFY] repeate count  = %d", static_cast<int>(message.lParam));
        return false;
    }
    const std::uint32_t product = ProductDisplay();
    if (message.wParam == BrightnessDownKey) {
        brightness_.StepDown(product, 1);
        return true;
    }
    if (message.wParam == BrightnessUpKey) {
        brightness_.StepUp(product, 1);
        return true;
    }
    return false;
}

void OSDCalPlugin::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (!IsReadyNow() || args == nullptr) {
        return;
    }
    const auto postChange = [this](PluginID source, OSDDataEventArgs change) {
        Post(std::make_shared<OSDDataChangeJob<OSDCalPlugin>>(&OSDCalPlugin::ForwardControlEvent, link_.Link(), source,
                                                              std::move(change)),
             nullptr);
    };
    switch (sourceId) {
    case PluginIds::Ddc:
        if (const auto* vcp = dynamic_cast<const VcpEventArgs*>(args)) {
            // The product display's events go through the worker, where ForwardControlEvent fills
            // in or drops them by code. Those of other displays skip that filter.
            if (vcp->display == ProductDisplay()) {
                postChange(PluginIds::Ddc, OSDDataEventArgs::From(*vcp));
            } else {
                RaiseControlEvent(OSDDataEventArgs::From(*vcp)); // another display: passed on at once
            }
        } else if (args->name == "night_schedule_on" || args->name == "night_schedule_off") {
            if (IProduct* owner = GetOwner()) {
                owner->RaiseData(Id, args);
            }
        }
        break;
    case PluginIds::Displays:
        if (args->name == "ConfigChanged") {
            Post(std::make_shared<MemberFuncJob<OSDCalPlugin>>(link_.Link(), &OSDCalPlugin::OnConfigChanged), nullptr);
        } else if (args->name.starts_with(GlobalNames::HdrEvent)) {
            const auto* hdr = dynamic_cast<const HDREventArg*>(args);
            // StartUp skips the calibration check while the output is HDR; this is where it is
            // made up once HDR goes off.
            if (hdr != nullptr && hdr->hdr == 0 && TestSystemInfo::IsSupportedPlatform() &&
                !TestSystemInfo::ReadFeatureByte()) {
                Post(std::make_shared<MemberFuncJob_T1<OSDCalPlugin, void, std::uint32_t>>(
                         link_.Link(), &OSDCalPlugin::CheckFactoryCalibration, ProductDisplay()),
                     nullptr);
            }
        }
        break;
    case PluginIds::WmiBrightness:
        if (args->name == "wmibrightness") {
            // Built with zeros: ForwardControlEvent reads the brightness later, on the worker.
            postChange(PluginIds::WmiBrightness, OSDDataEventArgs(ProductDisplay(), VcpCode::Brightness, 0, 0, 0));
        }
        break;
    default:
        break;
    }
}

void OSDCalPlugin::ForwardControlEvent(PluginID source, OSDDataEventArgs args)
{
    // Three kinds get through. Brightness from WMI is read now: an event built with current 0 goes
    // out as 70 if GetBrightness returns 70. A display mode has its reported value replaced by
    // CurrentMode. Brightness from DDC passes unchanged. A DDC event with another code matches
    // none of them and stops at the return.
    if (args.code == VcpCode::Brightness && source == PluginIds::WmiBrightness) {
        std::int32_t minimum = 0, maximum = 0;
        args.current = brightness_.GetBrightness(args.display, minimum, maximum);
    } else if (args.code == VcpCode::DisplayMode) {
        args.current = CurrentMode(args.display);
    } else if (args.code != VcpCode::Brightness || source != PluginIds::Ddc) {
        return;
    }
    RaiseControlEvent(args);
}

void OSDCalPlugin::RaiseControlEvent(const OSDDataEventArgs& args)
{
    if (IProduct* owner = GetOwner()) {
        const VcpEventArgs vcp = args.ToVcp();
        // vcp lives only until this function returns, so a listener must not keep the pointer.
        owner->RaiseData(Id, &vcp);
    }
}

} // namespace Lumira
