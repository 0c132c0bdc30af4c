/*
 * Wraps one registry handle and turns the status codes of the raw calls into optionals and bools,
 * passing a failing status on as the thread's last error. Typed getters go through Read and a type
 * check before they decode the bytes; typed setters encode first and then share Write. The object
 * owns its handle: moving hands it over and leaves the source empty, and destruction closes it.
 * Opening or creating a subkey yields a separate object with a handle of its own.
 */
#include "Platform/registry/RegistryKey.h"

#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/registry/RegistryData.h"

#include <algorithm>
#include <utility>

namespace Platform {

using namespace RegistryDetail;

namespace {

// The constant false lets callers write `status == ERROR_SUCCESS || Fail(status)` and record the
// error and return the result in one expression.
bool Fail(LSTATUS status)
{
    SetLastError(static_cast<DWORD>(status));
    return false;
}

} // namespace

RegistryKey::~RegistryKey()
{
    if (key_) {
        RegCloseKey(key_);
    }
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept
{
    // Without this test a self-move would close the handle and then keep the closed value in key_.
    if (this != &other) {
        if (key_) {
            RegCloseKey(key_);
        }
        key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
}

std::optional<RegistryKey> RegistryKey::Open(HKEY parent, std::string_view subKey)
{
    HKEY key = nullptr;
    if (const LSTATUS status = RegOpenKeyEx(parent, subKey, &key); status != ERROR_SUCCESS) {
        Fail(status);
        return std::nullopt;
    }
    return RegistryKey(key);
}

std::optional<RegistryKey> RegistryKey::Create(HKEY parent, std::string_view subKey)
{
    HKEY key = nullptr;
    if (const LSTATUS status = RegCreateKeyEx(parent, subKey, &key); status != ERROR_SUCCESS) {
        Fail(status);
        return std::nullopt;
    }
    return RegistryKey(key);
}

std::optional<RegistryKey> RegistryKey::OpenSubKey(std::string_view subKey) const { return Open(key_, subKey); }

std::optional<RegistryKey> RegistryKey::CreateSubKey(std::string_view subKey) const { return Create(key_, subKey); }

// Asks for the size, then reads into a buffer of that size. `type` is filled again by the second
// query, so on success it belongs to the bytes returned and not to an earlier state of the value.
std::optional<std::vector<BYTE>> RegistryKey::Read(std::string_view name, DWORD* type) const
{
    // The value may change between the size query and the read: ask again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        LSTATUS status = RegQueryValueEx(key_, name, type, nullptr, &size);
        if (status != ERROR_SUCCESS) {
            Fail(status);
            return std::nullopt;
        }
        std::vector<BYTE> data(size);
        status = RegQueryValueEx(key_, name, type, data.data(), &size);
        if (status == ERROR_SUCCESS) {
            // The value may have shrunk since the size query: 20 bytes announced and 12 read must
            // give 12, not 12 and a tail of zeros.
            data.resize(size);
            return data;
        }
        // Only a value that outgrew the buffer is worth another round; any other status would not
        // be cured by a larger buffer.
        if (status != static_cast<LSTATUS>(ERROR_MORE_DATA)) {
            Fail(status);
            return std::nullopt;
        }
    }
    // Four rounds lost to a value that kept growing: give up, so that a busy writer cannot hold
    // the caller here for good.
    Fail(static_cast<LSTATUS>(ERROR_MORE_DATA));
    return std::nullopt;
}

bool RegistryKey::Write(std::string_view name, DWORD type, std::span<const BYTE> data) const
{
    const LSTATUS status = RegSetValueEx(key_, name, type, data.data(), static_cast<DWORD>(data.size()));
    return status == ERROR_SUCCESS || Fail(status);
}

std::optional<DWORD> RegistryKey::GetType(std::string_view name) const
{
    DWORD type = 0;
    if (const LSTATUS status = RegQueryValueEx(key_, name, &type, nullptr, nullptr); status != ERROR_SUCCESS) {
        Fail(status);
        return std::nullopt;
    }
    return type;
}

std::optional<std::vector<BYTE>> RegistryKey::ReadOfType(std::string_view name,
                                                         std::initializer_list<DWORD> types) const
{
    DWORD type = 0;
    // Read has already set the last error when it fails, so the callers up the chain return
    // nullopt without setting it again.
    auto data = Read(name, &type);
    if (!data) {
        return std::nullopt;
    }
    if (std::find(types.begin(), types.end(), type) == types.end()) {
        Fail(static_cast<LSTATUS>(ERROR_INVALID_DATA));
        return std::nullopt;
    }
    return data;
}

std::optional<QWORD> RegistryKey::ReadNumber(std::string_view name, DWORD type, std::size_t width) const
{
    const auto data = ReadOfType(name, {type});
    if (!data) {
        return std::nullopt;
    }
    // The type alone does not fix the length: a REG_DWORD stored with 3 bytes fails here as
    // invalid data and is not padded.
    const auto value = LittleEndianValue(*data, width);
    if (!value) {
        Fail(static_cast<LSTATUS>(ERROR_INVALID_DATA));
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> RegistryKey::GetString(std::string_view name) const
{
    const auto data = ReadOfType(name, {REG_SZ, REG_EXPAND_SZ});
    if (!data) {
        return std::nullopt;
    }
    std::u16string units = Utf16LeUnits(*data);
    // When there is no NUL, find gives npos and substr keeps the whole text, so data stored
    // without a terminator still reads in full.
    units = units.substr(0, units.find(u'\0'));
    return Utf16ToUtf8(units);
}

std::optional<DWORD> RegistryKey::GetDword(std::string_view name) const
{
    const auto value = ReadNumber(name, REG_DWORD, 4);
    if (!value) {
        return std::nullopt;
    }
    // ReadNumber accepted exactly 4 bytes, so the value fits and the cast loses nothing.
    return static_cast<DWORD>(*value);
}

std::optional<QWORD> RegistryKey::GetQword(std::string_view name) const { return ReadNumber(name, REG_QWORD, 8); }

std::optional<std::vector<BYTE>> RegistryKey::GetBinary(std::string_view name) const
{
    return ReadOfType(name, {REG_BINARY});
}

std::optional<std::vector<std::string>> RegistryKey::GetMultiString(std::string_view name) const
{
    const auto data = ReadOfType(name, {REG_MULTI_SZ});
    if (!data) {
        return std::nullopt;
    }
    return MultiStringsOf(*data);
}

bool RegistryKey::SetString(std::string_view name, std::string_view value) const
{
    return Write(name, REG_SZ, StringData(value));
}

bool RegistryKey::SetExpandString(std::string_view name, std::string_view value) const
{
    return Write(name, REG_EXPAND_SZ, StringData(value));
}

bool RegistryKey::SetDword(std::string_view name, DWORD value) const
{
    return Write(name, REG_DWORD, LittleEndianData(value, 4));
}

bool RegistryKey::SetQword(std::string_view name, QWORD value) const
{
    return Write(name, REG_QWORD, LittleEndianData(value, 8));
}

bool RegistryKey::SetBinary(std::string_view name, std::span<const BYTE> value) const
{
    return Write(name, REG_BINARY, value);
}

bool RegistryKey::SetMultiString(std::string_view name, std::span<const std::string> value) const
{
    for (const auto& s : value) {
        // A NUL inside a string would split it in two when read back: "a", NUL, "b" would return
        // as "a" and "b". The check runs over the whole list before anything is written, so a
        // refused list leaves the old value alone.
        if (s.empty() || s.find('\0') != std::string::npos) {
            return Fail(static_cast<LSTATUS>(ERROR_INVALID_PARAMETER));
        }
    }
    return Write(name, REG_MULTI_SZ, MultiStringData(value));
}

bool RegistryKey::DeleteValue(std::string_view name) const
{
    const LSTATUS status = RegDeleteValue(key_, name);
    return status == ERROR_SUCCESS || Fail(status);
}

bool RegistryKey::DeleteSubKey(std::string_view subKey) const
{
    const LSTATUS status = RegDeleteKey(key_, subKey);
    return status == ERROR_SUCCESS || Fail(status);
}

std::vector<std::string> RegistryKey::SubKeyNames() const
{
    std::vector<std::string> names;
    std::string name;
    // Any status but success ends the walk, be it the end of the list or a failure, and the names
    // gathered so far are returned. Fail is not called, so an empty result does not say which it
    // was.
    for (DWORD i = 0; RegEnumKeyEx(key_, i, &name) == ERROR_SUCCESS; ++i) {
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> RegistryKey::ValueNames() const
{
    std::vector<std::string> names;
    std::string name;
    for (DWORD i = 0; RegEnumValue(key_, i, &name, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i) {
        names.push_back(name);
    }
    return names;
}

} // namespace Platform
