/*
 * Builds the block header field by field in the writer and hands over the block name last, once
 * the header is complete. Clear resets only the builder's own record of the menu and leaves the
 * writer alone.
 */
#include "Vistrel/core/plugins/ContextMenuBuilder2.h"

#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"

#include <algorithm>
#include <array>

namespace Lumira {

ContextMenuBuilder2::ContextMenuBuilder2(IProduct* product) : writer_(std::make_unique<SharedMemoryWriter2>())
{
    if (auto* ddc = PluginAs<IDdc>(product, PluginIds::Ddc)) {
        // Asked once at construction; nothing here is built from the answer.
        static_cast<void>(ddc->GetSupportedValues(0, VcpCode::DisplayMode, nullptr));
    }
}

void ContextMenuBuilder2::Clear()
{
    if (blockName_.empty()) {
        return;
    }
    itemCount_ = 0;
    publishedOwner_ = 0;
    tag_.clear();
}

void ContextMenuBuilder2::PublishEmptyMenu()
{
    if (blockName_.empty()) {
        return;
    }
    writer_->Rewind();
    // A single load of the atomic, so a concurrent SetOwnerWindow cannot mix two handles in the
    // eight bytes below.
    publishedOwner_ = owner_.load();
    tag_ = Tag;
    writer_->WriteUInt16(OwnerFieldSize);
    std::array<std::uint8_t, OwnerFieldSize> owner{};
    for (std::size_t i = 0; i < owner.size(); ++i) {
        // Lowest byte first: a handle of 0x1234 gives 34 12 and then six zero bytes.
        owner[i] = static_cast<std::uint8_t>(publishedOwner_ >> (8 * i));
    }
    writer_->WriteBytes(owner);
    // The three tag characters leave the zero-initialised fourth byte untouched; a tag longer than
    // four would overrun the array.
    std::array<std::uint8_t, 4> tag{};
    std::copy(tag_.begin(), tag_.end(), tag.begin());
    writer_->WriteBytes(tag);
    writer_->WriteUInt16(0);
    writer_->Open(blockName_);
}

} // namespace Lumira
