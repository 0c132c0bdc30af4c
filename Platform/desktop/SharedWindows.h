// Windows seen across the processes of one state root. A process exports a
// window class; each window of it is published in <root>/desktop/shared/ and
// the other processes find it with FindWindow and post to it. Posts travel
// as records over a datagram socket of the owning process,
// <root>/desktop/posts/<pid>.sock, and reach only published windows; only
// messages that carry no pointer travel (WM_NULL, WM_CLOSE, WM_QUIT,
// WM_COMMAND, registered messages). There is no cross-process send.
// A window lives while its owner holds its record (HeldFile): the record of
// an owner that ended, reaped or not, finds nothing, nor does one whose
// process id another program has since been given.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string_view>

namespace Platform {

void ExportWindowClass(std::string_view className);
bool IsExportedWindowClass(std::string_view className);

// The desktop's own calls.
void PublishWindow(HWND hwnd, std::string_view className, std::string_view title);
void UnpublishWindow(HWND hwnd);

// A live window of another process of the root, as a handle of this process; null when none.
HWND FindSharedWindow(std::optional<std::string_view> className, std::optional<std::string_view> windowName);
bool IsSharedWindowHandle(HWND hwnd);
bool IsSharedWindowAlive(HWND hwnd);
// The process that owns a shared window; 0 for a handle that is none.
DWORD SharedWindowProcess(HWND hwnd);
// ERROR_SUCCESS, ERROR_INVALID_WINDOW_HANDLE (gone), ERROR_ACCESS_DENIED (a message that may not travel).
[[nodiscard]] DWORD PostToSharedWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace Platform
