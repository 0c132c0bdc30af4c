/*
 * Loads the dark page's markup and turns a click on its charge scheduler button into the view
 * model's static ChargeSchedulerSelected signal, which needs no instance.
 */
#include "Norvik.AmporaClient/BatteryChargeManagerViewDark.xaml.h"
#include "Norvik.AmporaClient/HelperViewModels/BatteryChargeHelperViewModel.h"

namespace Norvik::AmporaClient {

BatteryChargeManagerViewDark::BatteryChargeManagerViewDark()
{
    InitializeComponent(BatteryChargeManagerViewDarkMarkup, "Resources",
                        {{"ChargeSchedulerButton_Click", [](Platform::Xaml::Element&) {
                              HelperViewModels::BatteryChargeHelperViewModel::ChargeSchedulerSelected.Raise();
                          }}});
}

} // namespace Norvik::AmporaClient
