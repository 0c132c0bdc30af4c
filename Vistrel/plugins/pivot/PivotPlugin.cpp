#include "Vistrel/plugins/pivot/PivotPlugin.h"

#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IDisplayTopology.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/system/GlobalNames.h"
#include "Vistrel/core/threads/IExecute.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/display/DisplaySettings.h"

#include <array>
#include <charconv>

namespace Lumira {

namespace {

// Marks a slot without a reading yet, so that the first value seen does not count as a change.
constexpr std::uint32_t NoValue = 0xFFFF;

// The slots follow the position in the list of active displays, not the display id.
struct LastSensorValues {
    std::mutex mutex;
    std::array<std::uint32_t, PivotPlugin::MaxDisplays> values;
    LastSensorValues() { values.fill(NoValue); }
};

LastSensorValues& LastValues()
{
    static LastSensorValues table;
    // The static initialiser registers the reset exactly once, on first use; the comma expression
    // only supplies a value for it.
    static const bool registered = (Platform::RegisterProcessReset([] { PivotPlugin::ResetLastSensorValues(); }), true);
    (void)registered;
    return table;
}

int DegreesOfSensor(std::uint32_t value)
{
    // 1 and unknown values alike give 0 degrees, so a caller that must tell them apart has to
    // check for 1 to 4 first, as PollOnce does.
    switch (value) {
    case 2: return 90;
    case 3: return 180;
    case 4: return 270;
    default: return 0;
    }
}

// Leading decimal digits, as a text-to-integer conversion reads them; 0 for none.
int ToInteger(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return 0;
    }
    int value = 0;
    const char* first = text.data() + start;
    // from_chars does not accept a plus sign, so it is skipped by hand. Text after the digits is
    // ignored, "12ab" gives 12, and a number too large for int gives 0.
    if (*first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

} // namespace

PivotPlugin::PivotPlugin(IProduct* owner) : PlugInBase(owner, Id) {}

PivotPlugin::~PivotPlugin()
{
    // The order matters: first no more events, then no more ticks, and only then does the worker
    // go, so that no tick posts to a thread being torn down.
    dataListener_.UnlistenAll();
    StopPolling();
    LumiraThread::StopAndDelete(worker_);
}

bool PivotPlugin::GetName(std::string& name) const
{
    name = "PivotPlugin";
    return true;
}

void PivotPlugin::ResetLastSensorValues()
{
    auto& table = LastValues();
    std::lock_guard lock(table.mutex);
    table.values.fill(NoValue);
}

std::int32_t PivotPlugin::SetReady()
{
    const std::int32_t previous = GetState();
    ChangeState(Starting);
    LookUpPlugins();
    // The worker has to exist before polling starts, because PostPoll drops a tick without one.
    StartWorker();
    SetDependencies({PluginIds::Displays, PluginIds::Ddc});
    if (CheckDependenciesReady()) {
        ChangeState(Ready);
        StartPolling();
    }
    // Only a missing setting is filled in; a stored 0 counts as present, so a choice to switch
    // auto-pivot off survives the next start.
    if (!HasAutoPivotSetting(0)) {
        SetAutoPivotEnabled(0, true);
    }
    ListenToData(PluginIds::Displays);
    return previous;
}

void PivotPlugin::LookUpPlugins()
{
    KeepReady(displays_, PluginIds::Displays);
    KeepReady(ddc_, PluginIds::Ddc);
}

void PivotPlugin::StartWorker()
{
    if (!worker_) {
        worker_ = std::make_unique<LumiraThread>();
    }
    worker_->Start();
}

void PivotPlugin::ListenToData(PluginID id)
{
    if (GetOwner()) {
        dataListener_.ListenTyped(GetOwner(), id, static_cast<IDataEvent*>(this));
    }
}

bool PivotPlugin::CountsPluginState(std::uint32_t pluginId) const { return pluginId == PluginIds::Ddc; }

void PivotPlugin::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    if (!CountsPluginState(pluginId)) {
        return;
    }
    SetDependencyState(pluginId, state);
    // Covers a DDC plug-in that becomes ready after SetReady. StartPolling does nothing while a
    // timer runs, so repeated notices are harmless.
    if (CheckDependenciesReady()) {
        ChangeState(Ready);
        Announce(GetState());
        StartPolling();
    }
}

void PivotPlugin::OnStop() { StopPolling(); }

IStorage* PivotPlugin::Storage() const { return dynamic_cast<IStorage*>(GetOwner()); }

bool PivotPlugin::ReadSetting(std::uint32_t display, std::string_view name, int& value)
{
    DisplayInfo record;
    IStorage* storage = Storage();
    // Each early return leaves value untouched, which lets callers tell a missing setting from a
    // stored 0.
    if (!displays_ || !storage || !displays_->GetDisplayInfo(display, record)) {
        return false;
    }
    std::string uid;
    displays_->GetDisplayUid(record, uid);
    std::string text;
    if (!storage->GetString(IStorage::UserHive, name, text, uid)) {
        return false;
    }
    value = ToInteger(text);
    return true;
}

void PivotPlugin::WriteSetting(std::uint32_t display, std::string_view name, bool on)
{
    DisplayInfo record;
    IStorage* storage = Storage();
    if (!displays_ || !storage || !displays_->GetDisplayInfo(display, record)) {
        return;
    }
    std::string uid;
    displays_->GetDisplayUid(record, uid);
    storage->SetString(IStorage::UserHive, name, on ? "1" : "0", uid);
}

bool PivotPlugin::GetSupportedOrientations(std::uint32_t display, std::vector<int>& orientations)
{
    std::vector<std::int32_t> values;
    if (!ddc_ || !ddc_->GetSupportedValues(display, VcpCode::ScreenOrientation, &values)) {
        return false;
    }
    orientations.assign(values.begin(), values.end());
    return true;
}

bool PivotPlugin::HasOrientationSensor(std::uint32_t display)
{
    std::int32_t minimum = 0, maximum = 0, current = 0;
    if (ddc_) {
        // Failed: preset 0.
        static_cast<void>(ddc_->GetCachedVCP(display, VcpCode::ScreenOrientation, minimum, maximum, current));
    }
    return current != 255;
}

int PivotPlugin::IsAutoPivotEnabled(std::uint32_t display)
{
    int value = 0;
    return ReadSetting(display, GlobalNames::PivotEnabledValue, value) ? value : 0;
}

bool PivotPlugin::HasAutoPivotSetting(std::uint32_t display)
{
    int value = 0;
    return ReadSetting(display, GlobalNames::PivotEnabledValue, value);
}

void PivotPlugin::SetAutoPivotEnabled(std::uint32_t display, bool enabled)
{
    WriteSetting(display, GlobalNames::PivotEnabledValue, enabled);
}

int PivotPlugin::IsRotationLocked(std::uint32_t display)
{
    int value = 0;
    return ReadSetting(display, GlobalNames::LockEnabledValue, value) ? value : 0;
}

void PivotPlugin::SetRotationLock(std::uint32_t display, bool locked)
{
    WriteSetting(display, GlobalNames::LockEnabledValue, locked);
}

int PivotPlugin::GetRotation(std::uint32_t display)
{
    switch (GetDesktopOrientation(display)) {
    case 1: return 90;
    case 2: return 180;
    case 3: return 270;
    default: return 0;
    }
}

bool PivotPlugin::SetRotation(std::uint32_t display, int degrees)
{
    // These are the sensor's codes, 1 to 4, and not the 0 to 3 of the Windows desktop orientation.
    // An angle other than 90, 180 or 270 becomes 1, the unrotated desktop.
    const std::uint32_t code = degrees == 90 ? 2 : degrees == 180 ? 3 : degrees == 270 ? 4 : 1;
    if (auto* topology = dynamic_cast<IDisplayTopology*>(displays_)) {
        topology->SetRotation(display, code);
    }
    return true;
}

bool PivotPlugin::RunOnPivotThread(const Delegate& job, std::shared_ptr<IWorkToken>* token)
{
    IExecute* executor = GetExecutor();
    return worker_ && executor && executor->ExecuteOn(worker_.get(), job, token, PostKind::InlineOrPriority);
}

int PivotPlugin::GetSensorRotation(std::uint32_t display) { return DegreesOfSensor(ReadSensor(display)); }

int PivotPlugin::GetDesktopOrientation(std::uint32_t display)
{
    DisplayInfo record;
    if (!displays_ || !displays_->GetDisplayInfo(display, record)) {
        return 0;
    }
    Platform::DEVMODEW mode;
    if (!Platform::EnumDisplaySettingsW(Platform::Utf8ToUtf16(record.adapterDeviceName).c_str(),
                                        Platform::ENUM_CURRENT_SETTINGS, &mode)) {
        return 0;
    }
    const int orientation = static_cast<int>(mode.dmDisplayOrientation);
    // The shape of the desktop outranks the reported orientation. 1920 x 1080 allows only 0 or 2
    // and otherwise gives 0; 1080 x 1920 allows only 1 or 3, so a reported 0 becomes 1 and
    // GetRotation answers 90.
    if (mode.dmPelsWidth >= mode.dmPelsHeight) {
        return orientation == 0 || orientation == 2 ? orientation : 0;
    }
    return orientation == 1 || orientation == 3 ? orientation : 1;
}

std::uint16_t PivotPlugin::ReadSensor(std::uint32_t display)
{
    std::int32_t minimum = 0, maximum = 0, current = 0;
    if (ddc_) {
        // Failed: preset 0.
        static_cast<void>(ddc_->GetVCP(display, VcpCode::ScreenOrientation, minimum, maximum, current));
    }
    return static_cast<std::uint16_t>(current);
}

void PivotPlugin::StartPolling()
{
    std::lock_guard lock(timerMutex_);
    IExecute* executor = GetExecutor();
    if (polling_ || !displays_ || !ddc_ || !executor) {
        return;
    }
    std::vector<DisplayInfo> active;
    displays_->GetActiveDisplays(active);
    for (const auto& record : active) {
        if (!ddc_->GetSupportedValues(record.displayId, VcpCode::ScreenOrientation, nullptr)) {
            continue;
        }
        pollLink_ = std::make_unique<WeakLinkOwner<PivotPlugin>>(this);
        auto tick = std::make_shared<ActionJob>([link = pollLink_->Link()](ActionJob&, JobResult&, IWorkToken*) {
            if (const auto plugin = link.Hold()) {
                plugin->PostPoll(link);
            }
        });
        polling_ = executor->SetTimer(PollTimerId, pollingIntervalMs_, true, tick, &timer_);
        return;
    }
}

void PivotPlugin::PostPoll(const WeakLink<PivotPlugin>& link)
{
    if (IExecute* executor = GetExecutor(); executor && worker_) {
        executor->ExecuteOn(worker_.get(), Delegate(std::make_shared<AutoPivotPollingJob>(link)), nullptr,
                            PostKind::InlineOrPriority);
    }
}

void PivotPlugin::StopPolling()
{
    std::unique_ptr<WeakLinkOwner<PivotPlugin>> link;
    {
        std::lock_guard lock(timerMutex_);
        link = std::move(pollLink_);
        timer_.Stop();
        polling_ = false;
    }
    // Cut outside the lock: the cut waits for a tick running on another thread.
    link.reset();
}

void PivotPlugin::PollOnce()
{
    if (!displays_) {
        return;
    }
    std::vector<DisplayInfo> active;
    displays_->GetActiveDisplays(active);
    // The position in this list indexes the table of last values, so a longer list must not get
    // past this point.
    if (active.size() >= MaxDisplays) {
        return;
    }
    auto& last = LastValues();
    for (std::size_t i = 0; i < active.size(); ++i) {
        const std::uint32_t id = active[i].displayId;
        if (IsAutoPivotEnabled(id) == 0) {
            continue;
        }
        const int rotation = GetRotation(id);
        const std::uint16_t value = ReadSensor(id);
        bool changed = false;
        {
            std::lock_guard lock(last.mutex);
            if (value != last.values[i]) {
                // The new value is stored in either case, but only a change from a real earlier
                // reading raises the event. It is raised after the lock is released, so its
                // handlers do not run while the table is held.
                changed = last.values[i] != NoValue;
                last.values[i] = value;
            }
        }
        if (changed && GetOwner()) {
            const WmNotificationArgs args(0, 0, 0);
            GetOwner()->OnSystemEvent(SystemEventId::Pivot, &args);
        }
        // A failed read gives 0 and fails the range check, so it never turns the desktop. The
        // second read comes last and only when a turn is due; it must agree, which filters out a
        // monitor still being moved. Example: desktop at 0, sensor 2 twice, so the display is set
        // to 90, and the next poll finds nothing to do.
        if (value >= 1 && value <= 4 && DegreesOfSensor(value) != rotation && ReadSensor(id) == value) {
            SetRotation(id, DegreesOfSensor(value));
        }
    }
}

JobResult AutoPivotPollingJob::Execute(IWorkToken*)
{
    const auto pivot = pivot_.Hold();
    if (!pivot) {
        return {nullptr, JobResult::Cancelled};
    }
    pivot->PollOnce();
    return {nullptr, JobResult::Done};
}

bool AutoPivotPollingJob::IsSameJob(const ILumiraJob* other) const
{
    // Only the type counts: two polling jobs are the same even if they were made for different
    // plug-ins.
    return dynamic_cast<const AutoPivotPollingJob*>(other) != nullptr;
}

} // namespace Lumira
