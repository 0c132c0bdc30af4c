// The calling thread's last error code, as Win32 keeps it, and the system's
// message text for an error code.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string>

namespace Platform {

DWORD GetLastError();
void SetLastError(DWORD error);

// The system message table's text for `error` (FormatMessage from the system,
// language neutral), ending in "\r\n" as the system's texts do; nullopt when
// the system has none.
std::optional<std::string> FormatSystemMessage(DWORD error);

// Knob: the system's text for `error` (nullopt: the system has none).
void SetSystemMessageForTest(DWORD error, std::optional<std::string> text);

} // namespace Platform
