#include "Vistrel/core/tests/FakeProduct.h"

namespace Lumira::Testing {

FakeProduct::~FakeProduct()
{
    for (auto& [id, plugin] : plugins_) {
        delete plugin;
    }
}

} // namespace Lumira::Testing
