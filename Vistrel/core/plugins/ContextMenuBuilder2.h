// The context-menu builder base: owns the block writer and the owner window,
// and publishes the empty menu. The block's header, little-endian:
//   0  u16  8, the size of the owner field
//   2  u64  the owner window (the main window's handle)
//  10  4    the tag "GMO" and a zero byte
//  14  u16  the number of items
// Nothing is published while the block name is empty, and nothing here sets it.
// The base has no lock: a builder that may be used from several threads
// serialises its own operations.
#pragma once

#include "Vistrel/core/plugins/IContextMenuBuilder.h"
#include "Vistrel/core/shm/SharedMemoryWriter2.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Lumira {

class IProduct;

class ContextMenuBuilder2 : public IContextMenuBuilder {
public:
    static constexpr std::uint16_t OwnerFieldSize = 8;
    static constexpr std::string_view Tag = "GMO";

    // Asks the DDC plug-in once for the display modes it accepts.
    explicit ContextMenuBuilder2(IProduct* product);

    void BuildMenu() override {}
    // The header with no items, published under the block name.
    void PublishEmptyMenu() override;
    void SetOwnerWindow(std::uint64_t window) override { owner_.store(window); }
    std::uint64_t GetOwnerWindow() const { return owner_.load(); }

    void Clear();

    // Whether the last publication wrote its block.
    bool IsPublished() const { return writer_->IsPublished(); }

protected:
    const std::string& BlockName() const { return blockName_; }
    void SetBlockName(std::string_view name) { blockName_ = name; }

private:
    std::string blockName_;
    std::uint32_t itemCount_ = 0;
    std::unique_ptr<SharedMemoryWriter2> writer_;
    std::uint64_t publishedOwner_ = 0;
    std::atomic<std::uint64_t> owner_{0};
    std::string tag_;
};

} // namespace Lumira
