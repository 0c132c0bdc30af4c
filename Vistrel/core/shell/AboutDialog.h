// The About dialog, modal on the main window's thread.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira {

// Returns when the dialog has closed.
void ShowAboutDialog(HWND owner);

} // namespace Lumira
