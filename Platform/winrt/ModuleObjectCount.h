// The count of live objects of the library that made them (what
// DllCanUnloadNow reads).
#pragma once

#include <atomic>
#include <cstdint>

namespace Platform::WinRT {

// Live objects of one library, counted atomically.
class ModuleObjectCount {
public:
    void Add() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    void Remove() noexcept { count_.fetch_sub(1, std::memory_order_acq_rel); }
    std::int64_t Count() const noexcept { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<std::int64_t> count_{0};
};

} // namespace Platform::WinRT
