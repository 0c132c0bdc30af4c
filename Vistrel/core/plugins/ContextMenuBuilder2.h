// The context-menu builder base: owns the block writer and the owner window.
// Nothing is published while the mapping name is empty, and nothing here sets it.
#pragma once

#include "Vistrel/core/plugins/IContextMenuBuilder.h"
#include "Vistrel/core/shm/SharedMemoryWriter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Lumira {

class IProduct;

class ContextMenuBuilder2 : public IContextMenuBuilder {
public:
    // Asks the DDC plug-in once for the display modes it accepts.
    explicit ContextMenuBuilder2(IProduct* product);

    void BuildMenu() override {}
    void PublishEmptyMenu() override {}
    void SetOwnerWindow(std::uint64_t window) override { owner_.store(window); }
    std::uint64_t GetOwnerWindow() const { return owner_.load(); }

    void Clear();

protected:
    const std::u16string& MappingName() const { return mappingName_; }
    SharedMemoryWriter& Writer() { return *writer_; }

private:
    std::u16string mappingName_;
    std::uint32_t recordCount_ = 0;
    std::unique_ptr<SharedMemoryWriter> writer_;
    std::atomic<std::uint64_t> owner_{0};
    std::uint32_t header_ = 0;
    std::u16string signature_;
};

} // namespace Lumira
