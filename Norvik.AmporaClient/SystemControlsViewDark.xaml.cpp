/*
 * Gives the dark system controls page its content by loading its own markup.
 */
#include "Norvik.AmporaClient/SystemControlsViewDark.xaml.h"

namespace Norvik::AmporaClient {

SystemControlsViewDark::SystemControlsViewDark()
{
    InitializeComponent(SystemControlsViewDarkMarkup, "Resources", {});
}

} // namespace Norvik::AmporaClient
