/*
 * Sets up the dark home page by handing the shared home page code one bundle of dark markup, page
 * types, request members and dialog factory.
 */
#include "Norvik.AmporaClient/HamHomePageDark.xaml.h"

#include "Norvik.AmporaClient/AboutDialogDark.xaml.h"
#include "Norvik.AmporaClient/BatteryChargeManagerViewDark.xaml.h"
#include "Norvik.AmporaClient/BatteryStatusViewDark.xaml.h"
#include "Norvik.AmporaClient/HelpPageDark.xaml.h"
#include "Norvik.AmporaClient/SetBatteryScheduleViewDark.xaml.h"
#include "Norvik.AmporaClient/SystemControlsViewDark.xaml.h"

namespace Norvik::AmporaClient {

// The bundle is filled by position, so its entries must keep the order in which Twin takes them.
// The dialog factory ignores its bool and makes a new dialog on each call.
HamHomePageDark::HamHomePageDark(std::string pageValue)
    : HamHomePage(std::move(pageValue),
                  Twin{HamHomePageDarkMarkup, BatteryStatusViewDark::Type(), BatteryChargeManagerViewDark::Type(),
                       SystemControlsViewDark::Type(), SetBatteryScheduleViewDark::Type(), HelpPageDark::Type(),
                       &BatteryStatusViewDark::ChangeBatteryModeHyperLinkClicked,
                       &SetBatteryScheduleViewDark::BackButtonPressed,
                       [](bool) { return std::make_shared<AboutDialogDark>(); }, false})
{
}

} // namespace Norvik::AmporaClient
