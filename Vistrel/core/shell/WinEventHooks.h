// The product's five WinEvent hooks, out of context and skipping this
// process; each event of another application's window becomes a system event.
#pragma once

#include "Platform/desktop/WinEventHooks.h"

#include <array>
#include <atomic>
#include <mutex>

namespace Lumira {

class WinEventHooks {
public:
    // Installs each hook still missing; nothing while active.
    void InstallAll();
    // Each installed hook once; a second call does nothing.
    void UnhookAll();
    bool IsActive() const { return active_.load() != 0; }
    std::size_t InstalledCount() const;

private:
    mutable std::mutex mutex_;
    std::atomic<std::uint32_t> active_{0};
    std::array<HWINEVENTHOOK, 5> hooks_{};
};

// Turns one WinEvent into the product's system event.
void WinEventProc(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject, LONG idChild, DWORD eventThread,
                  DWORD eventTime);

} // namespace Lumira
