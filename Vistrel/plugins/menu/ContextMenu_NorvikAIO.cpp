/*
 * Keeps the context menu in step with the preferences, the on-screen display and, on supported
 * platforms, app sync. SetReady looks up its helpers, sets dependencies and listeners, and
 * publishes an empty menu; the first real build waits until the dependencies are ready. After
 * that, data events lead to a rebuild or a refresh, depending on their source and on whether the
 * menu is enabled.
 */
#include "Vistrel/plugins/menu/ContextMenu_NorvikAIO.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"

namespace Lumira {

ContextMenu_NorvikAIO::ContextMenu_NorvikAIO(IProduct* owner)
    : PlugInBase(owner, Id), builder_(std::make_unique<ContextMenuBuilder_NorvikAIO>(owner))
{
}

ContextMenu_NorvikAIO::~ContextMenu_NorvikAIO()
{
    // The listeners point at this object, so they are removed before its members go.
    dataListener_.UnlistenAll();
    StopTracking();
}

std::int32_t ContextMenu_NorvikAIO::SetReady()
{
    const std::int32_t previous = GetState();
    ChangeState(Starting);
    IProduct* owner = GetOwner();
    if (owner != nullptr) {
        ddc_ = PluginAs<IDdc>(owner, PluginIds::Ddc);
        preference_ = PluginAs<IPreference>(owner, PluginIds::Preferences);
    }
    // Stored before listening starts, so the first preference event is compared with a real value.
    // Without preferences the menu counts as disabled.
    enabled_.store(preference_ != nullptr && preference_->GetContextMenu());
    const bool appSync = TestSystemInfo::IsSupportedPlatform();
    std::vector<PluginID> dependencies{PluginIds::Ddc, PluginIds::Osd};
    if (appSync) {
        dependencies.push_back(PluginIds::AppSync);
    }
    SetDependencies(dependencies);
    if (owner != nullptr) {
        dataListener_.ListenTyped(owner, PluginIds::Preferences, static_cast<IDataEvent*>(this));
        dataListener_.ListenTyped(owner, PluginIds::Osd, static_cast<IDataEvent*>(this));
        if (appSync) {
            dataListener_.ListenTyped(owner, PluginIds::AppSync, static_cast<IDataEvent*>(this));
        }
    }
    ClearMenu();
    PublishEmptyMenu();
    // Dependencies already ready send no further state, so look once now.
    if (CheckDependenciesReady()) {
        Rebuild();
        ChangeState(Ready);
    }
    return previous;
}

void ContextMenu_NorvikAIO::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    SetDependencyState(pluginId, state);
    // The state check keeps a dependency that becomes ready again from repeating the first build.
    if (GetState() != Ready && CheckDependenciesReady()) {
        Rebuild();
        ChangeState(Ready);
    }
}

void ContextMenu_NorvikAIO::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (args == nullptr) {
        return;
    }
    if (sourceId == PluginIds::Preferences && args->name == "context_menu") {
        const bool enabled = preference_ != nullptr && preference_->GetContextMenu();
        // exchange stores the new setting and returns the old one, so an event that changes
        // nothing causes no refresh.
        if (enabled_.exchange(enabled) != enabled) {
            Refresh();
        }
        return;
    }
    if (sourceId == PluginIds::Osd || (sourceId == PluginIds::AppSync && args->name == "on_off")) {
        if (enabled_.load()) {
            Rebuild();
        }
        return;
    }
    Refresh();
    if (sourceId == PluginIds::Preferences && args->name == "language_changed" && enabled_.load()) {
        Refresh();
    }
}

} // namespace Lumira
