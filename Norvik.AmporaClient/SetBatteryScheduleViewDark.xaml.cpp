#include "Norvik.AmporaClient/SetBatteryScheduleViewDark.xaml.h"

namespace Norvik::AmporaClient {

SetBatteryScheduleViewDark::SetBatteryScheduleViewDark()
{
    InitializeComponent(SetBatteryScheduleViewDarkMarkup, "Resources",
                        {{"BackButton_Click",
                          [](Platform::Xaml::Element&) { SetBatteryScheduleViewDark::BackButtonPressed.Raise(); }}});
}

} // namespace Norvik::AmporaClient
