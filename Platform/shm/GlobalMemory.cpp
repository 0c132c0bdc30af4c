/*
 * Keeps a process-wide table from made-up handle numbers to heap blocks, so a handle is looked up
 * and not dereferenced. GlobalAlloc adds an entry, GlobalLock hands out its address and counts a
 * lock, GlobalUnlock takes one off, and GlobalFree drops the entry with its memory. One mutex
 * guards the table and the handle counter; the pointers given out are used outside it.
 * GlobalReAlloc needs the lock count at zero, since it swaps the buffer behind an unchanged
 * handle.
 */
#include "Platform/shm/GlobalMemory.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace Platform {

namespace {

struct Block {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    unsigned locks = 0;
};

// Guards g_blocks and g_nextHandle. Find takes no lock, so its caller must hold this one for as
// long as it uses the returned pointer.
std::mutex g_mutex;
std::map<std::uintptr_t, Block> g_blocks;
std::uintptr_t g_nextHandle = 0x00200000;
// Atomic because GlobalAlloc reads it through Allocate before taking g_mutex.
std::atomic<bool> g_fail{false};
// Blocks stay: their holders still free them.
const bool g_failReset = (RegisterProcessReset([] { g_fail = false; }), true);

std::unique_ptr<std::uint8_t[]> Allocate(std::size_t bytes)
{
    if (g_fail) {
        return nullptr;
    }
    // Room for one byte at least, so a locked empty block still has an address.
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes == 0 ? 1 : bytes]);
}

Block* Find(HGLOBAL memory)
{
    auto it = g_blocks.find(reinterpret_cast<std::uintptr_t>(memory));
    return it == g_blocks.end() ? nullptr : &it->second;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes)
{
    if ((flags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto data = Allocate(bytes);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT) {
        std::memset(data.get(), 0, bytes == 0 ? 1 : bytes);
    }
    std::lock_guard lock(g_mutex);
    // Numbers go up and are not handed out again on free: after 0x00200000 comes 0x00200010, even
    // if the first block is gone. A stale handle therefore misses the table.
    const std::uintptr_t handle = g_nextHandle;
    g_nextHandle += 0x10;
    g_blocks.emplace(handle, Block{std::move(data), bytes, 0});
    return reinterpret_cast<HGLOBAL>(handle);
}

void* GlobalLock(HGLOBAL memory)
{
    std::lock_guard lock(g_mutex);
    Block* block = Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++block->locks;
    return block->data.get();
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    std::lock_guard lock(g_mutex);
    Block* block = Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // With two locks held, the first unlock returns TRUE, the second FALSE with ERROR_SUCCESS, a
    // third FALSE with ERROR_NOT_LOCKED.
    if (--block->locks > 0) {
        return TRUE;
    }
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, std::size_t bytes, UINT flags)
{
    if ((flags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(g_mutex);
    Block* block = Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A locked block would move under its holder's pointer.
    if (block->locks > 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The new buffer comes first, so a failure leaves the old block whole.
    auto data = Allocate(bytes);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Growing from 16 to 40 bytes copies 16 and, with GMEM_ZEROINIT, clears the other 24;
    // shrinking to 8 copies 8.
    const std::size_t kept = bytes < block->size ? bytes : block->size;
    std::memcpy(data.get(), block->data.get(), kept);
    if ((flags & GMEM_ZEROINIT) && bytes > kept) {
        std::memset(data.get() + kept, 0, bytes - kept);
    }
    block->data = std::move(data);
    block->size = bytes;
    return memory;
}

std::size_t GlobalSize(HGLOBAL memory)
{
    std::lock_guard lock(g_mutex);
    Block* block = Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return block->size;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    std::lock_guard lock(g_mutex);
    // Erasing the entry releases the memory whatever the lock count, so pointers from GlobalLock
    // end here.
    if (g_blocks.erase(reinterpret_cast<std::uintptr_t>(memory)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    return nullptr;
}

void SetGlobalAllocFailureForTest(bool fail) { g_fail = fail; }

} // namespace Platform
