// The page window's hook and key filter: touch input and zooming gestures
// never reach the page (the zoom helper keeps its zoom), every gesture is
// configured as wanted, and browser keys never reload, navigate or zoom it.
//
// One process-wide map from a hooked page window to the procedure the hook
// replaced, under one lock; the host dialog hooks its page window once a page
// has loaded and unhooks it when a navigation begins, on the window's thread.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowMessages.h"

namespace Lumira {

// The messages the host's accelerator hook hands FilterPageKey.
bool IsKeyMessage(UINT message);
// 0: the host swallows the key; -1: the page may handle it.
int FilterPageKey(const MSG& message);

// The procedure of a hooked page window: WM_TOUCH and zooming gestures end
// here, WM_GESTURENOTIFY asks for every gesture, the rest goes to the
// procedure the hook replaced (answered 1 for a window the map does not know).
LRESULT PageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog's page window is its innermost first child (the dialog itself
// when it has none). Hooked twice, it keeps the procedure recorded first.
void HookPageWindow(HWND dialog);
void UnhookPageWindow(HWND dialog);
bool IsPageWindowHooked(HWND dialog);

} // namespace Lumira
