/*
 * Loads the contrast markup and wires its close button to hide the dialog, through a weak pointer
 * so that a click after the dialog is gone does nothing.
 */
#include "Norvik.AmporaClient/ContrastPage.xaml.h"

namespace Norvik::AmporaClient {

ContrastPage::ContrastPage()
{
    std::weak_ptr<ContrastPage*> alive = alive_;
    markup_ = Platform::Xaml::LoadMarkup(ContrastPageMarkup, "Resources",
                                         {{"closeButton_Click", [alive](Platform::Xaml::Element&) {
                                               if (auto self = alive.lock())
                                                   (*self)->Hide();
                                           }}});
    Root(markup_.root);
}

} // namespace Norvik::AmporaClient
