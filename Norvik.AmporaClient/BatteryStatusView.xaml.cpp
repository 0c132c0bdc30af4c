#include "Norvik.AmporaClient/BatteryStatusView.xaml.h"

namespace Norvik::AmporaClient {

BatteryStatusView::BatteryStatusView()
{
    InitializeComponent(BatteryStatusViewMarkup, "Resources",
                        {{"ChangeBatteryModeHyperLink_Click", [](Platform::Xaml::Element&) {
                              BatteryStatusView::ChangeBatteryModeHyperLinkClicked.Raise();
                          }}});
}

} // namespace Norvik::AmporaClient
