// GetAsyncKeyState: the state of each virtual key as a test sets it (the top
// bit down, the low bit pressed since the last query); every key starts up.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

SHORT GetAsyncKeyState(int virtualKey);

// The desktop driver's button: down reads as down and pressed since the last query.
void SetAsyncKeyDown(int virtualKey, bool down);

void SetAsyncKeyStateForTest(int virtualKey, SHORT state);
void ResetKeyStateForTest();

} // namespace Platform
