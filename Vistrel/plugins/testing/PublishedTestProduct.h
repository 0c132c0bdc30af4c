// One test product for a whole run (a fuzz target's), published as the program publishes
// its own, so that the view models made for each input unregister when they
// end. `registerPlugins` adds the plug-ins the target's pages reach.
#pragma once

#include "Vistrel/core/product/App.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include <memory>

namespace Lumira::Testing {

template <class RegisterPlugins>
PluginTestProduct& PublishedTestProduct(RegisterPlugins registerPlugins)
{
    static PluginTestProduct* product = nullptr;
    [[maybe_unused]] static App* app = [&] {
        auto* made = new App([](App&) {
            auto owned = std::make_unique<PluginTestProduct>();
            product = owned.get();
            return owned;
        });
        made->Init();
        registerPlugins(*product);
        return made;
    }();
    return *product;
}

} // namespace Lumira::Testing
