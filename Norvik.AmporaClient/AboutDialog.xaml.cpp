#include "Norvik.AmporaClient/AboutDialog.xaml.h"

namespace Norvik::AmporaClient {

AboutDialog::AboutDialog()
{
    std::weak_ptr<AboutDialog*> alive = alive_;
    markup_ = Platform::Xaml::LoadMarkup(AboutDialogMarkup, "Resources",
                                         {{"closeButton_Click", [alive](Platform::Xaml::Element&) {
                                               if (auto self = alive.lock())
                                                   (*self)->Hide();
                                           }}});
    Root(markup_.root);
}

} // namespace Norvik::AmporaClient
