/*
 * Collects records in a growable, locked global memory buffer and publishes a transformed copy of
 * it in a named mapping. Each write first reserves room and then appends at the used length; a
 * write that finds no room changes nothing in the records and reports nothing. Publishing covers
 * the whole capacity, not only the used part, so the capacity stays a multiple of the protection
 * block. The writer holds the last publication until the next one or its own destruction.
 */
#include "Vistrel/core/shm/SharedMemoryWriter.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/shm/SharedMemoryScramble.h"

#include "Platform/modules/ModuleLoader.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/shm/NamedMutex.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Lumira {

namespace {

// Adding 15 before the division rounds up: 9601 bytes become 9616, while 9600 stays 9600.
std::int64_t RoundUpToBlock(std::int64_t bytes)
{
    const std::int64_t block = SharedMemoryWriter::ProtectionBlock;
    return (bytes + block - 1) / block * block;
}

} // namespace

SharedMemoryWriter::SharedMemoryWriter()
{
    // GHND memory is movable and zeroed, so it has to be locked to get an address. When either
    // call fails the capacity stays 0, which makes later writes and publications do nothing.
    memory_ = Platform::GlobalAlloc(Platform::GHND, InitialCapacity);
    if (memory_ != nullptr) {
        locked_ = static_cast<std::uint8_t*>(Platform::GlobalLock(memory_));
    }
    if (locked_ != nullptr) {
        capacity_ = InitialCapacity;
    }
}

SharedMemoryWriter::~SharedMemoryWriter()
{
    published_.reset();
    if (memory_ != nullptr) {
        if (locked_ != nullptr) {
            Platform::GlobalUnlock(memory_);
        }
        Platform::GlobalFree(memory_);
    }
}

std::span<const std::uint8_t> SharedMemoryWriter::Buffer() const
{
    if (locked_ == nullptr) {
        return {};
    }
    return {locked_, static_cast<std::size_t>(capacity_)};
}

// With 9600 bytes of capacity, 9598 used and 4 needed, 2 are free; the growth is the larger of the
// step 9600 and the missing 2, giving 19200.
bool SharedMemoryWriter::Reserve(std::int32_t needed, std::int32_t step)
{
    const std::int64_t free = static_cast<std::int64_t>(capacity_) - used_;
    if (needed <= free) {
        return true;
    }
    if (memory_ == nullptr || locked_ == nullptr) {
        return false;
    }
    // Whole protection blocks keep the published buffer protectable.
    const std::int64_t growth = RoundUpToBlock(std::max<std::int64_t>(step, needed - free));
    const std::int64_t grown = capacity_ + growth;
    // Computed in 64 bits, so a size beyond the 32-bit capacity field is refused here and not
    // wrapped. The buffer is still untouched at this point.
    if (grown > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    // Reallocation may move the memory, so the old address is dropped first and a new one taken
    // afterwards.
    Platform::GlobalUnlock(memory_);
    locked_ = nullptr;
    Platform::HGLOBAL resized = Platform::GlobalReAlloc(memory_, static_cast<std::size_t>(grown),
                                                        Platform::GMEM_MOVEABLE | Platform::GMEM_ZEROINIT);
    // A failed reallocation leaves the old block valid. It is locked again below with its records
    // and capacity intact, and only the current write is lost.
    const bool ok = resized != nullptr;
    if (ok) {
        memory_ = resized;
    }
    locked_ = static_cast<std::uint8_t*>(Platform::GlobalLock(memory_));
    // Without an address nothing can be stored; zeroing both counts makes every later Reserve for
    // at least one byte fail.
    if (locked_ == nullptr) {
        capacity_ = 0;
        used_ = 0;
        return false;
    }
    if (ok) {
        capacity_ = static_cast<std::int32_t>(grown);
    }
    return ok;
}

void SharedMemoryWriter::Append(const std::uint8_t* data, std::int32_t size)
{
    // Repeats the bounds check in 64 bits, so a call without enough room copies nothing rather
    // than running past the buffer.
    if (size > 0 && used_ >= 0 && static_cast<std::int64_t>(used_) + size <= capacity_) {
        std::memcpy(locked_ + used_, data, static_cast<std::size_t>(size));
        used_ += size;
    }
}

void SharedMemoryWriter::WriteUInt16(std::uint16_t value)
{
    if (!Reserve(2, GrowthStep)) {
        return;
    }
    const std::uint8_t bytes[2]{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    Append(bytes, 2);
}

void SharedMemoryWriter::WriteUInt32(std::uint32_t value)
{
    if (!Reserve(4, GrowthStep)) {
        return;
    }
    const std::uint8_t bytes[4]{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    Append(bytes, 4);
}

void SharedMemoryWriter::WriteWString(std::optional<std::u16string_view> text)
{
    std::u16string_view units = text.value_or(std::u16string_view());
    // When there is no NUL, find gives npos and substr keeps the whole text.
    units = units.substr(0, units.find(u'\0'));
    // Keeps the byte count within 32 bits: at most 1073741822 units, which are 2147483644 bytes
    // and 2147483646 with the terminator.
    if (units.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2 - 1)) {
        return;
    }
    const auto textBytes = static_cast<std::int32_t>(units.size() * 2);
    // Text and terminator are reserved together, so the string is written completely or not at
    // all.
    if (!Reserve(textBytes + 2, std::max(GrowthStep, textBytes))) {
        return;
    }
    for (char16_t unit : units) {
        const std::uint8_t bytes[2]{static_cast<std::uint8_t>(unit), static_cast<std::uint8_t>(unit >> 8)};
        Append(bytes, 2);
    }
    const std::uint8_t terminator[2]{0, 0};
    Append(terminator, 2);
}

void SharedMemoryWriter::WriteBytes(std::span<const std::uint8_t> data)
{
    if (data.empty() || data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return;
    }
    const auto length = static_cast<std::int32_t>(data.size());
    if (!Reserve(length, std::max(GrowthStep, length))) {
        return;
    }
    Append(data.data(), length);
}

// Encrypts the block in place; the cross-process flag lets another process decrypt it. The length
// has to be a multiple of 16, which holds because 9600 is 600 blocks and growth adds whole blocks.
void SharedMemoryWriter::Protect(std::span<std::uint8_t> block)
{
    HMODULE crypt32 = Platform::LoadLibrary("Crypt32.dll", Platform::LoadScope::SystemFolder);
    if (crypt32 == nullptr) {
        return;
    }
    auto protect = reinterpret_cast<Platform::PFN_CRYPT_PROTECT_MEMORY>(
        Platform::GetProcAddress(crypt32, "CryptProtectMemory"));
    if (protect != nullptr) {
        protect(block.data(), static_cast<DWORD>(block.size()), Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS);
    }
    Platform::FreeLibrary(crypt32);
}

void SharedMemoryWriter::Open(std::string_view name)
{
    // The previous publication goes first: while this writer held the old mapping, its name would
    // lead back to that block at its old size, even after the buffer had grown.
    published_.reset();
    // An object without a view stands in until the copy succeeds, so each early return leaves
    // IsPublished false.
    published_ = std::make_unique<SharedMemory>();
    auto mutex = Platform::NamedMutex::Create(std::string(name) + std::string(LockerSuffix));
    if (!mutex) {
        return;
    }
    const DWORD waited = mutex->Wait(LockWaitMs);
    // An abandoned mutex is owned by the waiter too; its last owner ended without releasing it.
    // The block is rewritten whole, so nothing depends on what that owner left.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        return;
    }
    if (locked_ != nullptr && capacity_ > 0) {
        std::unique_ptr<Platform::FileMapping> mapping =
            Platform::FileMapping::Create(name, static_cast<std::uint64_t>(capacity_));
        Platform::MappedView view;
        if (mapping) {
            view = mapping->Map(Platform::ViewAccess::ReadWrite);
        }
        if (view && view.Size() < static_cast<std::size_t>(capacity_)) {
            ErrorPrintW("[SharedMemoryWriter::Open] the existing block holds %u bytes, fewer than the %d to "
                        "publish; nothing written.\n",
                        static_cast<unsigned>(view.Size()), capacity_);
        } else if (view) {
            // A copy is transformed: the buffer stays plain, so a rewound writer's
            // next block carries its own bytes, not scrambled ones of the last.
            std::vector<std::uint8_t> block(locked_, locked_ + capacity_);
            // The order matters to readers: the sum is taken over the plain bytes, and the
            // checksum byte is then scrambled and protected with the rest. A reader has to undo
            // protection first, then the scramble, and then compare the sum.
            block.back() = BlockChecksum(block);
            ScrambleBlock(block);
            Protect(block);
            // The whole block is copied before the lock goes, so a reader never sees half of it.
            std::memcpy(view.Bytes(), block.data(), block.size());
            // Handing over the mapping and view keeps the named block alive after this method
            // returns.
            published_ = std::make_unique<SharedMemory>(std::move(mapping), std::move(view));
        }
    }
    // Every path that obtained the mutex comes through here, including those that published
    // nothing.
    mutex->Release();
}

} // namespace Lumira
