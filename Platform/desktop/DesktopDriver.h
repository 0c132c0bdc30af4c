// The desktop driver: the mouse of scripts and tests. A press on another
// application's window (desktop.json) does what the system's move and size
// loop does: the window comes to the front, its caption moves it and its
// sizing border sizes it (within its track sizes) as the cursor moves, and it
// raises EVENT_SYSTEM_MOVESIZESTART, EVENT_OBJECT_LOCATIONCHANGE for each
// change and EVENT_SYSTEM_MOVESIZEEND, as another process's window would. A
// press on one of this process's windows posts WM_LBUTTONDOWN to it and the
// release WM_LBUTTONUP to ours under the cursor (client coordinates). The
// cursor follows every call and VK_LBUTTON reads as down from press to
// release. A key goes where the system sends keyboard input, to the
// foreground window: when it is one of this process's, it gets WM_KEYDOWN
// and WM_KEYUP posted, the key reading as down through GetAsyncKeyState
// from the one to the other. Calls come from any thread, one at a time.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>
#include <string_view>

namespace Platform::DesktopDriver {

enum class Hit {
    Nothing,   // the bare desktop, or a window part that starts no loop
    OwnWindow, // one of this process's windows
    Caption,   // another application's caption: a move
    Border,    // another application's sizing border: a size
    Refused,   // a press while pressed, or a release without a press
};

struct Outcome {
    Hit hit = Hit::Nothing;
    HWND window = nullptr;
};

Outcome Press(int x, int y);
Outcome Move(int x, int y);
Outcome Release(int x, int y);
// A press and a release at the same place.
Outcome Click(int x, int y);

// A virtual key (1 to 254) pressed and let go; the foreground window when
// it is ours (OwnWindow), else Nothing with whatever window is in front.
Outcome Key(int virtualKey);

// Another application's top-level window, the topmost titled exactly
// `title`, else the topmost whose title holds it, comes to the top of the
// z-order and to the foreground through SetForegroundWindow (which raises
// EVENT_SYSTEM_FOREGROUND). Null when none is titled so or the system
// refuses the change.
HWND Front(std::string_view title);

// "nothing", "window", "caption", "border" or "refused".
const char* HitName(Hit hit);

} // namespace Platform::DesktopDriver
