/*
 * Builds the About dialog from a markup file and fills it with localized text. The protected
 * constructor does the work for whichever markup it is given: it loads the tree, makes its root
 * the dialog's, attaches the view model and then sets the texts. The button handlers reach the
 * dialog through a weak pointer and end in Hide.
 */
#include "Norvik.AmporaClient/AboutDialog.xaml.h"

#include "Norvik.AmporaClient/Helpers/AppVersion.h"
#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"

namespace Norvik::AmporaClient {

AboutDialog::AboutDialog() : AboutDialog(AboutDialogMarkup, "AboutContentDialog") {}

AboutDialog::AboutDialog(std::string_view markup, std::string dialogName) : dialogName_(std::move(dialogName))
{
    // The handlers belong to the markup tree and may outlive the dialog; once alive_ is gone the
    // lock fails and a click does nothing.
    std::weak_ptr<AboutDialog*> alive = alive_;
    auto call = [alive](void (AboutDialog::*method)()) {
        return [alive, method](Platform::Xaml::Element&) {
            if (auto self = alive.lock())
                ((*self)->*method)();
        };
    };
    markup_ = Platform::Xaml::LoadMarkup(markup, "Resources",
                                         {{"btnClose_Click", call(&AboutDialog::btnClose_Click)},
                                          {"btnCancel_Click", call(&AboutDialog::btnCancel_Click)},
                                          // Its loading asks nothing of the dialog.
                                          {"AboutContrastDialog_Loaded", [](Platform::Xaml::Element&) {}}});
    Root(markup_.root);
    viewModel_ = ViewModel::AboutDialogViewModel::Create();
    Root()->DataContext(viewModel_);
    // Has to come after the markup is loaded and the root is set, because it looks up named
    // elements and writes to the root.
    GetResourceText();
}

void AboutDialog::GetResourceText()
{
    const auto& resources = Helpers::ResourceHandler::Instance();
    const std::string version = Helpers::AppVersion::GetAppVersion();
    const std::string name = resources.ResourceText("DisplayName");
    Named("Title")->Text(name);
    Named("txtTitle")->Text(name);
    Named("txt_Copyright")->Text(resources.ResourceText("txtCopyright"));
    Named("btnClose")->Content(resources.ResourceText("CloseText"));
    Named("txt_Version")->Text(resources.ResourceText("txtVersion") + " : " + version);
    Root()->FlowDirection(resources.GetLayoutDirection());
}

// The dialog element is the dialog's root: hiding it closes the dialog.
void AboutDialog::btnClose_Click() { Hide(); }
void AboutDialog::btnCancel_Click() { Hide(); }

} // namespace Norvik::AmporaClient
