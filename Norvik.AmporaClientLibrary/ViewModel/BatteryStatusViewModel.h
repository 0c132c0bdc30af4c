// The battery status page's view model: the remaining charge from the
// aggregate battery report (kept current by the report's change, which every
// live view model hears through the class-wide BatteryPercentageChanged), the
// battery details, the health category of the last battery test and the
// current charge mode.
//
// Subscriptions are tokens held by the view model and work dispatched to the
// UI thread checks that the view model still lives, so a destroyed view
// model is never called. A report without a full-charge or remaining
// capacity, or with a full-charge capacity of 0, leaves the percentage as it
// was; a design energy of 0 Wh gives no details.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PeakShiftRecords.h"
#include "Norvik.AmporaClientLibrary/Model/BatteryDetails.h"
#include "Norvik.AmporaClientLibrary/Model/NotifyingProperty.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/core/EventSource.h"
#include "Platform/power/AggregateBattery.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Norvik::AmporaClientLibrary::ViewModel {

class BatteryStatusViewModel : public CommonViewModel {
public:
    BatteryStatusViewModel();
    ~BatteryStatusViewModel() override;

    NORVIK_NOTIFYING_PROPERTY(std::int32_t, RemainingBatteryPercentage)
    NORVIK_NOTIFYING_PROPERTY(std::int32_t, CurrentBatteryMode)
    NORVIK_NOTIFYING_PROPERTY(std::string, DesignCapacity)
    NORVIK_NOTIFYING_PROPERTY(std::string, FullChargeCapacity)
    NORVIK_NOTIFYING_PROPERTY(std::string, Temperature)
    NORVIK_NOTIFYING_PROPERTY(std::string, SerialNumber)
    NORVIK_NOTIFYING_PROPERTY(std::string, CycleCount)

    std::int32_t healthStatus = -1;
    std::optional<Helpers::PowerControl::GetPeakShiftTimesOutput> GetPeakValue;
    std::optional<Helpers::PowerControl::GetPeakShiftTimesOutputKrel> GetPeakValueKrel;
    std::optional<Helpers::PowerControl::Data> currentDataForPeakShift;
    std::shared_ptr<void> accessibilitySettings;

    // --- Remaining charge ---
    void RequestRemainingBatteryReport();
    void UpdateBatteryStatusUI(const Platform::Power::BatteryReport& report);
    // After a fresh read; also stored in the roaming "BatteryPercent".
    std::int32_t GetRemainingBatteryPercentage();

    // --- Charge mode: 4 own schedule, 2 maker-managed, 0 maximize, 1 minimize, 5 none ---
    Platform::Task<std::int32_t> GetCurrentBatteryModeSelection();
    Platform::Task<std::int32_t> UpdateCurrentBatteryMode(std::string value);
    Platform::Task<bool> CheckIfPeakShiftIsSet();
    Platform::Task<void> GetPowerValue();
    bool IsCurrentDataForPeakShiftSet() const;

    // --- Details (none on any failure) ---
    Platform::Task<std::optional<Model::BatteryDetails>> GetBatteryInfo();
    Platform::Task<std::optional<Model::BatteryDetails>> GetBatteryInformation();
    Platform::Task<std::optional<Model::BatteryDetails>> UpdateStatusWithBraxis();
    std::optional<Model::BatteryDetails> BraxisDataFill() const;

    // 0 normal, 1 calibrate, 2 replace, 3 weak, 4 very weak, 5 unknown, 6 no battery.
    std::int32_t GetBatteryHealthStatusDetails() const;
    static std::int32_t HealthCategory(std::int32_t testResult);

    // --- The class-wide change event: the sender is the view model that saw the report ---
    using PercentageHandler = std::function<void(const BatteryStatusViewModel& sender)>;
    [[nodiscard]] static Platform::EventToken AddBatteryPercentageChanged(PercentageHandler handler);
    void OnBatteryPercentageChanged();
    // Runs RequestRemainingBatteryReport on the main view's UI thread.
    Platform::Task<void> RemainingBattery_ReportUpdated();

private:
    struct Life;
    std::shared_ptr<Life> life_;
    // Declared last: removed first, before what their handlers reach.
    Platform::EventToken ownPercentageToken_;
    Platform::EventToken reportToken_;
};

} // namespace Norvik::AmporaClientLibrary::ViewModel
