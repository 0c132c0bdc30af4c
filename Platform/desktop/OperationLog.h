// What was done on the desktop, for tests to read: registered classes, created
// and destroyed windows, posted and sent messages (with filter drops), timers,
// hot keys, filter changes, visibility and foreground changes.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Platform {

struct DesktopOperation {
    std::string operation = {}; // the call's name, e.g. "PostMessage"
    HWND hwnd = nullptr;
    UINT message = 0;      // message, timer id, hot-key id or show command
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::string text = {}; // class name, title, thread id or reason of a failure
    bool succeeded = true;
};

// The newest entries are kept (at most DesktopOperationLogLimit).
inline constexpr std::size_t DesktopOperationLogLimit = 10000;

std::vector<DesktopOperation> DesktopOperations();
void ClearDesktopOperations();

// For the desktop's own calls.
void RecordDesktopOperation(DesktopOperation operation);

} // namespace Platform
