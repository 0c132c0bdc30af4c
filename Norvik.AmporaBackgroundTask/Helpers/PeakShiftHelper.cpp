// The notifier's run, its decision pass, its reduced pass and the week read.
#include "Norvik.AmporaBackgroundTask/Helpers/PeakShiftHelper.h"

#include "Norvik.AmporaBackgroundTask/BraxisAccess/AppServiceAccess.h"
#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Norvik.AmporaBackgroundTask/Helpers/XmlHelper.h"
#include "Platform/core/Clock.h"
#include "Platform/core/ConsoleOutput.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/power/AggregateBattery.h"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

using Platform::ApplicationDataCompositeEntry;
using Platform::ApplicationDataCompositeValue;
using Platform::ApplicationDataValue;

// BatterySendNotification writes the two marks with literals of its own, so a renamed key must
// change there too, or the passes would read marks nobody updates.
constexpr std::string_view kStartTime = "starttime";
constexpr std::string_view kEndTime = "endtime";
constexpr std::string_view kStartNotified = "startnotified";
constexpr std::string_view kEndNotified = "endnotified";
constexpr std::string_view kForceRemovePeakSchedule = "ForceRemovePeakSchedule";
constexpr std::string_view kForcePeakEnd = "ForcePeakEnd";
constexpr std::string_view kHeartbeat = "heartbeat";

// Runs during static initialisation. The comma expression registers the reset callback and then
// yields true, which gives the constant a value to hold. The callback puts the class-wide values
// back to their initial state, so a new static member needs a line in it as well.
const bool g_classStateReset = (Platform::RegisterProcessReset([] {
                                    PeakShiftHelper::thresholdValue = 0;
                                    PeakShiftHelper::newThresholdValue = 0;
                                    PeakShiftHelper::batteryPercent = 0;
                                    PeakShiftHelper::IsBraxisAccess = false;
                                    PeakShiftHelper::braxisPowerInstance.store({});
                                }),
                                true);

void WriteFailure(const std::exception& error) { Platform::WriteConsoleLine(error.what()); }

// A value under a weekday name must be a day record.
std::optional<ApplicationDataCompositeValue> DayRecordUnder(const Platform::ApplicationDataContainer& settings,
                                                            std::string_view day)
{
    const auto value = settings.Lookup(day);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* record = std::get_if<ApplicationDataCompositeValue>(&*value)) {
        return *record;
    }
    throw std::runtime_error("the value stored under " + std::string(day) + " is not a day record");
}

// A missing entry and one of another type both throw, so a damaged record ends the pass in its
// catch block instead of being read as an empty time.
std::string EntryText(const ApplicationDataCompositeValue& record, std::string_view key)
{
    const auto found = record.find(key);
    if (found == record.end()) {
        throw std::runtime_error("the day record has no " + std::string(key));
    }
    if (const auto* text = std::get_if<std::string>(&found->second)) {
        return *text;
    }
    throw std::runtime_error("the day record's " + std::string(key) + " is not text");
}

// The mark as stored; none when missing.
std::optional<bool> Mark(const ApplicationDataCompositeValue& record, std::string_view key)
{
    const auto found = record.find(key);
    if (found == record.end()) {
        return std::nullopt;
    }
    if (const auto* flag = std::get_if<bool>(&found->second)) {
        return *flag;
    }
    throw std::runtime_error("the day record's " + std::string(key) + " is not a truth value");
}

// For the reduced pass, which has only the stored record to decide from and so cannot assume a
// value for a missing mark.
bool RequiredMark(const ApplicationDataCompositeValue& record, std::string_view key)
{
    const auto mark = Mark(record, key);
    if (!mark) {
        throw std::runtime_error("the day record has no " + std::string(key));
    }
    return *mark;
}

LocalTime TodayAt(const std::string& text)
{
    const auto time = ParseTodayAt(text);
    if (!time) {
        throw std::runtime_error("String '" + text + "' was not recognized as a valid DateTime.");
    }
    return *time;
}

// Reached when the firmware gives only one of start and stop. The throw ends the pass before
// today's record is rewritten.
LocalTime TodayAt(const std::optional<std::string>& text)
{
    if (!text) {
        throw std::runtime_error("a window time is missing");
    }
    return TodayAt(*text);
}

// A missing key is false; a Boolean or the text "true" in any case is true.
bool FlagSetting(const Platform::ApplicationDataContainer& settings, std::string_view key)
{
    const auto value = settings.Lookup(key);
    if (!value) {
        return false;
    }
    if (const auto* flag = std::get_if<bool>(&*value)) {
        return *flag;
    }
    if (const auto* text = std::get_if<std::string>(&*value)) {
        return Platform::ToLowerAscii(*text) == "true";
    }
    return false;
}

// A number is taken as it is, a text as a decimal number; missing is 0.
std::uint32_t RoamingNumber(std::string_view key)
{
    const auto value = Platform::ApplicationData::RoamingSettings().Lookup(key);
    if (!value) {
        return 0;
    }
    if (const auto* number = std::get_if<std::uint32_t>(&*value)) {
        return *number;
    }
    if (const auto* number = std::get_if<std::int32_t>(&*value)) {
        // A negative number wraps around: -1 becomes 4294967295.
        return static_cast<std::uint32_t>(*number);
    }
    if (const auto* text = std::get_if<std::string>(&*value)) {
        std::uint32_t parsed = 0;
        const char* end = text->data() + text->size();
        const auto [at, error] = std::from_chars(text->data(), end, parsed);
        // The whole text must be digits that fit 32 bits. "80" gives 80; "80%" stops before the
        // end, " 80" and "-5" do not parse, "4294967296" is out of range, and each of these
        // throws.
        if (text->empty() || error != std::errc() || at != end) {
            throw std::runtime_error("the roaming value " + std::string(key) + " is not a number: " + *text);
        }
        return parsed;
    }
    throw std::runtime_error("the roaming value " + std::string(key) + " is not a number");
}

// Returns a reference into the week passed in, so that week must outlive the result and stay
// unassigned while it is used.
const PowerControl::Timespan& TodaysMember(const PowerControl::Data& week, int day)
{
    const auto& member = Records::DayOf(week, static_cast<std::size_t>(day));
    if (!member || !member->Timespan) {
        throw std::runtime_error("the peak-shift week has no record for " +
                                 std::string(PeakShiftHelper::WeekdayName(day)));
    }
    return *member->Timespan;
}

} // namespace

// Each new object replaces the class-wide power instance and refreshes the class-wide road flag
// that EntryMethod branches on. The flag is read after the availability call, whose own result is
// not used.
PeakShiftHelper::PeakShiftHelper()
{
    braxisPowerInstance = std::make_shared<KrelPowerControl>();
    auto& access = BraxisAccess::AppServiceAccess::Instance();
    access.IsBraxisAvailable();
    IsBraxisAccess = access.IsBraxisInteraction.load();
}

std::string_view PeakShiftHelper::WeekdayName(int dayOfWeek)
{
    // The checked access throws for a number outside the table; a negative one turns into a huge
    // index and is caught the same way.
    return Records::DayNames.at(static_cast<std::size_t>(dayOfWeek));
}

LocalTime PeakShiftHelper::CurrentMinute()
{
    // The clock's own hour and minute: no round trip through a culture's text.
    return std::chrono::floor<std::chrono::minutes>(LocalNow());
}

// Needs a filled dayRecord, which it dereferences unchecked, and a currentTime already set for
// this pass, since that picks the weekday.
void PeakShiftHelper::StoreDayRecord()
{
    localSettings.Insert(WeekdayName(DayOfWeek(currentTime)), *dayRecord);
}

// Without the in-process road only the reduced pass runs and no heartbeat is considered. Otherwise
// the full pass comes first: it swallows its own failures, so an analytics error thrown afterwards
// cannot cost the user a notice.
void PeakShiftHelper::EntryMethod()
{
    localSettings = Platform::ApplicationData::LocalSettings();
    if (!IsBraxisAccess) {
        ValidateTileAndNotificationKREL();
        return;
    }
    Platform::GetClock().SleepFor(Platform::Milliseconds(2000));
    ValidateTileAndNotification();
    StartAnalyticsSession();
    // Cleared first so that a stamp from an earlier run of this object cannot stand in for a
    // missing setting.
    heartbeatStamp.reset();
    if (const auto stamp = localSettings.Lookup(kHeartbeat)) {
        const auto* text = std::get_if<std::string>(&*stamp);
        if (text == nullptr) {
            throw std::runtime_error("the value stored under heartbeat is not text");
        }
        heartbeatStamp = *text;
    }
    if (ConsentPermissionCheck()) {
        ValidateHeartBeat();
    }
}

// Resets the marks of the other six weekdays so that they start unmarked when their day comes
// round again. Today's record is skipped because its marks are still in use, and days without a
// record get none.
void PeakShiftHelper::ClearPreviousNotified()
{
    const int today = DayOfWeek(currentTime);
    for (int day = 0; day < 7; ++day) {
        if (day == today) {
            continue;
        }
        if (auto record = DayRecordUnder(localSettings, WeekdayName(day))) {
            (*record)[std::string(kStartNotified)] = false;
            (*record)[std::string(kEndNotified)] = false;
            localSettings.Insert(WeekdayName(day), *record);
        }
    }
    // BatterySendNotification stores dayRecord under today whenever it is filled. Emptying it
    // keeps a record left from an earlier pass from being written there by the forced end notice.
    dayRecord.reset();
}

// Opens both passes and must come first: it fixes the minute that all later comparisons and
// weekday lookups of the pass use. Then it serves the two one-shot requests from the settings.
void PeakShiftHelper::RemovePreviousNotified()
{
    currentTime = CurrentMinute();
    batteryPresent_ = Platform::Power::GetAggregateBatteryReport().Status != Platform::Power::BatteryStatus::NotPresent;
    ClearPreviousNotified();
    const bool forceRemove = FlagSetting(localSettings, kForceRemovePeakSchedule);
    const bool forceEnd = FlagSetting(localSettings, kForcePeakEnd);
    if (forceRemove) {
        RemoveScheduledNotifications();
        // Cleared only after the withdrawal, so a refusal that throws leaves the request standing
        // for the next run.
        localSettings.Insert(kForceRemovePeakSchedule, false);
    }
    // Without a battery the request is neither served nor cleared; it waits for a run that finds
    // one.
    if (forceEnd && batteryPresent_) {
        localSettings.Insert(kForcePeakEnd, false);
        BatterySendNotification(EndNow, currentTime);
    }
}

// Blocks until the service replies. On failure peakSchedule keeps what it held: the week of an
// earlier call on this object, or nothing, in which case the full pass stops.
void PeakShiftHelper::GetPowerValue()
{
    try {
        const std::string reply =
            BraxisAccess::AppServiceAccess::Instance().ServiceGetKrel(std::string(PowerConstants::Peakshiftcommand)).get();
        auto parsed = XmlHelper::DeserializeFromXmlString(reply);
        if (!parsed.Output || !parsed.Output->Data) {
            throw std::runtime_error("the peak-shift schedule has no week");
        }
        // The week is copied out before the next statement moves the parsed reply away.
        peakSchedule = *parsed.Output->Data;
        GetPeakValue = std::move(parsed);
    } catch (const std::exception& error) {
        WriteFailure(error);
    }
}

// Reads the firmware's window for today, then takes one of three ways: no window withdraws the
// stored one, an unchanged window with a steady threshold returns early, and anything else
// rebuilds the notices and the record.
void PeakShiftHelper::ValidateTileAndNotification()
{
    try {
        RemovePreviousNotified();
        GetPowerValue();
        if (!peakSchedule) {
            return;
        }
        const LocalTime now = currentTime;
        const int today = DayOfWeek(now);
        const std::string_view day = WeekdayName(today);
        const PowerControl::Timespan& window = TodaysMember(*peakSchedule, today);
        dayRecord = DayRecordUnder(localSettings, day);

        // With neither time the firmware has no window today. If the stored one is running, it
        // ends now: stored 09:00 to 17:00 gives the end notice at 12:00, but not at 17:00, because
        // the end minute is outside.
        if (!window.Start && !window.Stop) {
            if (!dayRecord) {
                return;
            }
            const LocalTime storedStart = TodayAt(EntryText(*dayRecord, kStartTime));
            const LocalTime storedEnd = TodayAt(EntryText(*dayRecord, kEndTime));
            if (storedStart <= now && now < storedEnd) {
                BatterySendNotification(EndNow, now);
            }
            // Must follow the notice, which stores dayRecord again under the same name; removed
            // earlier, the record would come back.
            localSettings.Remove(day);
            return;
        }

        const LocalTime firmwareStart = TodayAt(window.Start);
        const LocalTime firmwareEnd = TodayAt(window.Stop);

        if (dayRecord) {
            const LocalTime storedStart = TodayAt(EntryText(*dayRecord, kStartTime));
            const LocalTime storedEnd = TodayAt(EntryText(*dayRecord, kEndTime));
            // Zero means this process holds no threshold yet, so the roaming value stands in for
            // it.
            if (thresholdValue == 0) {
                thresholdValue = RoamingNumber("ThresholdValue");
            }
            newThresholdValue = RoamingNumber("New_ThresholdValue");
            batteryPercent = RoamingNumber("BatteryPercent");
            // Local copies let the whole condition below judge one set of values, though another
            // run may change the shared ones meanwhile.
            const std::uint32_t t = thresholdValue;
            const std::uint32_t nt = newThresholdValue;
            const std::uint32_t bp = batteryPercent;
            // Nothing is touched when the window is the same and the threshold is unchanged and
            // above the battery level. With both thresholds 80, a level of 60 returns here, while
            // a level of 90 goes on and rebuilds the notices.
            if (storedStart == firmwareStart && storedEnd == firmwareEnd && t == nt && t > 0 && nt > 0 && nt > bp) {
                return;
            }
            const bool insideStored = storedStart < now && now < storedEnd;
            const bool insideFirmware = firmwareStart < now && now < firmwareEnd;
            // The running window was moved away from the present. Stored 09:00 to 17:00, firmware
            // now 13:00 to 17:00: at 12:00 the end notice goes out at once, and the new window is
            // scheduled further down.
            if (insideStored && !insideFirmware) {
                BatterySendNotification(EndNow, now);
            }
            // Clears the old schedule before new entries are added, so a changed window does not
            // leave notices at its former times.
            RemoveScheduledNotifications();
        } else {
            dayRecord = ApplicationDataCompositeValue{};
        }

        // The next pass in this process compares against this value; if it is zero, ThresholdValue
        // is read again.
        thresholdValue = newThresholdValue.load();

        auto& record = *dayRecord;
        // The window is already over, so both marks are set without giving a notice.
        if (firmwareEnd < now) {
            record[std::string(kStartNotified)] = true;
            record[std::string(kEndNotified)] = true;
        } else if (firmwareStart <= now && now < firmwareEnd) {
            // A new record has no mark, which counts as true, so the first pass inside a window
            // gives the start notice at once.
            if (Mark(record, kStartNotified).value_or(true)) {
                record[std::string(kStartNotified)] = false;
                BatterySendNotification(StartNow, firmwareStart);
            }
            (*dayRecord)[std::string(kEndNotified)] = false;
            BatterySendNotification(EndScheduled, firmwareEnd);
        } else {
            record[std::string(kStartNotified)] = false;
            record[std::string(kEndNotified)] = false;
            BatterySendNotification(StartScheduled, firmwareStart);
            // Each call rewrites both marks: the start call leaves endnotified false, the end call
            // sets both true. In the reverse order the record would keep endnotified false, and
            // the reduced pass would give the end notice again.
            BatterySendNotification(EndScheduled, firmwareEnd);
        }

        (*dayRecord)[std::string(kStartTime)] = *window.Start;
        (*dayRecord)[std::string(kEndTime)] = *window.Stop;
        // The notice calls above have already stored the record, but with its former times or
        // none. This insert puts the firmware's window beside the marks.
        localSettings.Insert(day, *dayRecord);
    } catch (const std::exception& error) {
        WriteFailure(error);
    }
}

// Completes from the stored record whatever its marks show as not yet given. It asks the firmware
// nothing and leaves the stored times as they are.
void PeakShiftHelper::ValidateTileAndNotificationKREL()
{
    try {
        RemovePreviousNotified();
        dayRecord = DayRecordUnder(localSettings, WeekdayName(DayOfWeek(currentTime)));
        if (!dayRecord) {
            return;
        }
        const std::string startText = EntryText(*dayRecord, kStartTime);
        const std::string endText = EntryText(*dayRecord, kEndTime);
        // Both marks are copied before the first notice because BatterySendNotification rewrites
        // them in dayRecord. All four entries are also read and parsed by then, so a damaged
        // record gives no notice at all.
        const bool startNotified = RequiredMark(*dayRecord, kStartNotified);
        const bool endNotified = RequiredMark(*dayRecord, kEndNotified);
        const LocalTime storedStart = TodayAt(startText);
        const LocalTime storedEnd = TodayAt(endText);
        if (!startNotified) {
            // A time still ahead is scheduled, while one reached or passed is given now: a 09:00
            // start is scheduled at 08:30 and shown at once from 09:00 on.
            BatterySendNotification(storedStart > currentTime ? StartScheduled : StartNow, storedStart);
        }
        if (!endNotified) {
            BatterySendNotification(storedEnd > currentTime ? EndScheduled : EndNow, storedEnd);
        }
    } catch (const std::exception& error) {
        WriteFailure(error);
    }
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
