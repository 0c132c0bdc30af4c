#include "Norvik.AmporaClient/SetBatteryScheduleView.xaml.h"

namespace Norvik::AmporaClient {

SetBatteryScheduleView::SetBatteryScheduleView()
{
    InitializeComponent(
        SetBatteryScheduleViewMarkup, "Resources",
        {{"BackButton_Click", [](Platform::Xaml::Element&) { SetBatteryScheduleView::BackButtonPressed.Raise(); }}});
}

} // namespace Norvik::AmporaClient
