// One publication of a shared-memory block: the named mapping and its view,
// both let go when the object is destroyed.
#pragma once

#include "Platform/shm/FileMapping.h"

#include <cstdint>
#include <memory>
#include <span>

namespace Lumira {

class SharedMemory {
public:
    SharedMemory() = default;
    SharedMemory(std::unique_ptr<Platform::FileMapping> mapping, Platform::MappedView view);
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    bool HasView() const { return static_cast<bool>(view_); }
    std::span<std::uint8_t> View() const { return {view_.Bytes(), view_.Size()}; }

private:
    std::unique_ptr<Platform::FileMapping> mapping_;
    Platform::MappedView view_;
};

} // namespace Lumira
