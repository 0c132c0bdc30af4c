/*
 * Builds the editor's initial state and keeps its rows and threshold slider in a displayable form.
 * The constructor exposes the bound properties, creates seven default weekday rows and subscribes
 * to row input, whose validation results then switch the apply and cancel buttons through
 * SetApply. Slider values from the page and from loading pass through the same setter, which
 * rounds, limits and formats them. The loading code replaces the row list through SelectedPeakList
 * and calls the one-day overload for weekdays without a window.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/SetBatteryScheduleViewModel.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/NumberFormat.h"

namespace Norvik::AmporaClientLibrary::ViewModel {

SetBatteryScheduleViewModel::SetBatteryScheduleViewModel()
    : hrs("hrs"), isThresholSet(true), localSettings(Platform::ApplicationData::LocalSettings())
{
    // The common construction ran first (a base); the members follow in their order.
    AddBindableProperty("SelectedPeakList", [this] { return Platform::Xaml::ToBound(selectedPeakList_); });
    AddBindableProperty(
        "ThresholdSliderValue", [this] { return Platform::Xaml::ToBound(thresholdSliderValue_); },
        [this](const Platform::Xaml::BoundValue& value) {
            // A value that does not convert to an integer is refused, and the slider keeps its
            // current value.
            auto number = Platform::Xaml::FromBound<std::int32_t>(value);
            if (!number)
                return false;
            ThresholdSliderValue(*number);
            return true;
        });
    // Gives the page rows to show before the first load. The list is filled before the input
    // subscription below is made.
    SetDefaultValuesForSelectedPeakList();
    // The handler captures a bare this pointer, so it must not outlive the editor; the token held
    // in inputSelected_ ends it in the destructor.
    inputSelected_ = Model::SelectedPeak::AddInputSelected(
        [this](const Model::SelectedPeak& sender, const Model::ValidationEventArgs& e) { SetApply(sender, e); });
    IsApplyCancelEnabled(IsUnManagedVisibility());
    powerAccesser = std::make_shared<KRELAccess::PowerAccesser>();
    thresholdAccessor = std::make_shared<KRELAccess::ThresholdAccessor>();
    // A static member, so this applies to the whole process. It equals the lower limit in the
    // slider's setter.
    KRELAccess::ThresholdAccessor::MinimumBatteryThreshold = 15;
    validationAccesser = std::make_shared<KRELAccess::ValidationAccesser>();
    StartTime(std::chrono::hours(17));
    EndTime(std::chrono::hours(20));
    appSettings = Platform::ApplicationData::LocalSettings();
    braxisPowerInstance(std::make_shared<PowerControl>());
}

SetBatteryScheduleViewModel::~SetBatteryScheduleViewModel()
{
    // First of all, so no row reaches a half-destroyed editor.
    inputSelected_.Reset();
}

// The notification goes out after the pointer is replaced, so a binding that reads the property in
// response gets the new list.
void SetBatteryScheduleViewModel::SelectedPeakList(std::shared_ptr<RowList> list)
{
    selectedPeakList_ = std::move(list);
    OnPropertyChanged("SelectedPeakList");
}

// Rounds a positive value to the nearest multiple of 5: 42 has remainder 2 and becomes 40, 43 has
// remainder 3 and becomes 45.
std::int32_t SetBatteryScheduleViewModel::GetMod5ThresholdValue(std::int32_t value)
{
    const std::int32_t remainder = value % 5;
    return value - remainder + (remainder >= 3 ? 5 : 0);
}

void SetBatteryScheduleViewModel::ThresholdSliderValue(std::int32_t value)
{
    // Rounded first and clamped after, so the value always reads back within 15..99.
    std::int32_t shown = value % 5 == 0 ? value : GetMod5ThresholdValue(value);
    // The clamp catches what rounding pushes out of range: 98 becomes 100 and then 95, and 12
    // becomes 10 and then 15.
    shown = std::clamp(shown, 15, 95);
    thresholdSliderValue_ = shown;
    // The formatter receives a fraction, 0.8 for 80; dividing by an integer 100 would give 0 here.
    ThresholdTextValue(Platform::FormatPercent0(shown / 100.0));
    OnPropertyChanged("ThresholdSliderValue");
}

// Builds 48 half-hour choices in clock order, 24 for each suffix, with 12 first because it opens
// each half of the day. The index is the number of half hours since midnight: 5:30 PM is at 35.
// Each call makes a new list, so rows do not share one.
std::shared_ptr<Model::SelectedPeak::TimeChoices> SetBatteryScheduleViewModel::AddTimesCollection()
{
    auto list = std::make_shared<Model::SelectedPeak::TimeChoices>();
    for (const auto* suffix : {&amConstant, &pmConstant}) {
        list->Append("12:00 " + *suffix);
        list->Append("12:30 " + *suffix);
        for (int hour = 1; hour <= 11; ++hour) {
            list->Append(std::to_string(hour) + ":00 " + *suffix);
            list->Append(std::to_string(hour) + ":30 " + *suffix);
        }
    }
    return list;
}

void SetBatteryScheduleViewModel::SetDefaultValuesForSelectedPeakList()
{
    // Starts from a new empty list, so calling this again replaces the rows instead of adding
    // seven more.
    SelectedPeakList(std::make_shared<RowList>());
    for (int id = 1; id <= 7; ++id) {
        const std::string day(Helpers::Records::DayNames[static_cast<std::size_t>(id - 1)]);
        auto row = std::make_shared<Model::SelectedPeak>();
        row->Id(id);
        row->PeakDay(day);
        row->AutomationStartName(day + " start time");
        row->AutomationEndName(day + " end time");
        row->PeakInterval("--");
        row->HoursText(hrs);
        row->StartErrorVisibility(false);
        row->EndErrorVisibility(false);
        row->ValidationStartErrorMessage(std::string());
        row->ValidationEndErrorMessage(std::string());
        row->TimesCollection(AddTimesCollection());
        // A value of -1 stands apart from midnight, since ConvertToDoubleFormat turns "0:00" into
        // 0.
        row->SelectedStartTimeValue(-1);
        row->SelectedEndTimeValue(-1);
        selectedPeakList_->Append(std::move(row));
    }
}

// Appends a row without looking for an existing one or sorting. The caller has to make sure the
// day is missing and restore the order afterwards, as SetPeakList does.
void SetBatteryScheduleViewModel::SetDefaultValuesForSelectedPeakList(const std::string& day, std::int32_t id)
{
    auto row = std::make_shared<Model::SelectedPeak>();
    row->Id(id);
    row->PeakDay(day);
    row->PeakStartTime(std::nullopt);
    row->PeakEndTime(std::nullopt);
    row->PeakInterval("--");
    row->HoursText("hrs");
    row->TimesCollection(AddTimesCollection());
    row->SelectedStartTimeValue(-1);
    row->SelectedEndTimeValue(-1);
    selectedPeakList_->Append(std::move(row));
}

void SetBatteryScheduleViewModel::SetApply(const Model::SelectedPeak&, const Model::ValidationEventArgs& e)
{
    // The most recent input event decides, whichever row sent it. While the unmanaged view is
    // hidden the buttons stay disabled even for valid input.
    IsApplyCancelEnabled(IsUnManagedVisibility() ? e.IsValidInput : false);
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
