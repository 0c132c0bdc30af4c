// One test product for a whole fuzz run, published as the program publishes
// its own, so that the view models made for each input unregister when they
// end. `registerPlugins` adds the plug-ins the target's pages reach.
#pragma once

#include "Vistrel/core/product/App.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include <memory>

namespace Fuzz {

template <class RegisterPlugins>
Lumira::Testing::PluginTestProduct& PublishedTestProduct(RegisterPlugins registerPlugins)
{
    static Lumira::Testing::PluginTestProduct* product = nullptr;
    [[maybe_unused]] static Lumira::App* app = [&] {
        auto* made = new Lumira::App([](Lumira::App&) {
            auto owned = std::make_unique<Lumira::Testing::PluginTestProduct>();
            product = owned.get();
            return owned;
        });
        made->Init();
        registerPlugins(*product);
        return made;
    }();
    return *product;
}

} // namespace Fuzz
