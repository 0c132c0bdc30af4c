// Manual-reset events that other processes of the state root open by name: a
// file under <root>/locks/ whose one byte is the state. Every open handle holds
// a shared flock on it, so the event is gone once the last handle in any
// process closes or its process dies.
#pragma once

#include "Platform/core/WinTypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace Platform {

class NamedEvent {
public:
    // Creates the event, or opens it when it exists (last error
    // ERROR_ALREADY_EXISTS; its state is kept then). nullptr with
    // ERROR_INVALID_PARAMETER for an empty name, ERROR_ACCESS_DENIED when the
    // file cannot be made.
    [[nodiscard]] static std::unique_ptr<NamedEvent> Create(std::string_view name, bool initialState = false);
    // Opens an existing event; nullptr with ERROR_FILE_NOT_FOUND when no
    // process holds one of that name.
    [[nodiscard]] static std::unique_ptr<NamedEvent> Open(std::string_view name);

    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    const std::string& Name() const { return name_; }

    void Set();
    void Reset();
    // WAIT_OBJECT_0 once set; WAIT_TIMEOUT after `timeoutMs` on the process
    // clock. Another process's Set is seen by looking every millisecond.
    [[nodiscard]] DWORD Wait(DWORD timeoutMs);

private:
    NamedEvent(std::string name, int fd);
    bool IsSet() const;
    std::string name_;
    int fd_;
};

} // namespace Platform
