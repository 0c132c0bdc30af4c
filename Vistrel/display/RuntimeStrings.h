// The SDK's runtime strings: settings named by a numeric key, each mapped by a
// built-in table to a registry value, its default text, its key and its hive.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>

// 1 when the value or a default was delivered, 0 otherwise.
int GetRuntimeString(DWORD key, char* buffer, std::size_t size);
// Key 3258 only, from "Software\Lumira\Glintel" in the 64-bit view; buffer of 500 bytes.
int GetRuntimeString64(char* buffer);
// The registry's status of the write; 0 also for an unknown key or no text.
LSTATUS SetRuntimeString(DWORD key, const char* text);
// Key 3257 only, as a 32-bit value under the caller's sub-key, in the 64-bit view.
LSTATUS SetRuntimeDword(const char* subKey, DWORD value);
