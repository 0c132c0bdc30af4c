// The window messages Vistrel registers by name, and their numbers. The system
// gives every process the same number for a name, so other processes can send
// them to the main window.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira {

struct RegisteredWindowMessages {
    // "VRTNHotkey": the main window opens the user interface.
    UINT hotkey = 0;
    // "TintaraColorSpace" and "SetTintaraColorSpace": accepted, not handled.
    UINT colorSpace = 0;
    UINT setColorSpace = 0;

    // Registered once per process (again after a process reset), at the first call. The start-up routine calls
    // it before anything reads the numbers; registering lazily keeps the table
    // in the session chosen at start-up instead of one fixed before it.
    static const RegisteredWindowMessages& Get();

    // Lets the three messages, and nothing else, through the window-message
    // filter of `window`, so processes of lower integrity can send them. True
    // when all three were let through.
    static bool AllowThroughFilter(HWND window);
};

} // namespace Lumira
