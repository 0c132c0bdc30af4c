/*
 * Shows the charge picture and the charging note from the aggregate battery report. Each report
 * passes through UpdateBatteryStatusUI, which refreshes the power supply state, works out a whole
 * percentage and hands it to UpdateBatteryPercentageIcon. That method remembers the percentage, so
 * a later change of the battery mode can redo the note without a new report. The change-mode link
 * only raises the signal given to the constructor.
 */
#include "Norvik.AmporaClient/BatteryStatusView.xaml.h"

#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Platform/power/PowerManager.h"
#include "Platform/xaml/Image.h"
#include "Platform/xaml/ThemeShadow.h"
#include "Platform/xaml/Translation.h"
#include "Platform/xaml/Window.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace Norvik::AmporaClient {

namespace {

// Halves to the even neighbour, then limited to 0..100.
std::int32_t WholePercent(double value)
{
    // nearbyint follows the thread's current rounding mode, so the mode is set for this one call
    // and then restored for other code. With it, 62.5 becomes 62 and 63.5 becomes 64.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    // Clamping comes before the cast, so a remaining capacity above the full-charge one shows as
    // 100.
    return static_cast<std::int32_t>(std::clamp(rounded, 0.0, 100.0));
}

} // namespace

BatteryStatusView::BatteryStatusView()
    : BatteryStatusView(BatteryStatusViewMarkup, ChangeBatteryModeHyperLinkClicked)
{
}

// The signal is kept by reference and must outlive the page; the signals the two themes pass are
// static members.
BatteryStatusView::BatteryStatusView(std::string_view markup, Helpers::PageSignal& changeMode)
    : changeMode_(changeMode)
{
    InitializeComponent(markup, "Resources",
                        {{"ChangeBatteryMode_Click", [alive = Lifetime(), this](Platform::Xaml::Element&) {
                              if (alive.lock())
                                  changeMode_.Raise();
                          }}});
    // Raised on a platform thread: the page's elements change on the UI thread only.
    reportUpdated_ = Platform::Power::AddAggregateBatteryReportUpdated([alive = Lifetime(), this] {
        (void)Platform::Xaml::Window::Dispatcher()->Post([alive, this] {
            if (alive.lock())
                RequestAggregateBatteryReport();
        });
    });
    // Created before the first report is read, since a charge of 80 to 99 on external power asks
    // it for the mode.
    viewModel_ = HelperViewModels::BatteryStatusHelperViewmodel::Create();
    Root()->DataContext(viewModel_);
    // The charging note depends on the mode, which is read later than the first picture.
    modeChanged_ = viewModel_->AddPropertyChanged(
        [alive = Lifetime(), this](const Platform::Xaml::ObservableObject&, const Platform::Xaml::PropertyChangedEventArgs& args) {
            // Before any percentage has been shown there is nothing to redo; the first usable
            // report will read the mode itself.
            if (args.PropertyName == "CurrentBatteryMode" && alive.lock() && shownPercentage_)
                UpdateBatteryPercentageIcon(*shownPercentage_);
        });
    IsAcPowerConnected();
    RequestAggregateBatteryReport();
    Platform::Xaml::AddShadowReceiver(Named("SharedShadow"), Named("ThemeShadowGrid"));
    for (const char* raised : {"ChargeLevel_Grid", "BatteryHealth_Grid", "BatteryDetails_Grid"})
        Platform::Xaml::AddTranslation(*Named(raised), {0, 0, 32});
    GetResourceText();
}

BatteryStatusView::~BatteryStatusView()
{
    // Both hooks are removed before the members their handlers use are destroyed.
    reportUpdated_.Reset();
    modeChanged_.Reset();
}

void BatteryStatusView::GetResourceText()
{
    const auto& resources = Helpers::ResourceHandler::Instance();
    struct Entry {
        const char* element;
        const char* key;
        bool colon;
    };
    static constexpr Entry entries[] = {
        {"tb_BatteryStatus", "txt_BatteryStatus_MyBatteryStatus", false},
        {"text_change_mode", "txtChangeBatteryMode", false},
        {"tb_ChargeLevel", "txtChargeLevel", false},
        {"tb_BatteryHealth", "txt_BatteryStatus_BatteryHealthStatus", false},
        {"tb_CurrentBatteryMode", "txtCurrentBatteryMode", false},
        {"tb_currentCapacity", "txtMaximumBatteryCapacity", true},
        {"tb_NewBatteryCapacity", "txtNewBatteryCapacity", false},
        {"tb_Temperautre", "txt_BatteryStatus_BatteryTemperature", true},
        {"tb_SerialNumber", "txt_BatteryStatus_BatterySerialNumber", true},
        {"Battery_desc", "txtMaximumBatteryCapacityDescription", false},
    };
    for (const auto& entry : entries) {
        std::string text = resources.ResourceText(entry.key);
        // Rows marked colon are labels, and get the colon here because the resource text is used
        // without one.
        Named(entry.element)->Text(entry.colon ? text + ":" : text);
    }
    Root()->FlowDirection(resources.GetLayoutDirection());
}

void BatteryStatusView::IsAcPowerConnected()
{
    // Any status other than NotPresent counts as external power.
    acPowerStatus = Platform::Power::GetPowerSupplyStatus() != Platform::Power::PowerSupplyStatus::NotPresent;
    Root()->FlowDirection(Helpers::ResourceHandler::Instance().GetLayoutDirection());
}

void BatteryStatusView::RequestAggregateBatteryReport()
{
    UpdateBatteryStatusUI(Platform::Power::GetAggregateBatteryReport());
}

void BatteryStatusView::UpdateBatteryStatusUI(const Platform::Power::BatteryReport& report)
{
    // Runs ahead of the capacity checks, so the power state is refreshed even when the report has
    // no usable reading.
    IsAcPowerConnected();
    const auto& full = report.FullChargeCapacityInMilliwattHours;
    const auto& remaining = report.RemainingCapacityInMilliwattHours;
    // No reading without both, nor from a full-charge capacity of 0: the picture and note stay.
    if (!full || !remaining || *full == 0)
        return;
    // The cast makes the arithmetic floating point, so the fraction survives until rounding: 40500
    // of 50000 gives 81.
    UpdateBatteryPercentageIcon(WholePercent(static_cast<double>(*remaining) * 100.0 / *full));
}

std::string BatteryStatusView::ChargeLevelPicture(std::int32_t percentage, bool onExternalPower)
{
    // Rounds down to a multiple of ten, so 81 picks the 80 picture, 99 the 90 one, and anything
    // below 10 stays at 0.
    int step = 0;
    if (percentage >= 100)
        step = 100;
    else
        for (int candidate = 90; candidate >= 10; candidate -= 10)
            if (percentage >= candidate) {
                step = candidate;
                break;
            }
    return std::string("ms-appx:///Image/") + (onExternalPower ? "battery_level_" : "battery_nocharging_") +
           std::to_string(step) + ".png";
}

void BatteryStatusView::UpdateBatteryPercentageIcon(std::int32_t percentage)
{
    // Stored first, so the mode handler can repeat this call with the same value.
    shownPercentage_ = percentage;
    auto note = Named("ChargingText");
    if (!acPowerStatus) {
        note->Visibility(Platform::Xaml::Visibility::Collapsed);
    } else {
        // Made visible first, then hidden again where needed, so a rerun after a mode change can
        // bring the note back. On external power it shows below 80, is hidden at 100, and from 80
        // to 99 depends on the mode.
        note->Visibility(Platform::Xaml::Visibility::Visible);
        note->Text(Helpers::ResourceHandler::Instance().ResourceText("txt_BatteryStatus_CurrentlyCharging"));
        if (percentage >= 100)
            note->Visibility(Platform::Xaml::Visibility::Collapsed);
        else if (percentage >= 80)
            CheckMaximizeMyBatteryOption();
    }
    if (auto image = std::dynamic_pointer_cast<Platform::Xaml::Image>(Named("ChargeLevel_Image")))
        image->Source(ChargeLevelPicture(percentage, acPowerStatus));
}

void BatteryStatusView::CheckMaximizeMyBatteryOption()
{
    // Only mode 0 hides the note; with any other mode it stays as the caller left it.
    if (viewModel_ && viewModel_->CurrentBatteryMode() == 0)
        Named("ChargingText")->Visibility(Platform::Xaml::Visibility::Collapsed);
}

} // namespace Norvik::AmporaClient
