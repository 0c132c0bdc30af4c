// Keyboard names of an English (US) layout: virtual keys to scan codes and
// scan codes to the names the system shows for them.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VSC_TO_VK = 1;

// The scan code of a virtual key (MAPVK_VK_TO_VSC) or the virtual key of a
// scan code (MAPVK_VSC_TO_VK); 0 for a key the layout lacks or another map type.
UINT MapVirtualKeyW(UINT code, UINT mapType);

// The name of the key whose scan code is in bits 16-23 of `lParam`, bit 24
// telling the extended key ("Home" in place of "Num 7"). Copies at most
// size - 1 characters and a terminating zero; returns the characters copied,
// 0 for an unknown key or no room.
int GetKeyNameTextW(LONG lParam, char16_t* buffer, int size);

} // namespace Platform
