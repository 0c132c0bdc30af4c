// The display layer's debug log: time-stamped lines appended to the file that
// "PRINTD" names, each message also sent to the debugger output. Nothing at
// all is written when "PRINTD" is unset (looked up once per process).
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>

void SdkDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Lines of eight bytes, " %.2X" each; full lines "%.4X:%s\n", a shorter last line "%.4x:%s\n".
void SdkDebugHexDump(const BYTE* bytes, std::size_t count);

// Forgets the looked-up "PRINTD", so the next message reads it again.
void ResetSdkDebugLog();
