/*
 * Completes the dark help page on top of the shared constructor.
 */
#include "Norvik.AmporaClient/HelpPageDark.xaml.h"

namespace Norvik::AmporaClient {

HelpPageDark::HelpPageDark()
{
    InitializeComponent(HelpPageDarkMarkup, "Resources", {});
}

} // namespace Norvik::AmporaClient
