/*
 * Loads the dark markup, makes its root the dialog's, and lets the close button hide the dialog as
 * long as the weak pointer captured by the handler still finds it.
 */
#include "Norvik.AmporaClient/AboutDialogDark.xaml.h"

namespace Norvik::AmporaClient {

AboutDialogDark::AboutDialogDark()
{
    std::weak_ptr<AboutDialogDark*> alive = alive_;
    markup_ = Platform::Xaml::LoadMarkup(AboutDialogDarkMarkup, "Resources",
                                         {{"closeButton_Click", [alive](Platform::Xaml::Element&) {
                                               if (auto self = alive.lock())
                                                   (*self)->Hide();
                                           }}});
    Root(markup_.root);
}

} // namespace Norvik::AmporaClient
