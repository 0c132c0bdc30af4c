/*
 * Loads the stored battery threshold and weekday schedule into the editor.
 * GetCurrentPeakShiftAndThresholdValues turns the validation status into a warning or a managed
 * mode, then fills peakdays and awaits the threshold read followed by the power read. The power
 * result passes through SetPowerValuesObject to SetProperites, which builds rows for days with a
 * window, and then to SetPeakList, which adds default rows for the remaining days. peakdays must
 * be filled first, because both steps look up weekday ids there. Completion and peak-status events
 * are shared by the whole process, not held per editor.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/SetBatteryScheduleViewModel.h"

#include "Norvik.AmporaClientLibrary/Helpers/BackgroundHelper.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Platform/async/CallerContext.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace Norvik::AmporaClientLibrary::ViewModel {

namespace {

// These sources belong to the process, so a handler added through the static Add methods hears
// editors created before and after it.
struct ScheduleEvents {
    Platform::EventSource<const SetBatteryScheduleViewModel&> valueSetCompleted;
    Platform::EventSource<const Model::PeakStatusEventArgs&> peakStatusChanged;
};

// Both statics are built on the first call. The reset action is registered along with them, once,
// and it empties the sources but leaves the object itself in place, so references to it stay
// valid.
ScheduleEvents& Events()
{
    static ScheduleEvents events;
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        Events().valueSetCompleted.Clear();
                                        Events().peakStatusChanged.Clear();
                                        SetBatteryScheduleViewModel::IsAnalyticsResult = 0;
                                    }),
                                    true);
    (void)registered;
    return events;
}

// Sorts a copy of the pointers, so the returned list is new while the row objects in it are the
// same ones. Rows with equal ids keep their relative order.
std::shared_ptr<SetBatteryScheduleViewModel::RowList> SortedById(const SetBatteryScheduleViewModel::RowList& rows)
{
    std::vector<SetBatteryScheduleViewModel::Row> items = rows.Items();
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->Id() < b->Id(); });
    return std::make_shared<SetBatteryScheduleViewModel::RowList>(std::move(items));
}

// Accepts a stored bool, or the text true or false in any letter case. Other types and texts
// throw, which SetProperites catches when the call comes through OnPeakStatusChanged.
bool ToBoolean(const Platform::ApplicationDataValue& value)
{
    if (const auto* flag = std::get_if<bool>(&value)) {
        return *flag;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (Platform::EqualsIgnoreCase(*text, "true")) {
            return true;
        }
        if (Platform::EqualsIgnoreCase(*text, "false")) {
            return false;
        }
    }
    throw std::invalid_argument("\"IsPeakenabled\" is not a Boolean");
}

} // namespace

Platform::EventToken SetBatteryScheduleViewModel::AddValueSetCompleted(ValueSetCompletedHandler handler)
{
    return Events().valueSetCompleted.Add(std::move(handler));
}

Platform::EventToken SetBatteryScheduleViewModel::AddPeakStatusChanged(PeakStatusChangedHandler handler)
{
    return Events().peakStatusChanged.Add(std::move(handler));
}

void SetBatteryScheduleViewModel::RaiseValueSetCompleted()
{
    Events().valueSetCompleted.Raise(*this);
}

Platform::Task<void> SetBatteryScheduleViewModel::GetCurrentPeakShiftAndThresholdValues()
{
    // Holds the view model across the awaits below. For an object not owned by a shared_ptr this
    // gives null instead of throwing.
    const auto alive = weak_from_this().lock();
    // Cleared before the switch so that managed mode from an earlier load does not outlast a
    // status that has since become 0.
    IsManagedMode(false);
    // Only 0 and 6 go on to the reads. Status 6 still loads the values but leaves the page in
    // managed mode; the other statuses return before anything is read.
    switch (IsValidationFailure.load()) {
    case 0:
        break;
    case 6:
        PeakWarning("Warning: Please contact your administrator to enable this menu in BIOS.");
        IsManagedMode(true);
        break;
    case 1:
        if (!IsBraxisAccess) {
            PeakWarning("Please download");
            IsPeakWarningKrelUrlVisibility(true);
        } else {
            PeakWarning("Install Norvik Framework.");
        }
        IsManagedMode(true);
        co_return;
    case 2:
        PeakWarning(std::string(PowerConstants::Norvikmachinecheckerror));
        IsManagedMode(true);
        co_return;
    case 5:
        PeakWarning("Power Control is not supported in BIOS.");
        IsManagedMode(true);
        co_return;
    case 4:
        PeakWarning("Power Control is not enabled in BIOS.");
        IsManagedMode(true);
        co_return;
    default:
        IsManagedMode(true);
        co_return;
    }
    // Must come before the power read: with peakdays empty, SetProperites would clear the rows and
    // neither it nor SetPeakList would add new ones.
    AddWeekDays();
    // A failed threshold read is absorbed inside this call, so the power read still runs after it.
    co_await GetBatteryThreshold();
    co_await GetPowerInput();
}

void SetBatteryScheduleViewModel::AddWeekDays()
{
    // Makes repeated loads harmless; without it a second load would list the weekdays twice.
    if (!peakdays.empty()) {
        return;
    }
    for (int id = 1; id <= 7; ++id) {
        // Ids run from 1 to 7 while DayNames is indexed from 0, so id 3 takes DayNames[2].
        peakdays.push_back({id, std::string(Helpers::Records::DayNames[static_cast<std::size_t>(id - 1)]), false});
    }
}

Platform::Task<void> SetBatteryScheduleViewModel::GetBatteryThreshold()
{
    const auto alive = weak_from_this().lock();
    // An app-service reply resumes on its worker; the slider, the editor's
    // flags and the event belong to the caller's thread.
    const Platform::CallerContext caller;
    // A handler cannot contain co_await, so the failure is only noted here and the return to the
    // caller's thread happens after the try block, for success and failure alike.
    bool failed = false;
    try {
        co_await thresholdAccessor->GetBatteryThreshold();
    } catch (...) {
        failed = true;
    }
    co_await caller.Resume();
    if (!failed) {
        try {
            UpdateBatteryThreshold();
        } catch (...) {
            failed = true;
        }
    }
    // UpdateBatteryThreshold raises the event itself when it gets to its end, so this raise covers
    // the failure path.
    if (failed) {
        RaiseValueSetCompleted();
    }
}

void SetBatteryScheduleViewModel::UpdateBatteryThreshold()
{
    const std::int32_t status = IsValidationFailure;
    if (status != 0 && status != 6) {
        IsManagedMode(true);
    } else {
        const auto t = static_cast<std::int64_t>(thresholdAccessor->BatteryThresholdValue);
        // A reading from 15 to 99 is accepted and then rounded by the slider's setter: 78 becomes
        // 80, while 99 rounds to 100 and is held at 95.
        if (t >= 15 && t <= 99) {
            ThresholdSliderValue(static_cast<std::int32_t>(t));
            // Reads the slider back instead of using t, so the remembered value is the rounded
            // one: a reading of 78 is kept as 80.
            krelThresholdValue = ThresholdSliderValue();
        } else {
            // A reading outside the range is replaced by the lowest slider value, and
            // SetBatteryThreshold is called with the slider already at 15.
            ThresholdSliderValue(15);
            SetBatteryThreshold();
        }
    }
    RaiseValueSetCompleted();
}

Platform::Task<void> SetBatteryScheduleViewModel::GetPowerInput()
{
    const auto alive = weak_from_this().lock();
    // The rows and the mirror are refreshed on the caller's thread only.
    const Platform::CallerContext caller;
    try {
        co_await powerAccesser->GetPowerValue();
        co_await caller.Resume();
        SetPowerValuesObject();
    } catch (...) {
        // A failed read leaves the rows as they are.
    }
}

void SetBatteryScheduleViewModel::SetPowerValuesObject()
{
    try {
        const std::int32_t status = IsValidationFailure;
        if (status == 0 || status == 6) {
            if (status == 6) {
                IsManagedMode(true);
            }
            // The access kind decides which of the two results is used. An empty output throws at
            // value() below, before currentData is replaced, and the rows stay as they were.
            const std::optional<Helpers::PowerControl::Output>& output =
                IsBraxisAccess ? powerAccesser->GetPeakValue.value().Output : powerAccesser->GetPeakValueKrel.value().Output;
            currentData = output.value().Data.value();
            SetProperites(*currentData);
            // SetProperites swallows its own exceptions, so this step runs even after a partly
            // built schedule and supplies default rows for the days left out.
            SetPeakList();
        } else {
            IsManagedMode(true);
        }
    } catch (...) {
        // A schedule without the expected members keeps what was built.
    }
    // Stands outside the try block so that listeners hear of the end of the load whether or not
    // the schedule could be used.
    RaiseValueSetCompleted();
}

void SetBatteryScheduleViewModel::ClearProperties()
{
    IsSunOn(false);
    IsSatOn(false);
    IsFriOn(false);
    IsThuOn(false);
    IsWedOn(false);
    IsTueOn(false);
    IsMonOn(false);
    // This also drops the default rows made by the constructor, so weekdays come back only through
    // SetProperites and SetPeakList.
    selectedPeakList_->Clear();
}

// Resets the day flags and rows, then walks the schedule day by day, adding rows and, without
// Braxis access, updating the mirror. An exception ends the walk and skips the signal and the
// status change.
void SetBatteryScheduleViewModel::SetProperites(const Data& schedule)
{
    try {
        isPeakEnabled = false;
        NoPeakSelected(true);
        ClearProperties();
        TakeCurrentMinute();
        // The walk works on a copy, so the caller's schedule, which is currentData during a load,
        // is not altered.
        Data copy = schedule;
        Helpers::Records::ForEachDay(copy, [this](std::string_view dayName, auto& day) {
            const std::string name(dayName);
            // Reset for the day at hand, so a day without a mirror entry does not inherit the
            // values of the day before it.
            compositePeakValues.reset();
            if (const auto stored = localSettings.Lookup(name)) {
                const auto* composite = std::get_if<Platform::ApplicationDataCompositeValue>(&*stored);
                if (!composite) {
                    throw std::invalid_argument("the mirror entry of " + name + " is no composite value");
                }
                compositePeakValues = *composite;
            }
            // A window needs both a start and a stop. A day with only one of them is handled like
            // a day without a window.
            const bool hasWindow = day && day->Timespan && day->Timespan->Start && day->Timespan->Stop;
            if (hasWindow) {
                const std::string start = *day->Timespan->Start;
                const std::string stop = *day->Timespan->Stop;
                auto row = std::make_shared<Model::SelectedPeak>();
                row->PeakDay(name);
                row->PeakStartTime(start);
                row->PeakEndTime(stop);
                // Finds the weekday id by name. A name absent from peakdays gets no row and does
                // not set isPeakEnabled, although its window is still mirrored.
                for (const auto& entry : peakdays) {
                    if (entry.Name != name) {
                        continue;
                    }
                    row->Id(entry.Id);
                    Row existing;
                    for (const auto& held : *selectedPeakList_) {
                        if (held->Id() == entry.Id) {
                            existing = held;
                            break;
                        }
                    }
                    // Updating a row that already has this id keeps one row per weekday.
                    if (existing) {
                        existing->PeakStartTime(start);
                        existing->PeakEndTime(stop);
                    } else {
                        selectedPeakList_->Append(row);
                    }
                    isPeakEnabled = true;
                }
                if (!IsBraxisAccess) {
                    MirrorDayWithWindow(name, start, stop);
                }
            } else if (!IsBraxisAccess) {
                MirrorDayWithoutWindow(name);
            }
            // Replaces the list after the day is handled, so the next day searches and appends to
            // the sorted copy.
            SelectedPeakList(SortedById(*selectedPeakList_));
        });
        if (!IsBraxisAccess) {
            FinishMirror();
        }
        // Signalled after FinishMirror, so the mirror steps are over before the background task is
        // told.
        Helpers::BackgroundHelper::SignalBackgroundTask();
        OnPeakStatusChanged(isPeakEnabled);
    } catch (...) {
        // Rows built so far stay; the later steps are skipped.
    }
}

// Completes the list to one row per entry in peakdays. Rows are matched by day name, and a time
// text that cannot be converted throws to SetPowerValuesObject, skipping the remaining days and
// the final sort.
void SetBatteryScheduleViewModel::SetPeakList()
{
    for (const auto& entry : peakdays) {
        Row found;
        for (const auto& row : *selectedPeakList_) {
            if (row->PeakDay() == entry.Name) {
                found = row;
                break;
            }
        }
        if (found) {
            found->Id(entry.Id);
            found->HoursText(hrs);
            found->TimesCollection(AddTimesCollection());
            found->SelectedStartTimeValue(ConvertToDoubleFormat(found->PeakStartTime()));
            found->SelectedEndTimeValue(ConvertToDoubleFormat(found->PeakEndTime()));
        } else {
            SetDefaultValuesForSelectedPeakList(entry.Name, entry.Id);
        }
    }
    // Default rows were appended at the end, so order must be restored: windows on days 2 and 4
    // give 2, 4, 1, 3, 5, 6, 7 before this sort.
    SelectedPeakList(SortedById(*selectedPeakList_));
}

// Swaps the colon for a point, so the minutes become hundredths and not a fraction of an hour:
// "17:30" gives 17.3, not 17.5. A missing text gives 0.
double SetBatteryScheduleViewModel::ConvertToDoubleFormat(const std::optional<std::string>& text)
{
    if (!text) {
        return 0;
    }
    std::string plain = *text;
    std::replace(plain.begin(), plain.end(), ':', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // The whole text must be used up. "17:30:00" becomes "17.30.00", where parsing stops at the
    // second point, and so it throws.
    if (plain.empty() || error != std::errc() || end != plain.data() + plain.size()) {
        throw std::invalid_argument("not a time text: \"" + *text + "\"");
    }
    return value;
}

void SetBatteryScheduleViewModel::OnPeakStatusChanged(bool isEnabled)
{
    // The event needs a stored flag that differs from the new state; with no stored flag nothing
    // is raised.
    if (const auto stored = localSettings.Lookup(PowerConstants::Ispeakenbaled)) {
        if (ToBoolean(*stored) != isEnabled) {
            Events().peakStatusChanged.Raise(Model::PeakStatusEventArgs{isEnabled});
        }
    }
    // SetProperites set NoPeakSelected to true before its walk, so only the enabled case has to
    // change it.
    if (isEnabled) {
        NoPeakSelected(false);
    }
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
