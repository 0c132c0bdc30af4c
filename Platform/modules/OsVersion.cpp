/*
 * Tests the simulated machine's Windows version against an asked one, with the comparison wanted
 * for each field packed into a 64-bit mask. VerSetConditionMask writes a condition into the mask
 * and VerifyVersionInfo reads it back through the same ShiftOf, so both agree on the layout.
 * VerifyVersionInfo checks its arguments first, then settles the version fields as one ordered
 * comparison, then the build number.
 */
#include "Platform/modules/OsVersion.h"

#include "Platform/core/LastError.h"
#include "Platform/machine/CurrentMachine.h"

#include <array>

namespace Platform {

namespace {

// A field owns three bits, placed by the position of its type bit: VER_SERVICEPACKMAJOR (0x20) is
// bit 5, so its condition starts at bit 15.
unsigned ShiftOf(DWORD typeBit)
{
    unsigned index = 0;
    while (typeBit > 1) {
        typeBit >>= 1;
        ++index;
    }
    return index * 3;
}

BYTE ConditionOf(ULONGLONG mask, DWORD typeBit) { return static_cast<BYTE>((mask >> ShiftOf(typeBit)) & 0x7); }

bool Holds(int comparison, BYTE condition)
{
    switch (condition) {
    case VER_EQUAL: return comparison == 0;
    case VER_GREATER: return comparison > 0;
    case VER_GREATER_EQUAL: return comparison >= 0;
    case VER_LESS: return comparison < 0;
    case VER_LESS_EQUAL: return comparison <= 0;
    default: return false;
    }
}

int Compare(DWORD machine, DWORD asked) { return machine < asked ? -1 : (machine > asked ? 1 : 0); }

} // namespace

ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition)
{
    for (DWORD bit = 1; bit <= VER_SERVICEPACKMAJOR; bit <<= 1) {
        if (typeMask & bit) {
            const unsigned shift = ShiftOf(bit);
            // The old condition is cleared first, because OR-ing VER_GREATER (2) over VER_EQUAL
            // (1) would leave 3, which is VER_GREATER_EQUAL.
            conditionMask &= ~(ULONGLONG{0x7} << shift);
            conditionMask |= ULONGLONG{condition & 0x7u} << shift;
        }
    }
    return conditionMask;
}

BOOL VerifyVersionInfo(const OSVERSIONINFOEX& info, DWORD typeMask, ULONGLONG conditionMask)
{
    constexpr DWORD kKnown = VER_MINORVERSION | VER_MAJORVERSION | VER_BUILDNUMBER | VER_SERVICEPACKMINOR |
                             VER_SERVICEPACKMAJOR;
    if (typeMask == 0 || (typeMask & ~kKnown) != 0) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return FALSE;
    }
    for (DWORD bit = 1; bit <= VER_SERVICEPACKMAJOR; bit <<= 1) {
        if ((typeMask & bit) && (ConditionOf(conditionMask, bit) < VER_EQUAL || ConditionOf(conditionMask, bit) > VER_LESS_EQUAL)) {
            SetLastError(ERROR_BAD_ARGUMENTS);
            return FALSE;
        }
    }

    const auto os = CurrentMachine()->os;
    struct Field {
        DWORD bit;
        DWORD machine;
        DWORD asked;
    };
    const std::array<Field, 4> hierarchy = {{{VER_MAJORVERSION, os.major, info.dwMajorVersion},
                                             {VER_MINORVERSION, os.minor, info.dwMinorVersion},
                                             {VER_SERVICEPACKMAJOR, os.servicePackMajor, info.wServicePackMajor},
                                             {VER_SERVICEPACKMINOR, os.servicePackMinor, info.wServicePackMinor}}};
    bool satisfied = true;
    BYTE condition = 0;
    int comparison = 0;
    for (const Field& field : hierarchy) {
        if (!(typeMask & field.bit)) {
            continue;
        }
        if (condition == 0) {
            condition = ConditionOf(conditionMask, field.bit);
        }
        // The first field that differs decides and later ones are ignored: machine 10.0 against
        // asked 6.1 gives 1 at the major number, so the lower minor number does not fail
        // VER_GREATER_EQUAL.
        if (comparison == 0) {
            comparison = Compare(field.machine, field.asked);
        }
    }
    // Zero here means only the build number was asked, so there is no version comparison to judge.
    if (condition != 0) {
        satisfied = Holds(comparison, condition);
    }
    if (satisfied && (typeMask & VER_BUILDNUMBER)) {
        satisfied = Holds(Compare(os.build, info.dwBuildNumber), ConditionOf(conditionMask, VER_BUILDNUMBER));
    }
    if (!satisfied) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

bool IsWindowsVersionOrGreater(WORD major, WORD minor, WORD servicePackMajor)
{
    OSVERSIONINFOEX info;
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    info.wServicePackMajor = servicePackMajor;
    ULONGLONG mask = 0;
    mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    // The major number's condition governs the whole comparison, yet these two must be set as
    // well: a tested field whose condition is zero makes VerifyVersionInfo fail with
    // ERROR_BAD_ARGUMENTS.
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfo(info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
}

} // namespace Platform
