// The window-message filter. A sender of lower integrity than the window (a test
// hook sets it per thread) reaches the window only with messages the window let
// through. Only registered messages can be let through: system messages such as
// WM_COMMAND carry commands and pointers no lower-integrity process may send.
#pragma once

#include "Platform/core/WinTypes.h"

inline constexpr DWORD MSGFLT_RESET = 0;
inline constexpr DWORD MSGFLT_ALLOW = 1;
inline constexpr DWORD MSGFLT_DISALLOW = 2;

inline constexpr DWORD MSGFLTINFO_NONE = 0;
inline constexpr DWORD MSGFLTINFO_ALREADYALLOWED_FORWND = 1;
inline constexpr DWORD MSGFLTINFO_ALREADYDISALLOWED_FORWND = 2;

struct CHANGEFILTERSTRUCT {
    DWORD cbSize = sizeof(CHANGEFILTERSTRUCT);
    DWORD ExtStatus = MSGFLTINFO_NONE;
};

namespace Platform {

enum class IntegrityLevel { Low = 0x1000, Medium = 0x2000, High = 0x3000 };

// Every window has medium integrity, as does a sender unless a test says otherwise.
inline constexpr IntegrityLevel WindowIntegrity = IntegrityLevel::Medium;

// MSGFLT_ALLOW / MSGFLT_DISALLOW one message for `hwnd`; MSGFLT_RESET forgets all
// of them. FALSE with ERROR_ACCESS_DENIED for allowing a message that is not a
// registered one, ERROR_INVALID_WINDOW_HANDLE, or ERROR_INVALID_PARAMETER (bad
// action or cbSize). `info` may be null.
[[nodiscard]] BOOL ChangeWindowMessageFilterEx(HWND hwnd, UINT message, DWORD action, CHANGEFILTERSTRUCT* info);

// Test hook: while alive, the calling thread posts and sends as a process of `level`.
class ScopedSenderIntegrity {
public:
    explicit ScopedSenderIntegrity(IntegrityLevel level);
    ~ScopedSenderIntegrity();
    ScopedSenderIntegrity(const ScopedSenderIntegrity&) = delete;
    ScopedSenderIntegrity& operator=(const ScopedSenderIntegrity&) = delete;

private:
    IntegrityLevel previous_;
};

IntegrityLevel CurrentSenderIntegrity();

} // namespace Platform
