/*
 * Loads the dark page's markup and sends its change-mode click to the dark page's own static
 * signal, apart from the light page's.
 */
#include "Norvik.AmporaClient/BatteryStatusViewDark.xaml.h"

namespace Norvik::AmporaClient {

BatteryStatusViewDark::BatteryStatusViewDark()
{
    InitializeComponent(BatteryStatusViewDarkMarkup, "Resources",
                        {{"ChangeBatteryModeHyperLink_Click", [](Platform::Xaml::Element&) {
                              BatteryStatusViewDark::ChangeBatteryModeHyperLinkClicked.Raise();
                          }}});
}

} // namespace Norvik::AmporaClient
