// The battery status page: the charge-level picture and charging note, kept
// in step with the platform's aggregate battery report and the power supply,
// the texts, and the rest from its view model
// (HelperViewModels/BatteryStatusHelperViewmodel.h). The dark twin
// (BatteryStatusViewDark) is this code over its own markup, with its own
// change-mode request.
//
// The report arrives on a platform thread and is handled on the UI thread;
// its hook and the one on the view model's mode go with the page.
#pragma once

#include "Norvik.AmporaClient/HelperViewModels/BatteryStatusHelperViewmodel.h"
#include "Norvik.AmporaClient/Helpers/PageSignal.h"
#include "Platform/power/AggregateBattery.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view BatteryStatusViewMarkup = "ms-appx:///BatteryStatusView.xaml";

class BatteryStatusView : public Platform::Xaml::Page {
public:
    BatteryStatusView();
    ~BatteryStatusView() override;

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<BatteryStatusView>("Norvik.AmporaClient.BatteryStatusView");
    }
    // Raised (sender-less) for the home page, which opens the charge manager.
    static inline Helpers::PageSignal ChangeBatteryModeHyperLinkClicked;

    const std::shared_ptr<HelperViewModels::BatteryStatusHelperViewmodel>& ViewModel() const { return viewModel_; }
    bool AcPowerStatus() const { return acPowerStatus; }

    void IsAcPowerConnected();
    void RequestAggregateBatteryReport();
    void UpdateBatteryStatusUI(const Platform::Power::BatteryReport& report);
    void UpdateBatteryPercentageIcon(std::int32_t percentage);
    void CheckMaximizeMyBatteryOption();
    // The picture of a whole percentage (0 to 100) on battery or on external power.
    static std::string ChargeLevelPicture(std::int32_t percentage, bool onExternalPower);

protected:
    BatteryStatusView(std::string_view markup, Helpers::PageSignal& changeMode);

private:
    void GetResourceText();

    Helpers::PageSignal& changeMode_;
    bool acPowerStatus = false;
    std::shared_ptr<HelperViewModels::BatteryStatusHelperViewmodel> viewModel_;
    // The last percentage shown, so a mode read can decide the charging note again.
    std::optional<std::int32_t> shownPercentage_;
    // Last: removed first, before what their handlers reach.
    Platform::EventToken modeChanged_;
    Platform::EventToken reportUpdated_;
};

} // namespace Norvik::AmporaClient
