// The view model under "default": keys whose prefix no other view model took
// arrive here whole. It answers the general information of the pages: the
// control display's description ("info.display") and the product version.
#pragma once

#include "Vistrel/ui/ViewModelBase.h"

#include <cstdint>
#include <span>
#include <string>

namespace Lumira {

class IDdc;
class IDisplay;
class IProduct;

class DefaultVM : public ViewModelBase {
public:
    // Plug-ins are looked up afresh for every request: the product may start
    // them after the page opened.
    DefaultVM(HtmlPresenter* presenter, IProduct* product) : ViewModelBase(presenter, "default"), product_(product) {}

    bool GetData(std::string_view key, std::string& out) override;
    bool Call(std::string_view key, std::string_view argument, std::string& out) override;

    // The "info.display" object; false with an empty text without the
    // displays plug-in.
    bool GetDisplayInfo(std::string& out);

private:
    IProduct* product_;
};

// The "info.display" object of the control display, from its record, its
// EDID and, when there is one, the DDC plug-in.
bool BuildDisplayInfo(IDisplay& displays, IDdc* ddc, std::string& out);

} // namespace Lumira
