#include "Vistrel/core/tests/FakeProduct.h"

#include <utility>

namespace Lumira::Testing {

FakeProduct::~FakeProduct() { DeletePlugins(); }

void FakeProduct::DeletePlugins()
{
    for (auto& [id, plugin] : plugins_) {
        delete std::exchange(plugin, nullptr);
    }
    plugins_.clear();
}

} // namespace Lumira::Testing
