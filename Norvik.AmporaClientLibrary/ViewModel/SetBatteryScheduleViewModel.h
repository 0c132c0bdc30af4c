// The battery schedule page's view model: seven weekday rows from the
// firmware's peak-shift schedule, the AC threshold slider, the warning for the
// validation status, the local-settings mirror for the peak-shift task, and
// applying the user's changes with their analytics events.
//
// Make it with std::make_shared: writes started and not awaited keep the view
// model alive until they end. Its row subscription is a token, so a destroyed
// editor is never called; live editors hear every row.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PeakShiftRecords.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/ThresholdAccessor.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/ValidationAccesser.h"
#include "Norvik.AmporaClientLibrary/Model/Peakday.h"
#include "Norvik.AmporaClientLibrary/Model/PowerProperties.h"
#include "Norvik.AmporaClientLibrary/Model/SelectedPeak.h"
#include "Platform/winrt/LocalDateTime.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Norvik::AmporaClientLibrary::ViewModel {

// The argument of the peak-status change, under the view model's namespace too.
using PeakStatusEventArgs = Model::PeakStatusEventArgs;

class SetBatteryScheduleViewModel : public Model::PowerProperties,
                                    public std::enable_shared_from_this<SetBatteryScheduleViewModel> {
public:
    using Row = std::shared_ptr<Model::SelectedPeak>;
    using RowList = Platform::Xaml::ObservableVector<Row>;
    using Data = Helpers::PowerControl::Data;

    static inline const std::string amConstant = "AM";
    static inline const std::string pmConstant = "PM";
    static inline std::atomic<std::int32_t> IsAnalyticsResult{0};

    SetBatteryScheduleViewModel();
    ~SetBatteryScheduleViewModel() override;

    // --- State ---
    std::string hrs;
    bool isThresholSet = false;
    bool isPeakEnabled = false;
    std::optional<std::string> allDaysStartTime;
    std::optional<std::string> allDaysEndTime;
    std::optional<Platform::ApplicationDataCompositeValue> compositePeakValues;
    Platform::LocalDateTime timeNow;
    Platform::ApplicationDataContainer localSettings;
    std::optional<Data> currentData;
    std::vector<Model::Peakday> peakdays;
    std::int32_t krelThresholdValue = 0;
    std::shared_ptr<KRELAccess::ThresholdAccessor> thresholdAccessor;
    std::shared_ptr<KRELAccess::ValidationAccesser> validationAccesser;

    const std::shared_ptr<RowList>& SelectedPeakList() const { return selectedPeakList_; }
    void SelectedPeakList(std::shared_ptr<RowList> list);

    std::int32_t ThresholdSliderValue() const { return thresholdSliderValue_; }
    // Rounded to a multiple of 5, then kept within 15..95.
    void ThresholdSliderValue(std::int32_t value);
    static std::int32_t GetMod5ThresholdValue(std::int32_t value);

    // --- Rows ---
    static std::shared_ptr<Model::SelectedPeak::TimeChoices> AddTimesCollection();
    void SetDefaultValuesForSelectedPeakList();
    void SetDefaultValuesForSelectedPeakList(const std::string& day, std::int32_t id);

    // --- Loading ---
    Platform::Task<void> GetCurrentPeakShiftAndThresholdValues();
    Platform::Task<void> GetBatteryThreshold();
    Platform::Task<void> GetPowerInput();
    void SetPowerValuesObject();
    void SetProperites(const Data& schedule);
    void SetPeakList();
    void ClearProperties();
    void AddWeekDays();
    void UpdateBatteryThreshold();
    void OnPeakStatusChanged(bool isEnabled);
    static double ConvertToDoubleFormat(const std::optional<std::string>& text);

    // --- Editing and applying ---
    void ApplyChargeSchedulerAndBatteryThresholdChanges();
    void RestoreDefaultsForChargeSchedulerAndBatteryThresholdChanges();
    void SetApply(const Model::SelectedPeak& sender, const Model::ValidationEventArgs& e);
    void SetCurrentObject(std::optional<Data>& schedule);
    bool SetCurrentModifications();
    bool SetValidatedItems(const std::optional<Helpers::PowerControl::Timespan>& timespan, const std::string& day);
    void SetPowerKrel();
    void SetBatteryThreshold();
    static bool ConsentPermissionCheck();
    void SetAnalyticsData(const std::optional<Data>& schedule);
    // day 0 = Sunday.
    bool SetPeakShiftInput(int dayOfWeek, const Platform::LocalDateTime& start, const Platform::LocalDateTime& end);

    // --- Class-level events ---
    using ValueSetCompletedHandler = std::function<void(const SetBatteryScheduleViewModel&)>;
    using PeakStatusChangedHandler = std::function<void(const Model::PeakStatusEventArgs&)>;
    [[nodiscard]] static Platform::EventToken AddValueSetCompleted(ValueSetCompletedHandler handler);
    [[nodiscard]] static Platform::EventToken AddPeakStatusChanged(PeakStatusChangedHandler handler);

    // The local-settings mirror of the schedule for the peak-shift task.
    void TakeCurrentMinute();
    void MirrorDayWithWindow(const std::string& name, const std::string& start, const std::string& stop);
    void MirrorDayWithoutWindow(const std::string& name);
    void FinishMirror();

private:
    void RaiseValueSetCompleted();
    Platform::Task<void> RunPowerKrel(std::shared_ptr<SetBatteryScheduleViewModel> self);
    Platform::Task<void> RunBatteryThreshold(std::shared_ptr<SetBatteryScheduleViewModel> self);

    std::shared_ptr<RowList> selectedPeakList_;
    std::int32_t thresholdSliderValue_ = 15;
    Platform::EventToken inputSelected_;
};

} // namespace Norvik::AmporaClientLibrary::ViewModel
