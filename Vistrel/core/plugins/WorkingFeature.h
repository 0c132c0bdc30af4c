// A plug-in's feature interface for work that must really happen.
#pragma once

#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/plugins/PluginID.h"
#include "Vistrel/core/product/IProduct.h"

namespace Lumira {

// None when the product lacks the plug-in or the interface, or when the
// plug-in is still a holder whose calls would do nothing.
template <class Feature>
Feature* WorkingFeature(IProduct* product, PluginID id)
{
    IPlugin* plugin = product != nullptr ? product->GetPlugin(id) : nullptr;
    return plugin != nullptr && plugin->IsImplemented() ? dynamic_cast<Feature*>(plugin) : nullptr;
}

} // namespace Lumira
