// The schedule's mirror in the local settings, read by the peak-shift task:
// one composite per weekday with a window, today's notification flags, and
// the flags that tell the task a running window was cut short and that the
// schedule was loaded anew. Written only on the app-service road.
#include "Norvik.AmporaClientLibrary/ViewModel/SetBatteryScheduleViewModel.h"

#include "Platform/winrt/DateTimeFormat.h"

#include <chrono>
#include <stdexcept>

namespace Norvik::AmporaClientLibrary::ViewModel {

namespace {

// Strict: "17:00" parses, while a text in another form throws and ends the caller's work on that
// day.
Platform::LocalDateTime WindowTime(const std::string& text)
{
    const auto parsed = Platform::ParseDateTimeExact(text, "HH:mm", Platform::CultureInfo::Invariant());
    if (!parsed) {
        throw std::invalid_argument("not an \"HH:mm\" time: \"" + text + "\"");
    }
    return *parsed;
}

std::string StoredText(const Platform::ApplicationDataCompositeValue& composite, const char* key)
{
    const auto found = composite.find(key);
    if (found == composite.end() || !std::holds_alternative<std::string>(found->second)) {
        throw std::invalid_argument(std::string("the mirror holds no text under ") + key);
    }
    return std::get<std::string>(found->second);
}

std::string TodaysName()
{
    const auto today = std::chrono::floor<std::chrono::days>(Platform::LocalDateTime::Now().ToTimePoint());
    // c_encoding counts Sunday as 0, so DayNames must start with Sunday.
    return std::string(Helpers::Records::DayNames[std::chrono::weekday(std::chrono::sys_days(today)).c_encoding()]);
}

// Unlike StoredText, takes a missing or differently typed flag as false instead of throwing.
bool IsTrue(const Platform::ApplicationDataCompositeValue& composite, const char* key)
{
    const auto found = composite.find(key);
    return found != composite.end() && std::holds_alternative<bool>(found->second) && std::get<bool>(found->second);
}

} // namespace

// Sets the minute the mirror methods compare with, so it has to run before them. Going through
// "HH:mm" text drops the seconds and gives the time the same form as the parsed window times.
void SetBatteryScheduleViewModel::TakeCurrentMinute()
{
    const auto& culture = Platform::CurrentCulture();
    const std::string text = Platform::FormatDateTime(Platform::LocalDateTime::Now(), "HH:mm", culture);
    const std::string& language = culture.TwoLetterLanguageName();
    // These two languages write the time with a dot, as in 17.05, which the invariant culture
    // would not read back.
    const auto& parseCulture = language == "fi" || language == "id" ? culture : Platform::CultureInfo::Invariant();
    const auto parsed = Platform::ParseDateTimeExact(text, "HH:mm", parseCulture);
    if (!parsed) {
        throw std::invalid_argument("the current minute does not read back: \"" + text + "\"");
    }
    timeNow = *parsed;
}

// On entry compositePeakValues is taken as the day's earlier entry, and its other values are
// carried into the new one. For today all times are parsed before the first Insert, so a bad text
// leaves the store untouched.
void SetBatteryScheduleViewModel::MirrorDayWithWindow(const std::string& name, const std::string& start,
                                                      const std::string& stop)
{
    if (name == TodaysName()) {
        const auto newStart = WindowTime(start);
        const auto newStop = WindowTime(stop);
        const bool newRunning = newStart < timeNow && timeNow < newStop;
        if (compositePeakValues) {
            auto& composite = *compositePeakValues;
            const auto oldStart = WindowTime(StoredText(composite, "starttime"));
            const auto oldEnd = WindowTime(StoredText(composite, "endtime"));
            // A running window that the new one no longer continues: at 18:00, changing
            // 17:00-20:00 to 19:00-21:00 forces the end.
            if (oldStart < timeNow && timeNow < oldEnd && !newRunning) {
                localSettings.Insert("ForcePeakEnd", true);
                composite["startnotified"] = false;
                composite["endnotified"] = false;
            }
            // Takes effect when the new window is running, as the other cases below set both flags
            // anyway. At 18:00, with 14:00-16:00 already notified, a new 17:00-20:00 clears the
            // flag so that its start counts as not notified; extending 17:00-20:00 to 21:00 keeps
            // it.
            if (IsTrue(composite, "startnotified")) {
                if (newStart < timeNow && oldStart > timeNow) {
                    composite["startnotified"] = false;
                    composite["endnotified"] = false;
                }
                if (newStart < timeNow && oldEnd < timeNow) {
                    composite["startnotified"] = false;
                    composite["endnotified"] = false;
                }
            }
        } else {
            compositePeakValues.emplace();
        }
        auto& composite = *compositePeakValues;
        // A window that is already over counts as notified at both ends, so nothing is due for it.
        if (newStop < timeNow) {
            composite["startnotified"] = true;
            composite["endnotified"] = true;
        } else if (newRunning) {
            if (!composite.contains("startnotified")) {
                composite["startnotified"] = false;
            }
            composite["endnotified"] = false;
        } else {
            composite["startnotified"] = false;
            composite["endnotified"] = false;
        }
    }
    if (!compositePeakValues) {
        compositePeakValues.emplace();
    }
    (*compositePeakValues)["starttime"] = start;
    (*compositePeakValues)["endtime"] = stop;
    // The flag changes above touch only the copy in memory; this stores them together with the
    // times.
    localSettings.Insert(name, *compositePeakValues);
}

void SetBatteryScheduleViewModel::MirrorDayWithoutWindow(const std::string& name)
{
    if (name == TodaysName()) {
        if (const auto stored = localSettings.Lookup(name)) {
            const auto* composite = std::get_if<Platform::ApplicationDataCompositeValue>(&*stored);
            if (!composite) {
                throw std::invalid_argument("the mirror entry of " + name + " is no composite value");
            }
            const auto oldStart = WindowTime(StoredText(*composite, "starttime"));
            const auto oldEnd = WindowTime(StoredText(*composite, "endtime"));
            // The start counts and the end does not: removing 17:00-20:00 at 17:00 sets the flag,
            // at 20:00 it does not.
            if (oldStart <= timeNow && oldEnd > timeNow) {
                localSettings.Insert("ForcePeakEnd", true);
            }
        }
    }
    localSettings.Remove(name);
}

void SetBatteryScheduleViewModel::FinishMirror()
{
    localSettings.Insert("ForceRemovePeakSchedule", true);
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
