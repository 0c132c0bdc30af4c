// The registry's copy of the power-consumption control codes 0xEF and 0xF0
// for the models that take neither over DDC/CI: an 11-byte value per model,
// byte 0 the high byte of the last 0xEF, then five 16-bit entries (high byte
// first) for table pointers 1 to 5. Registry failures are ignored.
#include "Vistrel/display/Display.h"

#include "Platform/registry/Registry.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/display/RuntimeStrings.h"

#include <array>
#include <cstring>

namespace {

constexpr DWORD kRegistryPathKey = 4025;
constexpr DWORD kTablePointerKey = 4026;
constexpr DWORD kValueSize = 11;
using PowerTable = std::array<BYTE, kValueSize>;

// The value under the key, or zeros when it cannot be read whole.
PowerTable ReadTable(HKEY key, const std::string& name)
{
    PowerTable table{};
    DWORD type = REG_BINARY;
    DWORD size = kValueSize;
    if (Platform::RegQueryValueEx(key, name, &type, table.data(), &size) != ERROR_SUCCESS) {
        table.fill(0);
    }
    return table;
}

} // namespace

void CDisplay::EmulatePowerTableCode(DWORD code, DWORD value, const std::string& modelId)
{
    char path[260] = {};
    GetRuntimeString(kRegistryPathKey, path, sizeof path);
    path[sizeof path - 1] = '\0';
    HKEY key = nullptr;
    const bool opened = Platform::RegOpenKeyEx(HKEY_CURRENT_USER, path, &key) == ERROR_SUCCESS;
    const BYTE high = static_cast<BYTE>(value >> 8);
    const BYTE low = static_cast<BYTE>(value & 0xFF);
    if (code == Lumira::VcpCode::PowerTablePointer) {
        PowerTable table = opened ? ReadTable(key, modelId) : PowerTable{};
        table[0] = high;
        if (opened) {
            // The emulation writes what it can; the monitor reads the table as stored.
            static_cast<void>(Platform::RegSetValueEx(key, modelId, REG_BINARY, table.data(), kValueSize));
        }
        const char pointer[2] = {static_cast<char>(low), '\0'};
        SetRuntimeString(kTablePointerKey, pointer);
    } else if (code == Lumira::VcpCode::PowerTableEntry) {
        char pointer[2] = {};
        GetRuntimeString(kTablePointerKey, pointer, sizeof pointer);
        const unsigned p = static_cast<unsigned char>(pointer[0]);
        // Pointers 1 to 5 name the entries; any other would write past the value.
        if (opened && p >= 1 && p <= 5) {
            PowerTable table = ReadTable(key, modelId);
            table[2 * p - 1] = high;
            table[2 * p] = low;
            // The emulation writes what it can; the monitor reads the table as stored.
            static_cast<void>(Platform::RegSetValueEx(key, modelId, REG_BINARY, table.data(), kValueSize));
        }
    }
    if (opened) {
        Platform::RegCloseKey(key);
    }
}
