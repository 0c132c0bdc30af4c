// What the reading side of a published shared-memory block does, with nothing
// of the writer: take the name's lock, copy the block, undo the protection and
// the scramble. None when the block or its lock cannot be had.
#pragma once

#include "Vistrel/core/shm/SharedMemoryScramble.h"
#include "Vistrel/core/shm/SharedMemoryWriter.h"

#include "Platform/shm/FileMapping.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/shm/NamedMutex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Lumira::Testing {

inline std::optional<std::vector<std::uint8_t>> ReadPublished(const std::string& name, bool protectedBlock = true)
{
    auto mutex = Platform::NamedMutex::Create(name + std::string(SharedMemoryWriter::LockerSuffix));
    if (!mutex || mutex->Wait(SharedMemoryWriter::LockWaitMs) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> block;
    if (auto mapping = Platform::FileMapping::Open(name)) {
        if (auto view = mapping->Map(Platform::ViewAccess::Read)) {
            block.assign(view.Bytes(), view.Bytes() + view.Size());
        }
    }
    mutex->Release();
    if (block.empty()) {
        return std::nullopt;
    }
    if (protectedBlock &&
        !Platform::CryptUnprotectMemory(block.data(), static_cast<DWORD>(block.size()),
                                        Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS)) {
        return std::nullopt;
    }
    ScrambleBlock(block);
    return block;
}

} // namespace Lumira::Testing
