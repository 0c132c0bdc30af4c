/*
 * Builds the schedule page from the dark markup, tied to the dark page's own back signal.
 */
#include "Norvik.AmporaClient/SetBatteryScheduleViewDark.xaml.h"

namespace Norvik::AmporaClient {

SetBatteryScheduleViewDark::SetBatteryScheduleViewDark()
    : SetBatteryScheduleView(SetBatteryScheduleViewDarkMarkup, SetBatteryScheduleViewDark::BackButtonPressed)
{
}

} // namespace Norvik::AmporaClient
