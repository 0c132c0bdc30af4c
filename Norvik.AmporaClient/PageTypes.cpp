/*
 * Supplies the list of page types that main hands to the App when it is created. Each of the six
 * pages appears as a pair, the plain class followed by its Dark twin, which makes twelve entries.
 * A frame makes pages by name, so a new page class needs its include and its entry here before
 * navigation can find it.
 */
#include "Norvik.AmporaClient/PageTypes.h"

#include "Norvik.AmporaClient/BatteryChargeManagerView.xaml.h"
#include "Norvik.AmporaClient/BatteryChargeManagerViewDark.xaml.h"
#include "Norvik.AmporaClient/BatteryStatusView.xaml.h"
#include "Norvik.AmporaClient/BatteryStatusViewDark.xaml.h"
#include "Norvik.AmporaClient/HamHomePage.xaml.h"
#include "Norvik.AmporaClient/HamHomePageDark.xaml.h"
#include "Norvik.AmporaClient/HelpPage.xaml.h"
#include "Norvik.AmporaClient/HelpPageDark.xaml.h"
#include "Norvik.AmporaClient/SetBatteryScheduleView.xaml.h"
#include "Norvik.AmporaClient/SetBatteryScheduleViewDark.xaml.h"
#include "Norvik.AmporaClient/SystemControlsView.xaml.h"
#include "Norvik.AmporaClient/SystemControlsViewDark.xaml.h"

namespace Norvik::AmporaClient {

// Builds a new vector on each call; nothing is cached or shared between callers.
std::vector<Platform::Xaml::PageType> ApplicationPageTypes()
{
    return {
        HamHomePage::Type(),
        HamHomePageDark::Type(),
        BatteryStatusView::Type(),
        BatteryStatusViewDark::Type(),
        BatteryChargeManagerView::Type(),
        BatteryChargeManagerViewDark::Type(),
        SystemControlsView::Type(),
        SystemControlsViewDark::Type(),
        SetBatteryScheduleView::Type(),
        SetBatteryScheduleViewDark::Type(),
        HelpPage::Type(),
        HelpPageDark::Type(),
    };
}

} // namespace Norvik::AmporaClient
