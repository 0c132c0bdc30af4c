// The page window's key filter and its hook: F5 and Ctrl keys never reach
// the page (no reload, no browser shortcuts).
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowMessages.h"

namespace Lumira {

// 0: swallowed; -1: the page may handle it.
int FilterPageKey(const MSG& message);

// The page window of a dialog is hooked while a page is shown.
void HookPageWindow(HWND dialog);
void UnhookPageWindow(HWND dialog);
bool IsPageWindowHooked(HWND dialog);

} // namespace Lumira
