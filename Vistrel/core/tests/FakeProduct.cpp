#include "Vistrel/core/tests/FakeProduct.h"

#include <utility>

namespace Lumira::Testing {

FakeProduct::~FakeProduct() { DeletePlugins(); }

void FakeProduct::DeletePlugins()
{
    // In id order; each leaves the map before it is deleted, the later ones
    // stay reachable from earlier destructors.
    for (;;) {
        IPlugin* next = nullptr;
        {
            std::lock_guard lock(pluginsMutex_);
            deleting_ = true;
            for (auto& [id, plugin] : plugins_) {
                if (plugin != nullptr) {
                    next = std::exchange(plugin, nullptr);
                    break;
                }
            }
            if (next == nullptr) {
                plugins_.clear();
                deleting_ = false;
                return;
            }
        }
        delete next;
    }
}

} // namespace Lumira::Testing
