// The all-in-one line's context-menu builder: building the menu names the
// block "Lumira_MAP0001_NKVL" and publishes its header; this line has no menu
// entries, so the header counts none. Its operations hold one mutex, so the
// plug-in may build and publish from any thread.
#pragma once

#include "Vistrel/core/plugins/ContextMenuBuilder2.h"

#include <mutex>
#include <string_view>

namespace Lumira {

class ContextMenuBuilder_NorvikAIO : public ContextMenuBuilder2 {
public:
    static constexpr std::string_view MenuBlockName = "Lumira_MAP0001_NKVL";

    using ContextMenuBuilder2::ContextMenuBuilder2;

    void BuildMenu() override;
    void PublishEmptyMenu() override;

private:
    std::mutex mutex_;
};

} // namespace Lumira
