#include "Vistrel/core/plugins/ContextMenuBuilder2.h"

#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"

namespace Lumira {

ContextMenuBuilder2::ContextMenuBuilder2(IProduct* product) : writer_(std::make_unique<SharedMemoryWriter>())
{
    if (auto* ddc = PluginAs<IDdc>(product, PluginIds::Ddc)) {
        // Asked once at construction; nothing here is built from the answer.
        static_cast<void>(ddc->GetSupportedValues(0, 0xDC, nullptr));
    }
}

void ContextMenuBuilder2::Clear()
{
    if (mappingName_.empty()) {
        return;
    }
    recordCount_ = 0;
    header_ = 0;
    signature_.clear();
}

} // namespace Lumira
