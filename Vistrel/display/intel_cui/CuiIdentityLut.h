// The identity 3D tables of the Intel common-user-interface family: 17 levels
// per axis, the entry at (x * 17 + y) * 17 + z carrying level z first.
#pragma once

#include "Platform/core/WinTypes.h"

// Software form: three 8-bit levels (i * 16, 255 for the last) and a zero byte per entry.
void BuildIdentity3DLut(BYTE* table /* 19652 bytes */);

// Hardware form: three 10-bit levels in one little-endian word per entry.
void BuildHardwareIdentity3DLut(BYTE* table /* 19652 bytes */);
