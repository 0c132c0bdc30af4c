/*
 * Hands a view model's text to its page's presenter, reading the link once before testing it.
 */
#include "Vistrel/ui/ViewModelBase.h"

#include "Vistrel/ui/HtmlPresenter.h"

namespace Lumira {

void ViewModelBase::Push(const std::string& text) const
{
    HtmlPresenter* presenter = Presenter();
    if (presenter == nullptr || text.empty()) {
        return;
    }
    presenter->UpdateData(text);
}

} // namespace Lumira
