// Creates one kind of plug-in for the product.
#pragma once

namespace Lumira {

class IPlugin;
class IProduct;

class IPluginFactory {
public:
    // Owners delete factories through this interface.
    virtual ~IPluginFactory() = default;

    // The new plug-in, owned by the caller, or null.
    virtual IPlugin* Create(IProduct* owner) = 0;
};

} // namespace Lumira
