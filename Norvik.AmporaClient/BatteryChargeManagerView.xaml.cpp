#include "Norvik.AmporaClient/BatteryChargeManagerView.xaml.h"
#include "Norvik.AmporaClient/HelperViewModels/BatteryChargeHelperViewModel.h"

namespace Norvik::AmporaClient {

BatteryChargeManagerView::BatteryChargeManagerView()
{
    InitializeComponent(BatteryChargeManagerViewMarkup, "Resources",
                        {{"ChargeSchedulerButton_Click", [](Platform::Xaml::Element&) {
                              HelperViewModels::BatteryChargeHelperViewModel::ChargeSchedulerSelected.Raise();
                          }}});
}

} // namespace Norvik::AmporaClient
