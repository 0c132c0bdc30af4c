// The driver base's card record and its 100-byte driver-info record.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>

struct CardInfo {
    DWORD PciID = 0;
    DWORD ChipID = 0;
    DWORD SubID = 0;
    DWORD FuncNo = 0;
    DWORD BaseAddress = 0;
    DWORD IOBase = 0;
    DWORD Flags = 0;
    DWORD GpuCount = 0;
};
static_assert(sizeof(CardInfo) == 32);

// Version (set by the caller), name of 32 characters, API number, capability
// mask, then reserved bytes.
struct DriverInfoRecord {
    DWORD version = 0;
    char name[32] = {};
    DWORD apiNumber = 0;
    DWORD capabilityMask = 0;
    BYTE reserved[56] = {};
};
static_assert(sizeof(DriverInfoRecord) == 100);

// Kind bits of the driver families (DisplayKey's high 32 bits).
inline constexpr DWORD kKindIntelCui = 1;
inline constexpr DWORD kKindAmd = 2;
inline constexpr DWORD kKindNvidia = 4;
inline constexpr DWORD kKindService = 8;
inline constexpr DWORD kKindGdi = 16;
inline constexpr DWORD kKindIntelIgcl06 = 32;
inline constexpr DWORD kKindIntelIgcl10 = 64;
