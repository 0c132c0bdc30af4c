// Named mutexes shared by the processes of a state root: a lock file under
// <root>/locks/ held with flock, so the kernel frees it when its holder dies.
// As on Windows a mutex belongs to a thread, which may take it again (each
// wait needs a release), and the next waiter after a holder that died without
// releasing is told WAIT_ABANDONED. Waits go through the process clock.
#pragma once

#include "Platform/core/WinTypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace Platform {

inline constexpr DWORD ERROR_NOT_OWNER = 288;

class NamedMutex {
public:
    // Creates or opens the mutex, not owned. nullptr with the last error set
    // (ERROR_INVALID_PARAMETER for an empty name, ERROR_ACCESS_DENIED when the
    // lock file cannot be opened).
    [[nodiscard]] static std::unique_ptr<NamedMutex> Create(std::string_view name);

    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    const std::string& Name() const { return name_; }

    // WAIT_OBJECT_0 when taken; WAIT_ABANDONED when taken from a holder that
    // ended without releasing it (the caller owns it then too); WAIT_TIMEOUT
    // after `timeoutMs` on the process clock (INFINITE waits for ever).
    // The mutex is polled every millisecond while another process holds it.
    [[nodiscard]] DWORD Wait(DWORD timeoutMs);

    // FALSE with ERROR_NOT_OWNER when the calling thread does not own it; the
    // answer may be dropped by a caller that took the mutex itself.
    BOOL Release();

    struct Shared;

private:
    NamedMutex(std::string name, std::shared_ptr<Shared> shared);
    std::string name_;
    std::shared_ptr<Shared> shared_;
};

} // namespace Platform
