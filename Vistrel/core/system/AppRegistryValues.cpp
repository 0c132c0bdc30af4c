/*
 * Reads the application's settings from the registry and turns language identifiers into language
 * codes. The readers open the key anew on each call, so a changed value is seen the next time.
 * Text goes through a size check before it is fetched, and a stored language override also has to
 * pass a character check. One lazily created record per process holds the texts that are returned
 * by reference.
 */
#include "Vistrel/core/system/AppRegistryValues.h"

#include "Platform/core/ProcessReset.h"
#include "Vistrel/core/system/LanguageTables.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/UserLanguage.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

namespace Lumira {

namespace {

// Limits in bytes of UTF-16, terminator included: 40 bytes are 20 units, which is the 19
// characters IsLanguageCode accepts plus the terminator.
constexpr std::size_t LangIdOverrideBytes = 40;
constexpr std::size_t BuildInfoBytes = 200;
constexpr std::size_t VersionBytes = 100;
constexpr std::size_t ProductLanguageBytes = 100;

// Serialises creating and deleting the record; the atomic pointer lets Get return an existing one
// without the lock.
std::mutex g_infoMutex;
std::atomic<AppInfo*> g_info{nullptr};

std::uint32_t ReadUserDword(std::string_view name, std::uint32_t defaultValue)
{
    auto key = Platform::RegistryKey::Open(HKEY_CURRENT_USER, AppKeyPath);
    if (!key) {
        return defaultValue;
    }
    return key->GetDword(name).value_or(defaultValue);
}

// A text value that fits `bytes` (stored UTF-16, terminator included).
std::optional<std::string> ReadBoundedText(HKEY hive, std::string_view name, std::size_t bytes)
{
    auto key = Platform::RegistryKey::Open(hive, AppKeyPath);
    if (!key) {
        return std::nullopt;
    }
    DWORD size = 0;
    // With no data buffer the query reports just the stored size, so an oversized value is turned
    // down before its text is read.
    if (Platform::RegQueryValueEx(key->Handle(), name, nullptr, nullptr, &size) != ERROR_SUCCESS || size > bytes) {
        return std::nullopt;
    }
    return key->GetString(name);
}

// The low ten bits of a language identifier are the primary language. For 0x0400 they are 0, so
// with primaryTenBits the system's language is used; without it the whole value is tested and
// 0x0400 is kept. Either way the complete identifier is returned, not the primary part.
WORD UserLanguage(bool primaryTenBits)
{
    WORD id = Platform::GetUserDefaultLangID();
    const WORD primary = primaryTenBits ? static_cast<WORD>(id & 0x3FF) : id;
    if (primary == 0) {
        id = Platform::GetSystemDefaultLangID();
    }
    return id;
}

// The code names a library to load, so digits, dots and path separators are refused along with
// empty text.
bool IsLanguageCode(std::string_view code)
{
    if (code.empty() || code.size() > 19) {
        return false;
    }
    for (char c : code) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> StoredOverride()
{
    auto text = ReadBoundedText(HKEY_CURRENT_USER, "LangIdOverride", LangIdOverrideBytes);
    if (text && IsLanguageCode(*text)) {
        return text;
    }
    return std::nullopt;
}

} // namespace

AppInfo* AppInfo::Get()
{
    AppInfo* info = g_info.load();
    if (info != nullptr) {
        return info;
    }
    // The static initialiser registers the release once per process, even when several threads
    // arrive together or the record is later made again.
    static const bool registered = (Platform::RegisterProcessReset(&AppInfo::ReleaseForShutdown), true);
    (void)registered;
    std::lock_guard lock(g_infoMutex);
    // Checked again under the lock, since another thread may have created the record after the
    // first load.
    if (g_info.load() == nullptr) {
        // The key is made ahead of the first write; a write that fails then reports it.
        static_cast<void>(Platform::RegistryKey::Create(HKEY_CURRENT_USER, AppKeyPath));
        g_info.store(new AppInfo());
    }
    return g_info.load();
}

// Clears the pointer as it deletes, so a later Get builds a fresh record. Pointers and references
// obtained earlier are invalid after this.
void AppInfo::ReleaseForShutdown()
{
    std::lock_guard lock(g_infoMutex);
    delete g_info.exchange(nullptr);
}

std::uint32_t GetMessagingEnabled() { return ReadUserDword("Messaging", 1); }
std::uint32_t GetRunAtStartup() { return ReadUserDword("RunAtStartup", 1); }
// Looked up under this exact spelling; another one would miss values already stored.
std::uint32_t GetDisableColorSpaceByHDR() { return ReadUserDword("DisableCurrrentColorSpaceByHDR", 0); }

std::vector<std::string> GetNoSnapWindowTitles()
{
    auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, AppKeyPath);
    if (!key) {
        return {};
    }
    return key->GetMultiString("NoSnapWindowTitles").value_or(std::vector<std::string>{});
}

// A failed read leaves the text already in the record, so an earlier result survives. The returned
// reference points into the record and changes with the next successful read.
const std::string& GetBuildInfo(AppInfo& info)
{
    if (auto text = ReadBoundedText(HKEY_LOCAL_MACHINE, "BUILD_INFO", BuildInfoBytes)) {
        info.buildInfo = *text;
    }
    return info.buildInfo;
}

const std::string& GetVersionString(AppInfo& info)
{
    if (auto text = ReadBoundedText(HKEY_LOCAL_MACHINE, "Version", VersionBytes)) {
        info.version = *text;
    }
    return info.version;
}

std::string GetLangIdOverride()
{
    // A stored code wins; one that is missing, too long or malformed falls through to the user's
    // language.
    if (auto stored = StoredOverride()) {
        return *stored;
    }
    return std::string(OverrideLanguageCode(UserLanguage(true)));
}

bool HasLangIdOverride() { return StoredOverride().has_value(); }

std::string GetDefaultLanguageCode() { return std::string(ProductLanguageCode(UserLanguage(true))); }

std::string GetProductLanguageCode()
{
    // Stays 0 when the key or value cannot be read, and ProductLanguageCode is then asked for
    // identifier 0.
    WORD id = 0;
    auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, AppKeyPath);
    if (key) {
        std::array<BYTE, ProductLanguageBytes> data{};
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (Platform::RegQueryValueExA(key->Handle(), "ProductLanguageID", &type, data.data(), &size) == ERROR_SUCCESS) {
            // Read with its length: a text stored without its terminator ends there.
            const std::string text(reinterpret_cast<const char*>(data.data()), strnlen(reinterpret_cast<const char*>(data.data()), std::min<std::size_t>(size, data.size())));
            unsigned long value = 0;
            // Takes the leading digits only: "1033x" gives 1033 and "x1033" gives 0.
            for (char c : text) {
                if (c < '0' || c > '9') {
                    break;
                }
                value = value * 10 + static_cast<unsigned long>(c - '0');
                // Stops before the number outgrows a 16-bit identifier: "70000" reaches 70000 at
                // its last digit and becomes 0 instead of being cut to 4464.
                if (value > 0xFFFF) {
                    value = 0;
                    break;
                }
            }
            id = static_cast<WORD>(value);
        }
    }
    return std::string(ProductLanguageCode(id));
}

// Tests the whole identifier for zero, unlike the other language readers, which test its primary
// part.
std::string GetUILanguageCode() { return std::string(UiLanguageCode(UserLanguage(false))); }

} // namespace Lumira
