// The desktop context menu of the all-in-one line (PluginIds::ContextMenu): it follows
// the "context_menu" preference and becomes ready with the DDC and
// on-screen-display plug-ins; this line builds no menu, so refreshing does
// nothing, and the empty menu published at start reaches the shell only once
// the builder has named its block.
#pragma once

#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/plugins/IContextMenu.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/plugins/menu/ContextMenuBuilder_NorvikAIO.h"

#include <atomic>
#include <memory>

namespace Lumira {

class IDdc;
class IPreference;

class ContextMenu_NorvikAIO : public PlugInBase, public IContextMenu {
public:
    static constexpr PluginID Id = PluginIds::ContextMenu;

    explicit ContextMenu_NorvikAIO(IProduct* owner);
    ~ContextMenu_NorvikAIO() override;

    std::int32_t SetReady() override;
    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override;
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

    void Refresh() override {}
    void SetOwnerWindow(std::uint64_t window) override { builder_->SetOwnerWindow(window); }
    std::uint64_t GetOwnerWindow() const { return builder_->GetOwnerWindow(); }
    void ClearMenu() { builder_->Clear(); }
    bool IsEnabled() const { return enabled_.load(); }
    virtual void PublishEmptyMenu() { builder_->PublishEmptyMenu(); }

private:
    virtual void Rebuild() {}

    std::atomic<bool> enabled_{false};
    IPreference* preference_ = nullptr;
    std::unique_ptr<ContextMenuBuilder_NorvikAIO> builder_;
    IDdc* ddc_ = nullptr;
    EventListener dataListener_;
};

} // namespace Lumira
