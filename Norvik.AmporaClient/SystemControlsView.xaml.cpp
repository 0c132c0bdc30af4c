#include "Norvik.AmporaClient/SystemControlsView.xaml.h"

namespace Norvik::AmporaClient {

SystemControlsView::SystemControlsView()
{
    InitializeComponent(SystemControlsViewMarkup, "Resources", {});
}

} // namespace Norvik::AmporaClient
