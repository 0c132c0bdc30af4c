/*
 * Supplies the battery status page with the remaining charge, the charge mode, the battery details
 * and a health category. A changed battery report raises the class-wide event, and each subscribed
 * view model answers by reading the report again on the UI thread; a shared Life record lets work
 * that outlasts its view model end without touching it. The charge mode is decided by the
 * peak-shift week first and by the firmware's control value second. Details come by one of two
 * roads, chosen by IsBraxisAccess, and the road through UpdateStatusWithBraxis also refreshes
 * healthStatus, from which the category is derived.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryStatusViewModel.h"

#include "Norvik.AmporaClientLibrary/Helpers/XmlHelper.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryHealthManagerValues.h"
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryInfoDataFill.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/winrt/NumberFormat.h"
#include "Platform/xaml/Window.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <mutex>

namespace Norvik::AmporaClientLibrary::ViewModel {

// Whether the view model still lives, for work that may run after it went.
struct BatteryStatusViewModel::Life {
    std::mutex mutex; // held while work runs on the view model
    // Cleared by the destructor under the mutex; dispatched work must hold the same mutex while it
    // tests and uses the pointer.
    BatteryStatusViewModel* self = nullptr;
};

namespace {

using Platform::Power::BatteryReport;

// One event serves the whole class. The reset handler is registered once, on the first call, and
// drops the subscribers of every view model together.
Platform::EventSource<const BatteryStatusViewModel&>& PercentageChanged()
{
    static Platform::EventSource<const BatteryStatusViewModel&> event;
    static const bool registered = (Platform::RegisterProcessReset([] { PercentageChanged().Clear(); }), true);
    (void)registered;
    return event;
}

// Halves to the even neighbour, then limited to 0..100.
std::int32_t Percent(double value)
{
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return static_cast<std::int32_t>(std::clamp(rounded, 0.0, 100.0));
}

// A missing day or a day without a timespan counts as holding no time, so a week made up of such
// days answers false.
template <class Week>
bool AnyDayHoldsTime(const Week& week)
{
    bool any = false;
    Helpers::Records::ForEachDay(
        week,
        [&any](std::string_view, const auto& day) {
            any = any || (day && day->Timespan && day->Timespan->HoldsAnyTime());
        },
        Helpers::Records::FirstDay::Monday);
    return any;
}

} // namespace

BatteryStatusViewModel::BatteryStatusViewModel() : life_(std::make_shared<Life>())
{
    // Set before the handlers are registered, so that work they dispatch finds the view model.
    life_->self = this;
    healthStatus = -1;
    // Replaces the accesser made by the base constructor. Its health status starts at -1, which
    // HealthCategory maps to 5.
    powerAccesser = std::make_shared<KRELAccess::PowerAccesser>();
    powerAccesser->BatteryHealthStatus = -1;
    // Two subscriptions form a chain: the system report raises the class-wide event, and the
    // second handler reacts to that event, whichever view model raised it.
    reportToken_ = Platform::Power::AddAggregateBatteryReportUpdated([this] { OnBatteryPercentageChanged(); });
    ownPercentageToken_ = PercentageChanged().Add([this](const BatteryStatusViewModel&) {
        Platform::FireAndForget(RemainingBattery_ReportUpdated(), "BatteryStatusViewModel.BatteryPercentageChanged");
    });
    // Gives the percentage a first value without waiting for a report change.
    RequestRemainingBatteryReport();
}

BatteryStatusViewModel::~BatteryStatusViewModel()
{
    // First of all: no event, and no dispatched work, reaches a half-destroyed view model.
    reportToken_.Reset();
    ownPercentageToken_.Reset();
    // Waits for dispatched work that is already running on this view model; work that starts later
    // finds a null pointer and returns. The mutex is not recursive, so nothing called from that
    // work may destroy the view model.
    std::lock_guard lock(life_->mutex);
    life_->self = nullptr;
}

void BatteryStatusViewModel::RequestRemainingBatteryReport()
{
    UpdateBatteryStatusUI(Platform::Power::GetAggregateBatteryReport());
}

void BatteryStatusViewModel::UpdateBatteryStatusUI(const BatteryReport& report)
{
    const auto& full = report.FullChargeCapacityInMilliwattHours;
    const auto& remaining = report.RemainingCapacityInMilliwattHours;
    // A full-charge capacity of 0 has no meaningful quotient: the old value stays.
    if (!full || !remaining || *full == 0) {
        return;
    }
    // 30000 of 48000 mWh is 62.5, which rounds to the even neighbour 62.
    RemainingBatteryPercentage(Percent(static_cast<double>(*remaining) / *full * 100.0));
}

std::int32_t BatteryStatusViewModel::GetRemainingBatteryPercentage()
{
    RequestRemainingBatteryReport();
    const std::int32_t percent = RemainingBatteryPercentage();
    // Stores what the property holds after the read, so a report that could not be used stores the
    // earlier percentage again.
    Platform::ApplicationData::RoamingSettings().Insert("BatteryPercent", percent);
    return percent;
}

Platform::EventToken BatteryStatusViewModel::AddBatteryPercentageChanged(PercentageHandler handler)
{
    return PercentageChanged().Add(std::move(handler));
}

void BatteryStatusViewModel::OnBatteryPercentageChanged()
{
    if (PercentageChanged().HasHandlers()) {
        PercentageChanged().Raise(*this);
    }
}

Platform::Task<void> BatteryStatusViewModel::RemainingBattery_ReportUpdated()
{
    // The work captures the weak Life and not this, since the view model may be gone by the time
    // the UI thread runs it.
    std::weak_ptr<Life> weak = life_;
    return Platform::Xaml::Window::Dispatcher()->RunAsync([weak = std::move(weak)] {
        const auto life = weak.lock();
        if (!life) {
            return;
        }
        // Held until the read is finished, so the destructor cannot complete in the middle of it.
        std::lock_guard lock(life->mutex);
        if (life->self) {
            life->self->RequestRemainingBatteryReport();
        }
    });
}

Platform::Task<std::int32_t> BatteryStatusViewModel::GetCurrentBatteryModeSelection()
{
    // The local copy keeps this accesser alive across the await and makes sure the value is read
    // from the object that fetched it.
    const auto accesser = powerAccesser;
    co_await accesser->GetBatteryChargeControlDetails();
    // The access flag is read after the await and picks which of the accesser's two values counts;
    // an absent value becomes empty text.
    co_return co_await UpdateCurrentBatteryMode(
        (IsBraxisAccess ? accesser->BatteryControlValue : accesser->BatteryControlValueKREL).value_or(std::string()));
}

Platform::Task<std::int32_t> BatteryStatusViewModel::UpdateCurrentBatteryMode(std::string value)
{
    // An own schedule outranks the firmware value: one day with any time in it gives 4, whatever
    // the value says.
    if (co_await CheckIfPeakShiftIsSet()) {
        co_return 4;
    }
    std::int32_t code = 5;
    // The three tests are not exclusive. Should a text read as more than one mode, the last match
    // wins, so minimize outranks maximize and maximize outranks maker-managed.
    if (IsHealthManagerValue(HealthManagerMode::LetNorvikManage, value)) {
        code = 2;
    }
    if (IsHealthManagerValue(HealthManagerMode::Maximize, value)) {
        code = 0;
    }
    if (IsHealthManagerValue(HealthManagerMode::Minimize, value)) {
        code = 1;
    }
    co_return code;
}

Platform::Task<void> BatteryStatusViewModel::GetPowerValue()
{
    using Helpers::XmlHelper;
    try {
        // Taken before the await, because the shared flag may change while the request runs and
        // the reply must be parsed by the form chosen when it was sent.
        const bool inProcess = IsBraxisAccess;
        const std::string reply = co_await KRELAccess::AppServiceAccess::Instance().ServiceGetKrel(
            std::string(PowerConstants::Peakshiftcommand));
        // Read after the reply has come. With a status other than 0 or 6 the reply is dropped and
        // the last week stays in place.
        const std::int32_t status = IsValidationFailure;
        if (status != 0 && status != 6) {
            co_return;
        }
        if (inProcess) {
            GetPeakValue = XmlHelper::DeserializeFromXmlString<Helpers::PowerControl::GetPeakShiftTimesOutput>(reply);
            // A reply without an Output leaves the earlier week untouched.
            if (GetPeakValue && GetPeakValue->Output) {
                currentDataForPeakShift = GetPeakValue->Output->Data;
            }
        } else {
            GetPeakValueKrel =
                XmlHelper::DeserializeFromXmlString<Helpers::PowerControl::GetPeakShiftTimesOutputKrel>(reply);
            if (GetPeakValueKrel && GetPeakValueKrel->Output) {
                currentDataForPeakShift = GetPeakValueKrel->Output->Data;
            }
        }
    } catch (...) {
        // The exception ends here: callers go on with the last week, and the failure shows only in
        // this shared status.
        IsValidationFailure = 10;
    }
}

Platform::Task<bool> BatteryStatusViewModel::CheckIfPeakShiftIsSet()
{
    co_await GetPowerValue();
    // A failed read does not throw, so the answer then rests on the week from an earlier read.
    co_return IsCurrentDataForPeakShiftSet();
}

bool BatteryStatusViewModel::IsCurrentDataForPeakShiftSet() const
{
    return currentDataForPeakShift && AnyDayHoldsTime(*currentDataForPeakShift);
}

Platform::Task<std::optional<Model::BatteryDetails>> BatteryStatusViewModel::GetBatteryInfo()
{
    co_return co_await GetBatteryInformation();
}

Platform::Task<std::optional<Model::BatteryDetails>> BatteryStatusViewModel::GetBatteryInformation()
{
    try {
        if (IsBraxisAccess) {
            co_return co_await UpdateStatusWithBraxis();
        }
        const auto accesser = powerAccesser;
        co_await accesser->GetBatteryInfoValue();
        std::optional<Helpers::PowerControl::BatteryStatusXmlKrel::Data> data;
        if (accesser->GetBatteryInfoValueKrel && accesser->GetBatteryInfoValueKrel->Output) {
            data = accesser->GetBatteryInfoValueKrel->Output->Data;
        }
        std::optional<Model::BatteryDetails> details;
        // A named task: no temporary lambda lives across the suspension.
        Platform::Task<void> fill =
            Platform::Xaml::Window::Dispatcher()->RunAsync([&details, &data] { details = BatteryInfoDataFill(data); });
        // The work reads and writes this coroutine's locals by reference, so it must have finished
        // before the coroutine returns them.
        co_await fill;
        co_return details;
    } catch (...) {
    }
    co_return std::nullopt;
}

Platform::Task<std::optional<Model::BatteryDetails>> BatteryStatusViewModel::UpdateStatusWithBraxis()
{
    try {
        const auto accesser = powerAccesser;
        co_await accesser->GetBatteryTestResult();
        // GetBatteryHealthStatusDetails reads only this copy and starts no test of its own, so its
        // answer is as recent as the last completed call here.
        healthStatus = accesser->BatteryHealthStatus;
        co_return BraxisDataFill();
    } catch (...) {
    }
    co_return std::nullopt;
}

std::optional<Model::BatteryDetails> BatteryStatusViewModel::BraxisDataFill() const
{
    const auto& properties = powerAccesser->BatteryProperties;
    const auto& variables = powerAccesser->BatteryVariables;
    // Kept in 64 bits so that the products below are too. With 11400 mV, a design capacity of 5000
    // gives 57 Wh and a full charge of 4500 gives 51 Wh after the cut; 51 of 57 is 89.47, shown as
    // 89%.
    const std::uint64_t voltage = properties.DesignVoltage;
    const std::uint64_t designWh = properties.DesignCapacity * voltage / 1'000'000;
    const std::uint64_t fullWh = properties.FullChargeCapacity * voltage / 1'000'000;
    // The cut value is tested, which also guards the division below: 80 mAh at 12000 mV is 0.96 Wh
    // and counts as 0.
    if (designWh == 0) {
        return std::nullopt;
    }
    Model::BatteryDetails details;
    details.DesignCapacity = std::to_string(designWh) + " WHr";
    details.FullChargeCapacity =
        std::to_string(Percent(static_cast<double>(fullWh) / static_cast<double>(designWh) * 100.0)) + "%";
    // Held as a double so that the division by 5 keeps its fraction: 21 gives 69.8.
    const double celsius = properties.Temperature;
    const double fahrenheit = celsius * 9 / 5 + 32;
    details.Temperature =
        Platform::FormatGeneral(fahrenheit) + "°F (" + Platform::FormatGeneral(celsius) + ".0°C)";
    details.SerialNumber = properties.SerialNumber;
    details.CycleCount = std::to_string(properties.CycleCount) + "/" + std::to_string(variables.DesignCycleCount);
    return details;
}

// The ranges do not overlap, so the order of the tests is free. Values in the gaps, such as 5 or
// 40, and negative ones such as the initial -1 fall through to 5.
std::int32_t BatteryStatusViewModel::HealthCategory(std::int32_t result)
{
    if (result >= 0 && result <= 4) {
        return 0;
    }
    if (result >= 32 && result <= 36) {
        return 1;
    }
    if (result >= 64 && result <= 73) {
        return 2;
    }
    if (result >= 48 && result <= 52) {
        return 3;
    }
    if (result >= 112 && result <= 116) {
        return 4;
    }
    if (result == 96) {
        return 6;
    }
    return 5;
}

std::int32_t BatteryStatusViewModel::GetBatteryHealthStatusDetails() const
{
    try {
        return HealthCategory(healthStatus);
    } catch (...) {
        return 5;
    }
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
