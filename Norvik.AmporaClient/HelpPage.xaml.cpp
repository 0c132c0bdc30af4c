#include "Norvik.AmporaClient/HelpPage.xaml.h"

namespace Norvik::AmporaClient {

HelpPage::HelpPage()
{
    InitializeComponent(HelpPageMarkup, "Resources", {});
}

} // namespace Norvik::AmporaClient
