/*
 * Carries the user's edits from the page's rows to the settings accessors and to analytics. An
 * apply copies the rows into currentData, validates it day by day and, if the days pass, starts
 * separate writes for schedule and threshold that may outlast the call; each returns to the
 * caller's context after success to refresh the view model. Analytics then reports the rows and
 * the slider, if the in-process road is open and consent was given. IsAnalyticsResult links the
 * consent check, the collecting and the sending, which needs it to be 0.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/SetBatteryScheduleViewModel.h"

#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PowerSettingsValidator.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.Analytics/DataClasses/PeakShiftTempDataClasses.h"
#include "Platform/async/CallerContext.h"
#include "Platform/async/FireAndForget.h"

namespace Norvik::AmporaClientLibrary::ViewModel {

namespace {

using Analytics::Consent::ProcessingPermissionValue;
using Helpers::Records::DayNames;
using Helpers::Records::ForEachDay;

// The first match wins if a day has several rows; null means the day has none.
SetBatteryScheduleViewModel::Row FirstRowOf(const SetBatteryScheduleViewModel::RowList& rows, std::string_view day)
{
    for (const auto& row : rows) {
        if (row->PeakDay() == day) {
            return row;
        }
    }
    return nullptr;
}

std::string WithoutFirstColon(std::string text)
{
    if (const auto colon = text.find(':'); colon != std::string::npos) {
        text.erase(colon, 1);
    }
    return text;
}

// Ends at 17:00 to 20:00. The steps over 00:00 and 00:01 give each property another value in
// between, even when it already held its default.
void ResetWindowDefaults(Model::PowerProperties& page)
{
    using std::chrono::hours;
    using std::chrono::minutes;
    page.StartTime(minutes(0));
    page.EndTime(minutes(1));
    page.StartTime(hours(17));
    page.EndTime(hours(20));
}

} // namespace

// The order is fixed: validation and the schedule write read currentData, so the rows must be
// copied into it first. Without a loaded schedule SetCurrentModifications throws, and neither the
// writes nor the analytics take place.
void SetBatteryScheduleViewModel::ApplyChargeSchedulerAndBatteryThresholdChanges()
{
    try {
        ResetWindowDefaults(*this);
        SetCurrentObject(currentData);
        if (SetCurrentModifications()) {
            SetPowerKrel();
            SetBatteryThreshold();
        }
        if (IsBraxisAccess && ConsentPermissionCheck()) {
            SetAnalyticsData(currentData);
        }
    } catch (...) {
        // Writes already started go on; the rest of the apply is skipped.
    }
}

void SetBatteryScheduleViewModel::RestoreDefaultsForChargeSchedulerAndBatteryThresholdChanges()
{
    ResetWindowDefaults(*this);
    SetDefaultValuesForSelectedPeakList();
    ThresholdSliderValue(15);
}

// A day without a row keeps what it has. Otherwise the row decides: both times are copied or, if
// either is missing, both are cleared, so no half window is left.
void SetBatteryScheduleViewModel::SetCurrentObject(std::optional<Data>& schedule)
{
    if (!schedule) {
        return;
    }
    ForEachDay(*schedule, [this](std::string_view name, auto& day) {
        const Row row = FirstRowOf(*selectedPeakList_, name);
        if (!row) {
            return;
        }
        if (!day) {
            day.emplace();
        }
        if (!day->Timespan) {
            day->Timespan.emplace();
        }
        if (row->PeakStartTime() && row->PeakEndTime()) {
            day->Timespan->Start = row->PeakStartTime();
            day->Timespan->Stop = row->PeakEndTime();
        } else {
            day->Timespan->Start.reset();
            day->Timespan->Stop.reset();
        }
    });
}

// Checks the days in order and stops checking at the first bad one, so the error shown is that
// day's and is not overwritten by a later one.
bool SetBatteryScheduleViewModel::SetCurrentModifications()
{
    if (!currentData) {
        throw std::logic_error("no schedule loaded");
    }
    bool valid = true;
    ForEachDay(*currentData, [&](std::string_view name, auto& day) {
        if (valid) {
            valid = SetValidatedItems(day ? day->Timespan : std::nullopt, std::string(name));
        }
    });
    return valid;
}

// A day without a start has no window and passes. A refused window shows on the page: applying is
// disabled and the validator's message becomes the error text.
bool SetBatteryScheduleViewModel::SetValidatedItems(const std::optional<Helpers::PowerControl::Timespan>& timespan,
                                                    const std::string& day)
{
    if (!timespan || !timespan->Start) {
        return true;
    }
    Model::TimeInterval interval;
    interval.Start = timespan->Start;
    interval.Stop = timespan->Stop;
    interval.Day = day;
    auto& validator = Helpers::PowerControl::PowerSettingsValidator::Instance();
    if (!validator.ValidatePeakshiftChargeSetting(interval)) {
        IsApplyCancelEnabled(false);
        ErrorPowerSetting(validator.PowerSettingsError().value_or(std::string()));
        return false;
    }
    return true;
}

// Does not wait for the write, so a failed one does not reach the apply's catch; RunPowerKrel
// deals with it.
void SetBatteryScheduleViewModel::SetPowerKrel()
{
    auto self = weak_from_this().lock();
    if (!self) {
        return; // only an owned view model writes; nothing could keep it alive
    }
    Platform::FireAndForget(RunPowerKrel(std::move(self)), "SetBatteryScheduleViewModel.SetPowerKrel");
}

Platform::Task<void> SetBatteryScheduleViewModel::RunPowerKrel(std::shared_ptr<SetBatteryScheduleViewModel> self)
{
    // The rows are the caller's: they are refreshed on its thread, never
    // while it may still be reading them (the apply's analytics, a page).
    const Platform::CallerContext caller;
    bool written = false;
    try {
        Helpers::PowerControl::Input input;
        // Copied before the move to the worker, so edits made on the page meanwhile do not alter
        // what is written.
        input.Data = self->currentData;
        self->powerAccesser->SetPeakValue.Input = std::move(input);
        const auto accessor = self->powerAccesser;
        co_await Platform::resume_background();
        co_await accessor->SetPowerValue();
        written = true;
    } catch (...) {
        // A failed write keeps the user's edits in the rows.
    }
    // Outside the try, so a failure of the refresh is not taken for a failed write.
    if (written) {
        co_await caller.Resume();
        self->SetPowerValuesObject();
    }
}

void SetBatteryScheduleViewModel::SetBatteryThreshold()
{
    // A slider that still shows the last value read causes no write.
    if (ThresholdSliderValue() == krelThresholdValue) {
        return;
    }
    auto self = weak_from_this().lock();
    if (!self) {
        return; // only an owned view model writes; nothing could keep it alive
    }
    Platform::FireAndForget(RunBatteryThreshold(std::move(self)), "SetBatteryScheduleViewModel.SetBatteryThreshold");
}

Platform::Task<void> SetBatteryScheduleViewModel::RunBatteryThreshold(std::shared_ptr<SetBatteryScheduleViewModel> self)
{
    // The read-back sets the slider and raises the event on the caller's thread.
    const Platform::CallerContext caller;
    bool written = false;
    try {
        self->thresholdAccessor->BatteryThresholdValue = static_cast<std::uint32_t>(self->ThresholdSliderValue());
        co_await self->thresholdAccessor->SetBatteryThreshold();
        written = true;
    } catch (...) {
        // A refused write keeps the slider and the last value read.
    }
    if (written) {
        co_await caller.Resume();
        self->UpdateBatteryThreshold();
    }
}

// Needs a session, a successful registration of the record type and at least one of the three
// permissions accepted. Absent consent counts as refused.
bool SetBatteryScheduleViewModel::ConsentPermissionCheck()
{
    const auto session = IsAnalyticSession();
    if (!session) {
        return false;
    }
    IsAnalyticsResult = session->RegisterDataClass(&Analytics::PeakShiftTempDataClasses::StaticType());
    if (IsAnalyticsResult != 0) {
        return false;
    }
    std::optional<Analytics::Consent::ConsentObject> consent;
    session->GetConsent(consent);
    if (!consent || !consent->ProcessingPermissions) {
        return false;
    }
    const auto& permissions = *consent->ProcessingPermissions;
    for (auto value : {permissions.Marketing, permissions.ProductEnhancement, permissions.Support}) {
        if (value == ProcessingPermissionValue::Accepted) {
            return true;
        }
    }
    return false;
}

// Collects one record per day with a complete window, or a single one when all seven days share
// it, then the state and threshold records, and sends them together. Seven rows at 17:00-20:00
// give one all-days record with "1700" and "2000"; if only Sunday differs, there are seven
// records, one per day.
void SetBatteryScheduleViewModel::SetAnalyticsData(const std::optional<Data>& schedule)
{
    const auto session = IsAnalyticSession();
    try {
        if (schedule && session) {
            Analytics::PeakShiftTempDataClasses record;
            // Refills the same record each time, so every field must be assigned here or the
            // previous event's value would stay. A missing event id throws, which also prevents
            // the sending.
            const auto fill = [&](std::string_view name, std::optional<std::string> par1,
                                  std::optional<std::string> par2, std::optional<std::string> par3) {
                record.DateTime = Platform::LocalDateTime::Now();
                const auto eventId = appSettings.Lookup("UniqueEventId");
                if (!eventId || !std::holds_alternative<std::string>(*eventId)) {
                    throw std::runtime_error("no \"UniqueEventId\"");
                }
                record.EventId = std::get<std::string>(*eventId);
                record.EventCategory = std::string(PowerConstants::AnalyticsEventCategory);
                record.EventType = std::string(PowerConstants::AnalyticsEventType);
                record.EventName = std::string(name);
                record.EventPar1 = std::move(par1);
                record.EventPar2 = std::move(par2);
                record.EventPar3 = std::move(par3);
                IsAnalyticsResult = session->CollectEvent(&record);
            };
            Data days = *schedule;
            const auto& rows = *selectedPeakList_;
            ForEachDay(days, [&](std::string_view name, auto&) {
                const Row row = FirstRowOf(rows, name);
                bool sameStart = true;
                bool sameEnd = true;
                for (const auto& other : rows) {
                    sameStart = sameStart && other->PeakStartTime() == rows.GetAt(0)->PeakStartTime();
                    sameEnd = sameEnd && other->PeakEndTime() == rows.GetAt(0)->PeakEndTime();
                }
                if (!row || !row->PeakStartTime() || !row->PeakEndTime()) {
                    return;
                }
                const std::string s = WithoutFirstColon(*row->PeakStartTime());
                const std::string e = WithoutFirstColon(*row->PeakEndTime());
                if (IsAnalyticsResult != 0) {
                    return;
                }
                if (rows.Size() == 7 && sameStart && sameEnd) {
                    // Each of the seven days stores the same pair; the record is made once, after
                    // the loop.
                    allDaysStartTime = s;
                    allDaysEndTime = e;
                } else {
                    fill(PowerConstants::AnalyticsPeakWindow, row->PeakDay(), s, e);
                }
            });
            if (IsAnalyticsResult == 0) {
                if (allDaysStartTime && allDaysEndTime) {
                    fill(PowerConstants::AnalyticsPeakWindow, std::string(PowerConstants::AnalyticsAllDays),
                         allDaysStartTime, allDaysEndTime);
                }
                // Cleared for the next apply: a leftover pair would add an all-days record to a
                // schedule whose days differ.
                allDaysStartTime.reset();
                allDaysEndTime.reset();
                fill(PowerConstants::AnalyticsAppState,
                     std::string(isPeakEnabled ? PowerConstants::Enabled : PowerConstants::Disabled), std::nullopt,
                     std::nullopt);
                fill(PowerConstants::AnalyticsChargingThresh, std::string("15"), std::to_string(ThresholdSliderValue()),
                     std::nullopt);
            }
        }
        // Tests the latest result, so a refusal of the last record keeps the batch from being
        // sent.
        if (IsAnalyticsResult == 0 && session) {
            IsAnalyticsResult = session->SendEvents();
        }
    } catch (...) {
        // Nothing more is collected and nothing is sent.
    }
}

// Sets the window of one day's row, with 0 for Sunday to 6 for Saturday, and answers false if the
// input is refused, the day has no row or a step throws.
bool SetBatteryScheduleViewModel::SetPeakShiftInput(int dayOfWeek, const Platform::LocalDateTime& start,
                                                    const Platform::LocalDateTime& end)
{
    try {
        const bool halfHours = (start.Minute == 0 || start.Minute == 30) && (end.Minute == 0 || end.Minute == 30);
        // The range is tested before DayNames is indexed with the day. Hours alone are compared,
        // so 17:00 to 17:30 is refused and 17:30 to 18:00 is accepted.
        if (dayOfWeek < 0 || dayOfWeek > 6 || !halfHours || start.Hour >= end.Hour) {
            return false;
        }
        const Row row = FirstRowOf(*selectedPeakList_, DayNames[static_cast<std::size_t>(dayOfWeek)]);
        if (!row) {
            return false;
        }
        row->PeakStartTime(std::to_string(start.Hour) + ":" + std::to_string(start.Minute));
        row->PeakEndTime(std::to_string(end.Hour) + ":" + std::to_string(end.Minute));
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
