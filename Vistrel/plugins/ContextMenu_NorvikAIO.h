// The desktop context menu of the all-in-one line (plug-in 10): it keeps the
// main window; refreshing does nothing in this line.
#pragma once

#include "Vistrel/core/plugins/IContextMenu.h"
#include "Vistrel/core/plugins/PlugInBase.h"

#include <atomic>

namespace Lumira {

class ContextMenu_NorvikAIO : public PlugInBase, public IContextMenu {
public:
    static constexpr PluginID Id = 10;

    explicit ContextMenu_NorvikAIO(IProduct* owner);

    bool GetName(std::string& name) const override;
    void Refresh() override {}
    void SetOwnerWindow(std::uint64_t window) override { owner_.store(window); }
    std::uint64_t GetOwnerWindow() const { return owner_.load(); }

private:
    std::atomic<std::uint64_t> owner_{0};
};

} // namespace Lumira
