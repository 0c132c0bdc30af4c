/*
 * Adds product display selection, HDR tracking and colour profile syncing to the base displays
 * plug-in. Enumerate makes the product display current on the first run or when the stored one is
 * gone, and GetDefaultDisplay falls back to a manufacturer match until the plug-ins it needs are
 * ready. SetReady arms two timers; a timer tick goes through Tick, which posts the actual poll to
 * that poll's own thread and raises a polling event. Each Poll's mutex guards its thread, token
 * and enabled flag. Timer and poll jobs reach the plug-in only through its link, so the destructor
 * has to cut the link before it takes the threads down.
 */
#include "Vistrel/plugins/displays/DisplaysManager_NorvikAIO.h"

#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/jobs/DelayJob.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/system/GlobalNames.h"
#include "Vistrel/core/tables/ColorModePresetTable.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/plugins/displays/DefaultColorProfile.h"
#include "Vistrel/core/events/HDREventArg.h"
#include "Vistrel/plugins/displays/DisplayChangeEventArgs.h"
#include "Vistrel/plugins/displays/ReEnumDisplayJob_Vistrel.h"

#include "Platform/core/Clock.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/display/ColorProfiles.h"
#include "Platform/modules/ModuleLoader.h"

#include <algorithm>
#include <map>
#include <vector>

namespace Lumira {

namespace {


// The HDR state "display.hdr" last reported, for the whole process; only the
// HDR poll thread touches it.
std::atomic<std::int32_t> g_lastReportedHdr{0};
const bool g_lastReportedHdrReset = (Platform::RegisterProcessReset([] { g_lastReportedHdr.store(0); }), true);

} // namespace

// Members initialise in the order the class declares them, not the order listed here, so
// dxgiModule_ has to be declared ahead of dxgi_, which takes its handle.
DisplaysManager_NorvikAIO::DisplaysManager_NorvikAIO(IProduct* owner)
    : DisplaysManager(owner),
      readyTrigger_(owner, [this](std::int32_t argument) { SelectProductDisplay(argument); }, 0),
      dxgiModule_(DXGI_API::LoadModule()),
      dxgi_(dxgiModule_)
{
}

DisplaysManager_NorvikAIO::~DisplaysManager_NorvikAIO()
{
    // The trigger's callback captures a raw this, which CutLink does not cover, so the trigger is
    // stopped separately and first.
    readyTrigger_.Stop();
    // Waits for a re-enumeration, tick or poll still using the plug-in.
    CutLink();
    for (Poll* poll : {&hdrPoll_, &profilePoll_}) {
        std::unique_ptr<LumiraThread> thread;
        {
            std::lock_guard lock(poll->mutex);
            poll->token.Stop();
            // Moving the thread out under the lock leaves poll->thread empty; the stop below then
            // runs unlocked and does not hold up anyone waiting for the mutex.
            thread = std::move(poll->thread);
        }
        LumiraThread::StopAndDelete(thread);
    }
    if (dxgiModule_ != nullptr) {
        Platform::FreeLibrary(dxgiModule_);
    }
}

bool DisplaysManager_NorvikAIO::GetName(std::string& name) const
{
    name = "DisplaysManager_NorvikAIO";
    return true;
}

DisplayProbe DisplaysManager_NorvikAIO::Probe()
{
    DisplayProbe probe;
    probe.display = this;
    if (IProduct* owner = GetOwner()) {
        probe.ddcPlugin = owner->FindPlugin(PluginIds::Ddc);
        // Null when the plug-in is absent or does not implement IDdc, since dynamic_cast passes
        // null through.
        probe.ddc = dynamic_cast<IDdc*>(probe.ddcPlugin);
    }
    return probe;
}

std::int32_t DisplaysManager_NorvikAIO::SetReady()
{
    const std::int32_t previous = DisplaysManager::SetReady();
    TestSystemInfo::Initialize();

    DisplayInfo current;
    GetDisplayInfo(GetCurrentDisplay(), current);
    // Seeds hdr_ without raising an event. g_lastReportedHdr is left alone, so if HDR is already
    // on, the first poll still reports it.
    hdr_.exchange(dxgi_.EnumOutputs(current.adapterDeviceName) ? 1 : 0);

    StartPollThread(hdrPoll_);
    ArmTimer(hdrPoll_, HdrTimerId, StartPollIntervalMs, &DisplaysManager_NorvikAIO::OnHdrTimer);
    const DisplayProbe probe = Probe();
    // When this branch is skipped profilePoll_ gets no thread, and Tick then drops its ticks even
    // if EnableProfilePolling arms the timer later.
    if (!TestSystemInfo::IsProductDisplay(probe, TestSystemInfo::GetProductDisplayIndex(probe))) {
        StartPollThread(profilePoll_);
        ArmTimer(profilePoll_, ProfileTimerId, StartPollIntervalMs, &DisplaysManager_NorvikAIO::OnProfileTimer);
    }
    return previous;
}

// Only the timers end here; the poll threads live on until the destructor.
void DisplaysManager_NorvikAIO::OnStop()
{
    for (Poll* poll : {&hdrPoll_, &profilePoll_}) {
        std::lock_guard lock(poll->mutex);
        poll->token.Stop();
    }
}

void DisplaysManager_NorvikAIO::Enumerate()
{
    productDisplay_.exchange(0);
    // Read before the base enumeration, which chooses a current display and may store a different
    // uid.
    const std::string stored = LoadStoredDisplayUid();
    DisplaysManager::Enumerate();
    RefreshTopology();

    // The technologies are looked up on a copy, outside the map's lock, and written back by id. A
    // display that vanished in between is not re-added, and one that appeared is left as it is.
    std::map<std::uint32_t, std::int32_t> technologies;
    for (const auto& [id, record] : Displays().Copy()) {
        technologies[id] = OutputTechnologyOf(record);
    }
    Displays().Locked([&](auto& items) {
        for (auto& [id, record] : items) {
            if (const auto found = technologies.find(id); found != technologies.end()) {
                record.outputTechnology = found->second;
            }
        }
    });

    if (TestSystemInfo::IsSupportedPlatform()) {
        // A display change must not take the user's control display away:
        // only the first enumeration, or one that lost it, picks the panel.
        const bool keep = enumerated_.exchange(true) && FindDisplayByUid(stored, false) != 0;
        if (!keep) {
            SelectProductDisplay(0);
        }
        SetProductDisplay(static_cast<std::int32_t>(GetCurrentDisplay()));
    }
    TestSystemInfo::LoadTestConfig();
}

void DisplaysManager_NorvikAIO::ScheduleReEnumeration(std::uint32_t delayMs)
{
    RunOnDisplayThread(Delegate(std::make_shared<ReEnumDisplayJob_Vistrel>(LinkTo<IDisplay>(this), delayMs)), nullptr);
}

// Not a plain getter: it arms readyTrigger_, whose callback makes the product display current.
// Until the dependencies are ready it answers from active displays alone: the first whose
// manufacturer contains the text (case-sensitive), else the first in the list, else 0.
std::uint32_t DisplaysManager_NorvikAIO::GetDefaultDisplay()
{
    readyTrigger_.SetDependencies({PluginIds::Ddc, PluginIds::WmiBrightness});
    readyTrigger_.FireWhenReady();
    if (readyTrigger_.CheckDependenciesReady()) {
        return GetCurrentDisplay();
    }
    std::vector<DisplayInfo> active;
    GetActiveDisplays(active);
    const auto norvik = std::find_if(active.begin(), active.end(), [](const DisplayInfo& record) {
        return record.manufacturer.find("Norvik") != std::string::npos;
    });
    if (norvik != active.end()) {
        return norvik->displayId;
    }
    return active.empty() ? 0 : active.front().displayId;
}

bool DisplaysManager_NorvikAIO::RefreshAndReport()
{
    const bool result = DisplaysManager::RefreshAndReport();
    if (IsOnDisplayThread()) {
        Platform::GetClock().SleepFor(Platform::Milliseconds(BusyAfterRefreshMs));
    } else {
        // Another caller is not held up; the plug-in's thread waits all the same.
        RunOnDisplayThread(Delegate(std::make_shared<DelayJob>(BusyAfterRefreshMs)), nullptr);
    }
    return result;
}

// The argument only fits the trigger's callback signature; its value is ignored.
void DisplaysManager_NorvikAIO::SelectProductDisplay(std::int32_t)
{
    SetCurrentDisplay(TestSystemInfo::GetProductDisplayIndex(Probe()));
}

// Polls

void DisplaysManager_NorvikAIO::StartPollThread(Poll& poll)
{
    std::lock_guard lock(poll.mutex);
    // A repeated call keeps the thread that is already running.
    if (!poll.thread) {
        poll.thread = std::make_unique<LumiraThread>();
        poll.thread->Start();
    }
}

// Hold yields nothing once the link is cut, so a late job does no work; while it holds, CutLink
// waits for the work to finish.
std::shared_ptr<ActionJob> DisplaysManager_NorvikAIO::LinkedJob(Work work)
{
    return std::make_shared<ActionJob>([link = LinkTo(this), work](ActionJob&, JobResult&, IWorkToken*) {
        if (const auto plugin = link.Hold()) {
            (plugin.Get()->*work)();
        }
    });
}

void DisplaysManager_NorvikAIO::ArmTimer(Poll& poll, UINT_PTR timerId, std::uint32_t intervalMs, Work tick)
{
    IExecute* executor = GetExecutor();
    std::lock_guard lock(poll.mutex);
    // Checked under the same lock that EnablePolling uses to clear the flag, so a poll switched
    // off just before this point is not armed again.
    if (!poll.enabled || executor == nullptr) {
        return;
    }
    executor->SetTimer(timerId, intervalMs, true, LinkedJob(tick), &poll.token);
}

void DisplaysManager_NorvikAIO::EnablePolling(Poll& poll, UINT_PTR timerId, bool on, std::uint32_t intervalMs,
                                              Work tick)
{
    {
        // The scope ends before ArmTimer because that locks poll.mutex itself.
        std::lock_guard lock(poll.mutex);
        poll.enabled = on;
        if (!on) {
            poll.token.Stop();
            return;
        }
    }
    ArmTimer(poll, timerId, intervalMs, tick);
}

void DisplaysManager_NorvikAIO::EnableProfilePolling(bool on, std::uint32_t intervalMs, std::uint32_t)
{
    EnablePolling(profilePoll_, ProfileTimerId, on, intervalMs, &DisplaysManager_NorvikAIO::OnProfileTimer);
}

void DisplaysManager_NorvikAIO::EnableHdrPolling(bool on, std::uint32_t intervalMs, std::uint32_t)
{
    EnablePolling(hdrPoll_, HdrTimerId, on, intervalMs, &DisplaysManager_NorvikAIO::OnHdrTimer);
}

void DisplaysManager_NorvikAIO::Tick(Poll& poll, Work work)
{
    ILumiraThread* thread = nullptr;
    {
        std::lock_guard lock(poll.mutex);
        // The raw pointer stays valid after the unlock because Tick runs inside a linked job, and
        // the destructor cuts the link before it takes the thread.
        thread = poll.thread.get();
    }
    if (thread == nullptr) {
        return;
    }
    if (IExecute* executor = GetExecutor()) {
        auto job = LinkedJob(work);
        // Any later poll supersedes one still queued.
        job->SetJobId(LumiraJobBase::LatestWinsId);
        executor->ExecuteOn(thread, Delegate(job), nullptr, PostKind::InlineOrPriority);
    }
    // Raised on every tick that finds a thread, without waiting for the poll's result.
    if (IProduct* owner = GetOwner()) {
        const DataEventArgs polling{std::string(GlobalNames::PollingEvent)};
        owner->RaiseData(Id, &polling);
    }
}

void DisplaysManager_NorvikAIO::OnProfileTimer() { Tick(profilePoll_, &DisplaysManager_NorvikAIO::PollColourProfile); }

void DisplaysManager_NorvikAIO::OnHdrTimer() { Tick(hdrPoll_, &DisplaysManager_NorvikAIO::PollHdr); }

void DisplaysManager_NorvikAIO::PollHdr()
{
    IProduct* owner = GetOwner();
    // The OSD plug-in is only a gate here. While it is missing hdr_ is not refreshed, and a change
    // is reported by the first poll that finds it.
    if (owner == nullptr || owner->FindPlugin(PluginIds::Osd) == nullptr) {
        return;
    }
    DisplayInfo record;
    GetDisplayInfo(TestSystemInfo::GetProductDisplayIndex(Probe()), record);
    const std::int32_t hdr = dxgi_.EnumOutputs(record.adapterDeviceName) ? 1 : 0;
    hdr_.exchange(hdr);
    // Only changes are reported: with 0 stored, a reading of 1 raises the event and stores 1, the
    // next 1 is silent, and a 0 raises it again.
    if (hdr != g_lastReportedHdr.load()) {
        const HDREventArg changed(hdr);
        owner->RaiseData(Id, &changed);
        g_lastReportedHdr.store(hdr);
    }
}

void DisplaysManager_NorvikAIO::PollColourProfile()
{
    IProduct* owner = GetOwner();
    auto* osd = ExistingPluginAs<IOsd>(owner, PluginIds::Osd);
    if (osd == nullptr || !TestSystemInfo::IsSupportedPlatform()) {
        return;
    }
    const std::uint32_t display = GetCurrentDisplay();
    DisplayInfo record;
    GetDisplayInfo(display, record);
    const std::string profile = DefaultProfileName(record.monitorDeviceId);
    if (profile.empty()) {
        return;
    }
    const DisplayProbe probe = Probe();
    const std::uint32_t product = TestSystemInfo::GetProductDisplayIndex(probe);
    // The panel class comes from the product display, while the profile, the mode read and the
    // writes below concern the current display.
    const MonitorType panelClass = ColorModeDisplayKind(TestSystemInfo::IsSupportedPlatformDisplay(probe, product),
                                                        TestSystemInfo::IsExcludedPlatformDisplay(probe, product),
                                                        TestSystemInfo::HasMatchingDisplay(),
                                                        TestSystemInfo::IsSecondAllInOneModel());
    std::uint16_t minimum = 0;
    std::uint16_t maximum = 0;
    std::uint16_t mode = 0;
    // The result is not checked; a read that fills nothing in leaves mode at 0 for
    // ColorModesToSync.
    osd->GetValue(display, VcpCode::DisplayMode, minimum, maximum, mode);
    for (const std::int32_t wanted : ColorModesToSync(panelClass, profile, mode)) {
        osd->ApplyViewMode(display, static_cast<std::uint16_t>(wanted));
    }
}

} // namespace Lumira
