// A plug-in of the product seen through one of its feature interfaces.
#pragma once

#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/plugins/PluginID.h"
#include "Vistrel/core/product/IProduct.h"

namespace Lumira {

// Creates and starts the plug-in on first request. None when there is no
// product, no builder for the id, or the plug-in lacks the interface.
template <class Feature>
Feature* PluginAs(IProduct* product, PluginID id)
{
    return product != nullptr ? dynamic_cast<Feature*>(product->GetPlugin(id)) : nullptr;
}

// The same for a plug-in that already exists; none is created.
template <class Feature>
Feature* ExistingPluginAs(IProduct* product, PluginID id)
{
    return product != nullptr ? dynamic_cast<Feature*>(product->FindPlugin(id)) : nullptr;
}

} // namespace Lumira
