/*
 * Maps numeric keys to registry values through a fixed table and reads or writes them. Each public
 * function finds its row, forms the sub-key from the row's path kind and passes both to Read or
 * Write. Reads fall back to the row's default text, while writes create the key when it cannot be
 * opened. The table is constant and each sub-key is a fresh string, so no state is kept between
 * calls.
 */
#include "Vistrel/display/RuntimeStrings.h"

#include "Platform/core/Text.h"
#include "Platform/registry/RegistryViews.h"
#include "Vistrel/display/DisplaySystem.h"
#include "Vistrel/display/SdkDebugLog.h"

#include <array>
#include <cstring>
#include <string>

namespace {

// pathKind selects the sub-key in SubKey. hiveKind 1 means the machine hive, 3 the user hive with
// the machine hive as second choice on reads, and other values the user hive. A null defaultText
// leaves the caller's buffer zeroed.
struct RuntimeStringRow {
    DWORD key;
    char valueName[60];
    const char* defaultText;
    DWORD pathKind;
    DWORD hiveKind;
};

constexpr std::array<RuntimeStringRow, 5> kRows = {{
    {3257, "ReEnumCapString", nullptr, 7, 2},
    {3258, "CurrDispRegPath", "", 7, 2},
    {4024, "WrapperDisplayDriverVersion", "<NONE>", 7, 3},
    {4025, "WrapperPowerConsumptionRegPath", "<NONE>", 7, 2},
    {4026, "WrapperPowerConsumptionTablePointer", "<NONE>", 7, 2},
}};

constexpr const char* kInitialSubKey = "Software\\Lumira, Inc.\\Swivra Software";

const RuntimeStringRow* FindRow(DWORD key)
{
    for (const auto& row : kRows) {
        if (row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

// Each call forms its own sub-key, so callers on other threads cannot change it.
std::string SubKey(DWORD pathKind)
{
    switch (pathKind) {
    case 7: {
        const auto* system = GetDisplaySystem();
        // The display system supplies its own key when there is one; the fixed path serves calls
        // made without it.
        return system ? system->SdkRegistryKey() : std::string("Software\\Lumira\\SDK\\");
    }
    case 8: return "Software\\Lumira\\RPC";
    case 9: return "Software\\Lumira\\RPC\\Incoming";
    case 10: return "Software\\Lumira\\RPC\\Outgoing";
    default: return kInitialSubKey;
    }
}

bool ReadValue(HKEY hive, const std::string& subKey, const char* name, char* buffer, std::size_t size, Platform::REGSAM view)
{
    HKEY key = nullptr;
    if (Platform::RegOpenKeyEx(hive, subKey, 0, Platform::KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) {
        return false;
    }
    // Goes in as the buffer's capacity in bytes; the query overwrites it with the size of the
    // data.
    DWORD room = static_cast<DWORD>(size);
    const LSTATUS status = Platform::RegQueryValueExA(key, name, nullptr, reinterpret_cast<BYTE*>(buffer), &room);
    Platform::RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        return false;
    }
    // Registry strings may be stored without a terminator, so the last byte is forced to zero; at
    // most size - 1 characters survive.
    if (size > 0) {
        buffer[size - 1] = '\0';
    }
    return true;
}

void CopyDefault(const RuntimeStringRow& row, char* buffer, std::size_t size)
{
    std::memset(buffer, 0, size);
    if (row.defaultText) {
        // strncpy leaves no terminator when the text fills the buffer, hence the explicit zero
        // after it.
        std::strncpy(buffer, row.defaultText, size);
        if (size > 0) {
            buffer[size - 1] = '\0';
        }
    }
}

// Returns 1 for a value found in the registry. A default is copied with a result of 0, except for
// hive kind 3 when the machine key cannot be opened: there the default counts as delivered and the
// result is 1. A null or empty buffer gives 0 and is left untouched.
int Read(const RuntimeStringRow& row, const std::string& subKey, char* buffer, std::size_t size, Platform::REGSAM view)
{
    if (!buffer || size == 0) {
        return 0;
    }
    const HKEY hive = row.hiveKind == 1 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    if (ReadValue(hive, subKey, row.valueName, buffer, size, view)) {
        return 1;
    }
    // Reached only after the user hive had no readable value, so a user's setting takes precedence
    // over the machine's.
    if (row.hiveKind == 3) {
        HKEY key = nullptr;
        if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, subKey, 0, Platform::KEY_READ | view, &key) != ERROR_SUCCESS) {
            CopyDefault(row, buffer, size);
            return 1;
        }
        Platform::RegCloseKey(key);
        if (ReadValue(HKEY_LOCAL_MACHINE, subKey, row.valueName, buffer, size, view)) {
            return 1;
        }
    }
    CopyDefault(row, buffer, size);
    return 0;
}

LSTATUS Write(HKEY hive, const std::string& subKey, const char* name, DWORD type, const BYTE* data, DWORD size,
              Platform::REGSAM view)
{
    HKEY key = nullptr;
    // Tries an existing key first and creates one after any failed open; if that fails too, the
    // caller gets the status of the creation, not of the open.
    LSTATUS status = Platform::RegOpenKeyEx(hive, subKey, 0, Platform::KEY_SET_VALUE | view, &key);
    if (status != ERROR_SUCCESS) {
        status = Platform::RegCreateKeyEx(hive, subKey, 0, Platform::KEY_SET_VALUE | view, &key, nullptr);
        if (status != ERROR_SUCCESS) {
            return status;
        }
    }
    status = Platform::RegSetValueEx(key, name, type, data, size);
    Platform::RegCloseKey(key);
    return status;
}

} // namespace

int GetRuntimeString(DWORD key, char* buffer, std::size_t size)
{
    const auto* row = FindRow(key);
    return row ? Read(*row, SubKey(row->pathKind), buffer, size, 0) : 0;
}

int GetRuntimeString64(char* buffer)
{
    // Key 3258 is a row of the constant table, so the lookup cannot return null here.
    const auto* row = FindRow(3258);
    const std::string subKey = row->pathKind == 7 ? std::string("Software\\Lumira\\Glintel") : SubKey(row->pathKind);
    return Read(*row, subKey, buffer, 500, Platform::KEY_WOW64_64KEY);
}

LSTATUS SetRuntimeString(DWORD key, const char* text)
{
    if (!text) {
        SdkDebugLog("[SetRuntimeString] Invalid string passed\n");
        return 0;
    }
    const auto* row = FindRow(key);
    if (!row) {
        return 0;
    }
    // Hive kind 3 writes to the user hive, the one Read looks in first.
    const HKEY hive = row->hiveKind == 1 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::u16string wide = Platform::Utf8ToUtf16(text);
    // The size is in bytes and counts the terminator: "abc" is stored as (3 + 1) * 2 = 8 bytes.
    return Write(hive, SubKey(row->pathKind), row->valueName, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                 static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t)), 0);
}

LSTATUS SetRuntimeDword(const char* subKey, DWORD value)
{
    const auto* row = FindRow(3257);
    // Path kind 7 is where the caller's sub-key is used in place of the one SubKey would form; a
    // null sub-key becomes an empty path.
    const std::string path = row->pathKind == 7 ? std::string(subKey ? subKey : "") : SubKey(row->pathKind);
    const HKEY hive = row->hiveKind == 1 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    return Write(hive, path, row->valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value,
                 Platform::KEY_WOW64_64KEY);
}
