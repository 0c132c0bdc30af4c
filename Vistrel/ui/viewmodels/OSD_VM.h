// The on-screen-display view model ("osd", also "ddc"); its keys belong to
// the user-interface layer. Built with its plug-ins and registrations.
#pragma once

#include "Vistrel/ui/ViewModelBase.h"

#include <cstdint>

namespace Lumira {

class IDdc;
class IDisplay;
class IOsd;
class IProduct;

class OSD_VM : public ViewModelBase {
public:
    OSD_VM(HtmlPresenter* presenter, IProduct* product);

    std::uint32_t DisplayIndex() const { return displayIndex_; }

private:
    IOsd* osd_ = nullptr;
    IDisplay* display_ = nullptr;
    IDdc* ddc_ = nullptr;
    std::uint32_t displayIndex_ = 0;
    std::uint64_t createdAt_ = 0;
};

} // namespace Lumira
