// Builds a block of records (16- and 32-bit values, wide strings, bytes, all
// little-endian) and publishes it under a name for a reader in another
// process: the whole buffer, checksummed in its last byte, scrambled and
// protected, copied into the named mapping under the name's "_locker" mutex.
// One owner thread uses a writer.
#pragma once

#include "Vistrel/core/shm/SharedMemory.h"

#include "Platform/core/WinTypes.h"
#include "Platform/shm/GlobalMemory.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace Lumira {

class SharedMemoryWriter {
public:
    static constexpr std::int32_t InitialCapacity = 9600;
    static constexpr std::int32_t GrowthStep = 9600;
    // The memory protection works on whole blocks of this size.
    static constexpr std::int32_t ProtectionBlock = 16;
    static constexpr DWORD LockWaitMs = 10000;
    static constexpr std::string_view LockerSuffix = "_locker";

    SharedMemoryWriter();
    virtual ~SharedMemoryWriter();
    SharedMemoryWriter(const SharedMemoryWriter&) = delete;
    SharedMemoryWriter& operator=(const SharedMemoryWriter&) = delete;

    // Each appends at the used length, growing the buffer first when needed.
    void WriteUInt16(std::uint16_t value);
    void WriteUInt32(std::uint32_t value);
    // The units up to the first NUL, then a 16-bit zero; none writes the zero only.
    void WriteWString(std::optional<std::u16string_view> text);
    void WriteBytes(std::span<const std::uint8_t> data);

    // The next block is written from offset 0; the old bytes stay until overwritten.
    void Rewind() { used_ = 0; }

    // Publishes the whole buffer under `name`. Without the lock within 10000 ms,
    // or when the mapping cannot be made or is smaller than the buffer (a
    // reader still holds an older, smaller one), nothing is written and the
    // writer keeps no view. Only the published copy is transformed; the buffer stays plain.
    void Open(std::string_view name);

    std::int32_t GetUsedLength() const { return used_; }
    std::int32_t GetCapacity() const { return capacity_; }
    std::span<const std::uint8_t> Buffer() const;
    // Whether the last publication wrote its block.
    bool IsPublished() const { return published_ && published_->HasView(); }

private:
    // Makes room for `needed` more bytes: at least `step`, rounded up to whole
    // protection blocks. False when the memory cannot be had.
    bool Reserve(std::int32_t needed, std::int32_t step);
    void Append(const std::uint8_t* data, std::int32_t size);
    static void Protect(std::span<std::uint8_t> block);

    std::int32_t used_ = 0;
    std::int32_t capacity_ = 0;
    Platform::HGLOBAL memory_ = nullptr;
    std::uint8_t* locked_ = nullptr;
    std::unique_ptr<SharedMemory> published_;
};

} // namespace Lumira
