/*
 * Moves displays into a night mode inside a daily time window and back to their former mode
 * afterwards. The timer's Poll compares the window with local time and calls StartNight or
 * StopNight, which flip nightStatus_ and post RunNightOn or RunNightOff when it changed.
 * RunNightOn leaves the former modes in restoreModes_ for RunNightOff, and storage keeps a copy so
 * that a night can end properly after a restart. LoadNightSchedule fills this state from storage,
 * and the timer is armed only after SetPolling has turned polling on.
 */
#include "Vistrel/plugins/ddc/NightModeSchedule.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/system/GlobalNames.h"
#include "Vistrel/core/threads/IExecute.h"

#include "Platform/core/Clock.h"

#include <charconv>
#include <chrono>
#include <map>
#include <string>

namespace Lumira {

namespace {

// These names are the keys of settings already in users' storage, so renaming one drops its saved
// value. Reader and writer must agree on the type: status and restore mode are DWORDs, the others
// decimal text.
constexpr std::string_view EnabledValue = "nightmode_schedule_enabled";
constexpr std::string_view BeginHourValue = "nightmode_begin_hour";
constexpr std::string_view BeginMinuteValue = "nightmode_begin_minute";
constexpr std::string_view EndHourValue = "nightmode_end_hour";
constexpr std::string_view EndMinuteValue = "nightmode_end_minute";
constexpr std::string_view StatusValue = "night_schedule_status";
constexpr std::string_view NightModeValue = "night_mode";
constexpr std::string_view RestoreModeValue = "restore_mode";

// Both ends are inclusive. The range filters what a monitor lists; SetNightMode does not apply it.
constexpr std::int32_t LowestNightMode = 7;
constexpr std::int32_t HighestNightMode = 9;

// Leading decimal digits (after an optional sign); anything else gives 0.
std::int32_t DecimalOf(const std::string& text)
{
    // from_chars takes a minus sign but no plus, hence the skip. "23x" gives 23, while an empty
    // text, a leading blank or a number too large for 32 bits gives 0.
    std::int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
    }
    if (std::from_chars(first, last, value).ec != std::errc{}) {
        return 0;
    }
    return value;
}

// Hour and minute in one number that orders times of day.
std::int32_t TimeKey(std::int32_t hour, std::int32_t minute) { return (hour & 0xFF) * 65536 + (minute & 0xFF); }

// Subtracting the start of the day leaves the time since midnight, and flooring to minutes drops
// the seconds, so 22:30:59 counts as 22:30.
std::int32_t LocalTimeKey()
{
    using namespace std::chrono;
    const auto now = Platform::GetClock().LocalNow();
    const hh_mm_ss time{floor<minutes>(now - floor<days>(now))};
    return TimeKey(static_cast<std::int32_t>(time.hours().count()), static_cast<std::int32_t>(time.minutes().count()));
}

} // namespace

// The cast leaves storage_ null when the product offers no IStorage. The schedule then works from
// memory, which is why each use of storage_ tests it first.
NightModeSchedule::NightModeSchedule(IProduct* owner, IDdc& ddc)
    : owner_(owner), ddc_(ddc), storage_(dynamic_cast<IStorage*>(owner))
{
}

// The link is cut in the body because the members are destroyed after it: a job that is still
// finishing finds the maps and mutexes intact.
NightModeSchedule::~NightModeSchedule()
{
    StopScheduleTimer();
    // A job that runs now finishes first; later ones find nothing.
    link_.Cut();
}

bool NightModeSchedule::IsEnabled() { return enabled_.load(); }

void NightModeSchedule::SetEnabled(bool enabled)
{
    // The exchange makes a repeated call with the same value a no-op, with no storage write and no
    // event.
    if (enabled_.exchange(enabled) == enabled) {
        return;
    }
    if (enabled) {
        // Besides arming the timer, enabling inside the window starts the night at once instead of
        // up to one interval later.
        StartScheduleTimer(ScheduleIntervalMs);
        if (IsInWindow()) {
            StartNight();
        }
    } else {
        StopScheduleTimer();
        StopNight();
    }
    if (storage_ != nullptr) {
        storage_->SetString(IStorage::UserHive, EnabledValue, enabled ? "1" : "0", {});
    }
    Raise(GlobalNames::NightScheduleEnabledEvent);
}

bool NightModeSchedule::GetBeginTime(std::int32_t& hour, std::int32_t& minute)
{
    // One lock covers both fields, so a caller cannot see the new hour with the old minute.
    std::lock_guard lock(timesMutex_);
    hour = beginHour_;
    minute = beginMinute_;
    return true;
}

bool NightModeSchedule::SetBeginTime(std::int32_t hour, std::int32_t minute)
{
    {
        // The lock ends before the storage calls, so IsInWindow never waits for storage. The new
        // time is not acted on here; the next poll picks it up.
        std::lock_guard lock(timesMutex_);
        beginHour_ = hour;
        beginMinute_ = minute;
    }
    StoreTime(BeginHourValue, BeginMinuteValue, hour, minute);
    return true;
}

bool NightModeSchedule::GetEndTime(std::int32_t& hour, std::int32_t& minute)
{
    std::lock_guard lock(timesMutex_);
    hour = endHour_;
    minute = endMinute_;
    return true;
}

bool NightModeSchedule::SetEndTime(std::int32_t hour, std::int32_t minute)
{
    {
        std::lock_guard lock(timesMutex_);
        endHour_ = hour;
        endMinute_ = minute;
    }
    StoreTime(EndHourValue, EndMinuteValue, hour, minute);
    return true;
}

std::int32_t NightModeSchedule::GetNightMode(std::uint32_t display)
{
    // The preset makes a display without an entry read as DefaultNightMode.
    std::int32_t mode = DefaultNightMode;
    nightModes_.Get(Resolve(display), mode);
    return mode;
}

// Remembers the mode without touching the monitor; SwitchToNight uses it when the next night
// starts. The number is resolved first so that the map and the storage key refer to the real
// display. If the uid cannot be read, the mode stays in memory until LoadNightSchedule clears the
// map.
bool NightModeSchedule::SetNightMode(std::uint32_t display, std::int32_t mode)
{
    display = Resolve(display);
    nightModes_.Set(display, mode);
    std::string subKey;
    if (storage_ != nullptr && SubKeyOf(display, subKey)) {
        storage_->SetString(IStorage::UserHive, NightModeValue, std::to_string(mode), subKey);
    }
    return true;
}

// Narrows the monitor's own list to the night range, keeping its order. A list of 5, 7, 9, 11
// gives 7 and 9 and returns 2; a display that does not list the code gives 0 and an empty vector.
std::int32_t NightModeSchedule::GetNightModeValues(std::uint32_t display, std::vector<std::int32_t>& values)
{
    values.clear();
    std::vector<std::int32_t> listed;
    if (!ddc_.GetSupportedValues(display, VcpCode::DisplayMode, &listed)) {
        return 0;
    }
    for (const std::int32_t value : listed) {
        if (value >= LowestNightMode && value <= HighestNightMode) {
            values.push_back(value);
        }
    }
    return static_cast<std::int32_t>(values.size());
}

// Calls StartNight or StopNight on each tick, which is cheap because both return at once when the
// status already fits. The event is raised even while the schedule is disabled.
void NightModeSchedule::Poll()
{
    if (enabled_.load()) {
        if (IsInWindow()) {
            StartNight();
        } else {
            StopNight();
        }
    }
    Raise(GlobalNames::PollingEvent);
}

// Gives 1 for a display that was active at the last LoadNightSchedule and 0 for others.
std::int32_t NightModeSchedule::IsDisplayKnown(std::uint32_t display)
{
    std::int32_t known = 0;
    knownDisplays_.Get(Resolve(display), known);
    return known;
}

// Takes a mode set from elsewhere as the one to return to, so the end of the night does not undo a
// newer choice. A record made by day does no harm, since RunNightOn clears the map and reads the
// modes afresh. Over DDC the mode must be one the monitor supports; on an on-screen-display
// platform it is recorded regardless.
void NightModeSchedule::OnDisplayModeSet(std::uint32_t display, std::int32_t mode)
{
    display = Resolve(display);
    const bool onScreenDisplay = IsOnScreenDisplayPlatform();
    if (!enabled_.load() || !DisplayQualifies(display, onScreenDisplay)) {
        return;
    }
    if (ddc_.IsValueSupported(display, VcpCode::DisplayMode, mode) || onScreenDisplay) {
        RecordRestoreMode(display, mode);
    }
}

void NightModeSchedule::SetPolling(bool on, std::uint32_t intervalMs)
{
    if (!on) {
        // Turning polling off leaves nightStatus_ alone, so a night in progress stays on.
        polling_.store(0);
        StopScheduleTimer();
        return;
    }
    // Must come before StartScheduleTimer, which does nothing while polling_ is 0.
    polling_.store(1);
    if (enabled_.load()) {
        StartScheduleTimer(intervalMs);
        if (IsInWindow()) {
            StartNight();
        }
    }
}

void NightModeSchedule::LoadNightSchedule()
{
    std::string text;
    // An absent value, or one that does not parse to a nonzero number, means disabled.
    const bool enabled = storage_ != nullptr && storage_->GetString(IStorage::UserHive, EnabledValue, text, {}) &&
                         DecimalOf(text) != 0;
    enabled_.store(enabled);
    {
        // All four are read before the lock is taken, so it covers just the copying.
        const std::int32_t beginHour = ReadNumber(BeginHourValue, {}, 0);
        const std::int32_t beginMinute = ReadNumber(BeginMinuteValue, {}, 0);
        const std::int32_t endHour = ReadNumber(EndHourValue, {}, 0);
        const std::int32_t endMinute = ReadNumber(EndMinuteValue, {}, 0);
        std::lock_guard lock(timesMutex_);
        beginHour_ = beginHour;
        beginMinute_ = beginMinute;
        endHour_ = endHour;
        endMinute_ = endMinute;
    }
    // Displays that have gone are forgotten here. restoreModes_ is left alone on purpose: a
    // refresh in the middle of a night must not lose the modes RunNightOff needs.
    nightModes_.Clear();
    knownDisplays_.Clear();
    const auto status = static_cast<std::int32_t>(
        storage_ != nullptr ? storage_->GetDword(IStorage::UserHive, StatusValue, 0, {}) : 0);
    // Carrying the status over a restart matters both ways. Inside the window, a stored 1 keeps
    // StartNight from running again and recording the night mode as the mode to restore; outside
    // it, the first poll sees 1 and switches back.
    nightStatus_.store(status);

    IDisplay* displays = DisplaysPlugin();
    std::vector<DisplayInfo> active;
    if (displays != nullptr) {
        displays->GetActiveDisplays(active);
    }
    // Without the displays plug-in the list is empty, so the loop body never uses a null pointer.
    for (const auto& record : active) {
        const std::uint32_t display = record.displayId;
        knownDisplays_.Set(display, 1);
        std::string uid;
        displays->GetDisplayUid(record, uid);
        // Falls back step by step until a mode fits: the stored one, then 9, then the first night
        // mode the monitor lists, then its cached current mode. With 8 stored and a monitor that
        // lists only 5 and 7, both 8 and 9 are refused and 7 is taken. If all steps fail, 9 stays.
        std::int32_t mode = ReadNumber(NightModeValue, uid, DefaultNightMode);
        if (!ddc_.IsValueSupported(display, VcpCode::DisplayMode, mode)) {
            mode = DefaultNightMode;
            if (!ddc_.IsValueSupported(display, VcpCode::DisplayMode, mode)) {
                std::vector<std::int32_t> values;
                std::int32_t minimum = 0;
                std::int32_t maximum = 0;
                std::int32_t current = 0;
                if (GetNightModeValues(display, values) > 0) {
                    mode = values.front();
                } else if (ddc_.GetCachedVCP(display, VcpCode::DisplayMode, minimum, maximum, current)) {
                    mode = current;
                }
            }
        }
        nightModes_.Set(display, mode);
        std::string subKey;
        // Stored restore modes count only while a night is on; otherwise they are left from an
        // earlier one. The missing value -1 comes back negative from the cast and is skipped.
        if (status != 0 && storage_ != nullptr && SubKeyOf(display, subKey)) {
            const auto restore = static_cast<std::int32_t>(
                storage_->GetDword(IStorage::UserHive, RestoreModeValue, static_cast<DWORD>(-1), subKey));
            if (restore >= 0) {
                restoreModes_.Set(display, restore);
            }
        }
    }

    if (enabled) {
        StartScheduleTimer(ScheduleIntervalMs);
    } else {
        StopScheduleTimer();
    }
}

void NightModeSchedule::StopScheduleTimer()
{
    std::lock_guard lock(timerMutex_);
    timer_.Stop();
}

void NightModeSchedule::StartScheduleTimer(std::uint32_t intervalMs)
{
    IExecute* executor = GetExecutor();
    // polling_ is the master switch: SetEnabled and LoadNightSchedule may call here at any time,
    // and no timer is set until SetPolling has allowed it.
    if (polling_.load() == 0 || executor == nullptr) {
        return;
    }
    // The job captures the link and not `this`, so a tick that comes after the schedule has gone
    // does nothing.
    auto tick = std::make_shared<ActionJob>([link = link_.Link()](ActionJob&, JobResult&, IWorkToken*) {
        if (const auto schedule = link.Hold()) {
            schedule->Poll();
        }
    });
    // Shared with StopScheduleTimer, so that setting and stopping never work on timer_ at the same
    // time.
    std::lock_guard lock(timerMutex_);
    executor->SetTimer(ScheduleTimerId, intervalMs, true, std::move(tick), &timer_);
}

void NightModeSchedule::StartNight()
{
    // Poll on the timer thread and SetEnabled on a caller's thread can arrive together; the
    // exchange lets just the one that sees 0 post the job. A second RunNightOn would read the
    // night mode as the mode to restore.
    if (nightStatus_.exchange(1) != 0) {
        return;
    }
    if (storage_ != nullptr) {
        storage_->SetDword(IStorage::UserHive, StatusValue, 1, {});
    }
    PostScheduleJob(&NightModeSchedule::RunNightOn);
}

void NightModeSchedule::StopNight()
{
    // Mirrors StartNight: without a night in progress there is nothing to restore and no job is
    // posted.
    if (nightStatus_.exchange(0) != 1) {
        return;
    }
    if (storage_ != nullptr) {
        storage_->SetDword(IStorage::UserHive, StatusValue, 0, {});
    }
    PostScheduleJob(&NightModeSchedule::RunNightOff);
}

// Tests the local time against a window that includes its begin and excludes its end. Equal times
// mean an empty window, not a whole day.
bool NightModeSchedule::IsInWindow()
{
    std::int32_t begin = 0;
    std::int32_t end = 0;
    {
        std::lock_guard lock(timesMutex_);
        if (beginHour_ == endHour_ && beginMinute_ == endMinute_) {
            return false;
        }
        begin = TimeKey(beginHour_, beginMinute_);
        end = TimeKey(endHour_, endMinute_);
    }
    const std::int32_t now = LocalTimeKey();
    if (begin < end) {
        return begin <= now && now < end;
    }
    // The window passes midnight. From 22:30 to 06:00 the keys are 1441822 and 393216; 23:15 gives
    // 1507343, which is past the begin, and 05:00 gives 327680, which is before the end, so both
    // are inside. Noon, 786432, is neither.
    if (begin > end) {
        return now >= begin || now < end;
    }
    // Reached when the fields differ but their keys do not, as with hours 0 and 256, because
    // TimeKey keeps the low eight bits.
    return false;
}

// On an on-screen-display platform the display must be the all-in-one's panel; elsewhere its
// monitor must list at least one night mode.
bool NightModeSchedule::DisplayQualifies(std::uint32_t display, bool onScreenDisplay)
{
    if (onScreenDisplay) {
        return TestSystemInfo::IsAllInOneDisplayAt(DisplayProbe::FromProduct(owner_), display);
    }
    std::vector<std::int32_t> values;
    return GetNightModeValues(display, values) > 0;
}

// The map serves RunNightOff in this process; the stored copy lets LoadNightSchedule refill the
// map after a restart during the night.
void NightModeSchedule::RecordRestoreMode(std::uint32_t display, std::int32_t mode)
{
    restoreModes_.Set(display, mode);
    std::string subKey;
    if (storage_ != nullptr && SubKeyOf(display, subKey)) {
        storage_->SetDword(IStorage::UserHive, RestoreModeValue, static_cast<DWORD>(mode), subKey);
    }
}

void NightModeSchedule::RunNightOn()
{
    // Cleared before the loop refills it, so that the end of this night restores only displays
    // recorded since.
    restoreModes_.Clear();
    std::vector<DisplayInfo> active;
    if (IDisplay* displays = DisplaysPlugin()) {
        displays->GetActiveDisplays(active);
    }
    const bool onScreenDisplay = IsOnScreenDisplayPlatform();
    IOsd* osd = onScreenDisplay ? OsdPlugin() : nullptr;
    for (const auto& record : active) {
        if (DisplayQualifies(record.displayId, onScreenDisplay)) {
            SwitchToNight(record.displayId, onScreenDisplay, osd);
        }
    }
    Raise(GlobalNames::NightScheduleOnEvent);
}

// Reads and records the current mode before writing the night mode; in the other order the night
// mode itself would be recorded and the display would never return.
void NightModeSchedule::SwitchToNight(std::uint32_t display, bool onScreenDisplay, IOsd* osd)
{
    // A display whose mode could not be read is left as it is: nothing could
    // switch it back after the night.
    if (onScreenDisplay) {
        std::uint16_t minimum = 0;
        std::uint16_t maximum = 0;
        std::uint16_t current = 0;
        if (osd == nullptr || !osd->QueryValue(display, VcpCode::DisplayMode, minimum, maximum, current)) {
            return;
        }
        RecordRestoreMode(display, current);
    } else {
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        std::int32_t current = 0;
        if (!ddc_.GetVCP(display, VcpCode::DisplayMode, minimum, maximum, current)) {
            return;
        }
        RecordRestoreMode(display, current);
    }
    // A mode of 0 set for the display goes out as 9 over DDC but unchanged through the on-screen
    // display.
    const std::int32_t mode = GetNightMode(display);
    // The monitor takes no mode 0 over DDC; its default night mode stands in.
    WriteMode(display, mode == 0 && !onScreenDisplay ? DefaultNightMode : mode, onScreenDisplay, osd);
}

void NightModeSchedule::WriteMode(std::uint32_t display, std::int32_t mode, bool onScreenDisplay, IOsd* osd)
{
    if (onScreenDisplay) {
        if (osd != nullptr) {
            osd->SetValueAsync(display, VcpCode::DisplayMode, static_cast<std::uint16_t>(mode));
        }
        return;
    }
    // A write the plug-in refuses (not ready, no DDC/CI) leaves the monitor's mode; the next schedule point writes again.
    static_cast<void>(ddc_.SetVCP(display, VcpCode::DisplayMode, mode));
}

// Writes back the recorded modes; a display without a record is left alone. Working on a copy lets
// OnDisplayModeSet change restoreModes_ while the slow monitor writes run.
void NightModeSchedule::RunNightOff()
{
    std::map<std::uint32_t, std::int32_t> restore;
    restoreModes_.CopyTo(restore);
    const bool onScreenDisplay = IsOnScreenDisplayPlatform();
    IOsd* osd = onScreenDisplay ? OsdPlugin() : nullptr;
    for (const auto& [display, mode] : restore) {
        WriteMode(display, mode, onScreenDisplay, osd);
    }
    restoreModes_.Clear();
    Raise(GlobalNames::NightScheduleOffEvent);
}

// The step is a member pointer that is called through the held link, so a job still queued when
// the schedule goes is dropped. Without an executor nothing is posted.
void NightModeSchedule::PostScheduleJob(void (NightModeSchedule::*step)())
{
    IExecute* executor = GetExecutor();
    if (executor == nullptr) {
        return;
    }
    auto job = std::make_shared<ActionJob>([link = link_.Link(), step](ActionJob&, JobResult&, IWorkToken*) {
        if (const auto schedule = link.Hold()) {
            (schedule.Get()->*step)();
        }
    });
    // Queued behind the priority work already waiting, also when posted from the worker itself.
    executor->ExecuteAsync(Delegate(std::move(job)), nullptr, PostKind::Priority);
}

bool NightModeSchedule::IsOnScreenDisplayPlatform()
{
    return TestSystemInfo::ReadFeatureByte() || TestSystemInfo::HasMatchingDisplay();
}

IDisplay* NightModeSchedule::DisplaysPlugin()
{
    return PluginAs<IDisplay>(owner_, PluginIds::Displays);
}

IOsd* NightModeSchedule::OsdPlugin()
{
    return PluginAs<IOsd>(owner_, PluginIds::Osd);
}

std::uint32_t NightModeSchedule::Resolve(std::uint32_t display)
{
    // Full display ids have a nonzero high half: 0x10001 is returned unchanged, while 2 is looked
    // up as the second active display.
    if (display >= 0x10000) {
        return display;
    }
    return ResolveDisplayThrough(DisplaysPlugin(), display);
}

// Callers must skip storage on false: an empty sub key is where the schedule-wide settings live,
// so a per-display value would land among them.
bool NightModeSchedule::SubKeyOf(std::uint32_t display, std::string& subKey)
{
    IDisplay* displays = DisplaysPlugin();
    DisplayInfo record;
    if (displays == nullptr || !displays->GetDisplayInfo(display, record)) {
        return false;
    }
    displays->GetDisplayUid(record, subKey);
    return true;
}

void NightModeSchedule::Raise(std::string_view name)
{
    if (owner_ != nullptr) {
        // The arguments live only until RaiseData returns.
        const DataEventArgs args{std::string(name)};
        owner_->RaiseData(PluginIds::Ddc, &args);
    }
}

void NightModeSchedule::StoreTime(std::string_view hourName, std::string_view minuteName, std::int32_t hour,
                                  std::int32_t minute)
{
    if (storage_ != nullptr) {
        storage_->SetString(IStorage::UserHive, hourName, std::to_string(hour), {});
        storage_->SetString(IStorage::UserHive, minuteName, std::to_string(minute), {});
    }
}

// `missing` covers an absent value or no storage. A value that is present but not a number gives 0
// instead.
std::int32_t NightModeSchedule::ReadNumber(std::string_view name, std::string_view subKey, std::int32_t missing)
{
    std::string text;
    if (storage_ == nullptr || !storage_->GetString(IStorage::UserHive, name, text, subKey)) {
        return missing;
    }
    return DecimalOf(text);
}

} // namespace Lumira
