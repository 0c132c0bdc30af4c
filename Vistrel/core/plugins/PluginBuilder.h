// The factory of a plug-in class whose constructor takes the owner product.
#pragma once

#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/plugins/IPluginFactory.h"

namespace Lumira {

template <class T>
class PluginBuilder : public IPluginFactory {
public:
    IPlugin* Create(IProduct* owner) override { return new T(owner); }
};

} // namespace Lumira
