// GetLastInputInfo: the 32-bit tick count (from the process clock) of the
// user's last key press or pointer move. The simulated desktop has no input
// devices: NoteUserInput is the input, and until there is one the first
// question counts as its time.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

struct LASTINPUTINFO {
    UINT cbSize = sizeof(LASTINPUTINFO);
    DWORD dwTime = 0;
};

// False, changing nothing, for a null record or one of another size.
BOOL GetLastInputInfo(LASTINPUTINFO* info);

// The user pressed a key or moved the pointer now.
void NoteUserInput();

void ResetLastInputForTest();

} // namespace Platform
