// The storage part of the product base: registry values under the product's
// root and the data folders.
#include "Vistrel/core/product/ProductBase.h"

#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"

#include <algorithm>
#include <array>

namespace Lumira {

namespace {

HKEY HiveOf(std::int32_t hive) { return hive == IStorage::MachineHive ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// Reads open the machine's key read-only; the user's key is made when missing.
std::optional<Platform::RegistryKey> OpenForReading(std::int32_t hive, std::string_view path)
{
    if (hive == IStorage::MachineHive) {
        return Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, path);
    }
    // A read in the user's hive can therefore leave a new, empty key behind.
    return Platform::RegistryKey::Create(HKEY_CURRENT_USER, path);
}

// Creation failures are left for the caller's own use of the folder to meet.
void EnsureFolder(const std::string& windowsPath)
{
    // A path that has no mapping is passed over without creating anything.
    if (auto mapped = Platform::MapWindowsPath(windowsPath)) {
        // A folder that cannot be made fails the writes into it, which report it.
        static_cast<void>(Platform::CreateDirectoryChain(*mapped));
    }
}

// Stops at three characters so that a drive root keeps its backslash: "C:\Apps\\" becomes
// "C:\Apps", while "C:\" stays as it is.
std::string WithoutTrailingBackslash(std::string path)
{
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) {
        path.pop_back();
    }
    return path;
}

} // namespace

// GetRegistryRoot is virtual, so a derived product that overrides it moves the values of all
// methods that build their path here. The methods taking a full key path do not pass through it.
std::string ProductBase::RootKeyPath(std::string_view subKey)
{
    std::string path = GetRegistryRoot();
    if (!subKey.empty()) {
        path += '\\';
        path += subKey;
    }
    return path;
}

std::string ProductBase::GetRegistryRoot() { return std::string(BaseRegistryRoot); }

// The hive selector is not used: values below the root are written to the current user's hive.
// Empty data is refused before the key is created.
bool ProductBase::SetBinary(std::int32_t, std::string_view name, std::span<const BYTE> data, std::string_view subKey)
{
    if (data.empty()) {
        return false;
    }
    auto key = Platform::RegistryKey::Create(HKEY_CURRENT_USER, RootKeyPath(subKey));
    return key && key->SetBinary(name, data);
}

bool ProductBase::SetDword(std::int32_t, std::string_view name, DWORD value, std::string_view subKey)
{
    auto key = Platform::RegistryKey::Create(HKEY_CURRENT_USER, RootKeyPath(subKey));
    return key && key->SetDword(name, value);
}

bool ProductBase::SetString(std::int32_t, std::string_view name, std::string_view text, std::string_view subKey)
{
    auto key = Platform::RegistryKey::Create(HKEY_CURRENT_USER, RootKeyPath(subKey));
    return key && key->SetString(name, text);
}

// Asks for the stored size first, then reads. With 8 bytes stored, an empty buffer gives size 8
// and true, a 4-byte buffer is zeroed and gives false with size untouched, and a 16-byte buffer
// gives size 8 and true.
bool ProductBase::GetBinary(std::int32_t hive, std::string_view name, std::span<BYTE> buffer, DWORD& size,
                            std::string_view subKey)
{
    auto key = OpenForReading(hive, RootKeyPath(subKey));
    if (!key) {
        return false;
    }
    DWORD stored = 0;
    // With no data pointer the query reports the stored size alone.
    if (Platform::RegQueryValueEx(key->Handle(), name, nullptr, nullptr, &stored) != ERROR_SUCCESS) {
        return false;
    }
    if (buffer.empty()) {
        size = stored;
        return stored != 0;
    }
    if (stored > buffer.size()) {
        std::fill(buffer.begin(), buffer.end(), BYTE{0});
        return false;
    }
    // Passes the whole buffer's size, not the size found above, so a value that grew between the
    // two queries is still read if it fits. If it no longer fits, the query fails and the buffer
    // is cleared, leaving no partial bytes for the caller.
    DWORD read = static_cast<DWORD>(buffer.size());
    if (Platform::RegQueryValueEx(key->Handle(), name, nullptr, buffer.data(), &read) != ERROR_SUCCESS) {
        std::fill(buffer.begin(), buffer.end(), BYTE{0});
        return false;
    }
    size = read;
    return true;
}

DWORD ProductBase::GetDword(std::int32_t hive, std::string_view name, DWORD defaultValue, std::string_view subKey)
{
    auto key = OpenForReading(hive, RootKeyPath(subKey));
    if (!key) {
        return defaultValue;
    }
    // The default covers a key that cannot be opened and a value that cannot be read alike, so the
    // caller cannot tell these from a stored value equal to the default.
    return key->GetDword(name).value_or(defaultValue);
}

bool ProductBase::GetString(std::int32_t hive, std::string_view name, std::string& text, std::string_view subKey)
{
    auto key = OpenForReading(hive, RootKeyPath(subKey));
    if (!key) {
        return false;
    }
    auto value = key->GetString(name);
    if (!value) {
        return false;
    }
    // The caller's text is replaced only on success; each failure above leaves it as it was.
    text = std::move(*value);
    return true;
}

// Unlike the setters below the root, this one honours the hive, and it creates the key path when
// it is missing.
bool ProductBase::SetDwordAt(std::int32_t hive, std::string_view keyPath, std::string_view name, DWORD value)
{
    auto key = Platform::RegistryKey::Create(HiveOf(hive), keyPath);
    return key && key->SetDword(name, value);
}

bool ProductBase::SetStringAt(std::int32_t hive, std::string_view keyPath, std::string_view name,
                              std::string_view text)
{
    auto key = Platform::RegistryKey::Create(HiveOf(hive), keyPath);
    return key && key->SetString(name, text);
}

bool ProductBase::GetDwordAt(std::int32_t hive, std::string_view keyPath, std::string_view name, DWORD& value)
{
    // Opens without creating, in both hives, so a lookup at a full path leaves no key behind. On
    // failure the caller's value is unchanged.
    auto key = Platform::RegistryKey::Open(HiveOf(hive), keyPath);
    if (!key) {
        return false;
    }
    auto read = key->GetDword(name);
    if (!read) {
        return false;
    }
    value = *read;
    return true;
}

// Reads into a fixed buffer and decodes the UTF-16 units by hand, so the type, the length and a
// missing terminator are each checked here.
bool ProductBase::GetStringAt(std::int32_t hive, std::string_view keyPath, std::string_view name, std::string& text)
{
    auto key = Platform::RegistryKey::Open(HiveOf(hive), keyPath);
    if (!key) {
        return false;
    }
    // The fixed buffer of 300 UTF-16 units, its terminator included.
    std::array<BYTE, (StringAtLimit + 1) * 2> buffer{};
    DWORD type = 0;
    // The size is in bytes: (299 + 1) * 2 = 600. A longer stored value makes the query fail, which
    // answers false.
    DWORD size = static_cast<DWORD>(buffer.size());
    if (Platform::RegQueryValueEx(key->Handle(), name, &type, buffer.data(), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return false;
    }
    std::u16string units;
    // Each unit is two bytes, low byte first: 41 00 42 00 gives "AB". The condition i + 1 < size
    // skips an odd last byte, so 5 bytes yield two units. The size also bounds the loop because
    // registry texts may be stored without a terminator.
    for (DWORD i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
        if (unit == u'\0') {
            break;
        }
        units.push_back(unit);
    }
    // Catches a text that fills all 600 bytes without a terminator, which makes 300 units; 299
    // units and a terminator pass.
    if (units.size() > StringAtLimit) {
        return false;
    }
    text = Platform::Utf16ToUtf8(units);
    return true;
}

bool ProductBase::GetSharedFolder(std::string& path)
{
    path = Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData) + std::string(SharedSubFolder);
    // The answer is true even when the folder could not be made; the path is valid as text either
    // way.
    EnsureFolder(path);
    return true;
}

// The program folder and the desktop are only looked up, while the application's own data folders
// are also created when missing.
bool ProductBase::GetDataFolder(std::int32_t kind, std::string& path)
{
    switch (kind) {
    case ProgramFolder:
        path = WithoutTrailingBackslash(Platform::KnownFolderPath(Platform::KnownFolder::ProgramFolder));
        return true;
    case UserDataFolder:
        path = Platform::KnownFolderPath(Platform::KnownFolder::RoamingAppData) + std::string(DataSubFolder);
        EnsureFolder(path);
        return true;
    case SharedDataFolder:
        return GetSharedFolder(path);
    case DesktopFolder:
        path = Platform::KnownFolderPath(Platform::KnownFolder::Desktop);
        return true;
    case CommonDataFolder:
    // A kind with no case of its own, such as 3, gets the common data folder.
    default:
        path = Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData) + std::string(DataSubFolder);
        EnsureFolder(path);
        return true;
    }
}

} // namespace Lumira
