/*
 * Builds the version text by opening one registry key, reading four values from it in turn and
 * closing it. The reads are chained, so the first missing value skips the rest and the answer
 * stays "Unknown".
 */
#include "Telmora/OperatingSystemVersion.h"

#include "Platform/core/Text.h"
#include "Platform/registry/Registry.h"

#include <cstdio>
#include <optional>

namespace Telmora {

namespace {

constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
// The build is read into a 32-byte buffer: at most 15 characters and the terminator.
constexpr DWORD kBuildBufferBytes = 32;

std::optional<DWORD> ReadNumber(HKEY key, const char* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (Platform::RegQueryValueEx(key, name, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        size != sizeof value)
        return std::nullopt;
    return value;
}

std::optional<std::string> ReadBuild(HKEY key)
{
    char16_t buffer[kBuildBufferBytes / sizeof(char16_t)] = {};
    DWORD size = kBuildBufferBytes;
    DWORD type = REG_NONE;
    if (Platform::RegQueryValueEx(key, "CurrentBuild", &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    // `size` is in bytes: "19045" with its terminator is 12 bytes, so 6 units, and 5 once the
    // terminator is dropped.
    std::u16string text(buffer, size / sizeof(char16_t));
    if (!text.empty() && text.back() == u'\0')
        text.pop_back();
    // 16 units remain only when the data filled all 32 bytes without a terminator; 15 still pass.
    if (text.size() >= std::size(buffer))
        return std::nullopt; // no room left for the terminator
    if (const auto nul = text.find(u'\0'); nul != std::u16string::npos)
        text.resize(nul);
    return Platform::Utf16ToUtf8(text);
}

} // namespace

std::string OperatingSystemVersion()
{
    HKEY key = nullptr;
    if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, kCurrentVersionKey, &key) != ERROR_SUCCESS)
        return "Unknown";
    std::string version = "Unknown";
    const auto major = ReadNumber(key, "CurrentMajorVersionNumber");
    const auto minor = major ? ReadNumber(key, "CurrentMinorVersionNumber") : std::nullopt;
    const auto build = minor ? ReadBuild(key) : std::nullopt;
    const auto revision = build ? ReadNumber(key, "UBR") : std::nullopt;
    // A revision implies the three earlier values, which makes the dereferences below valid.
    if (revision) {
        char text[260];
        std::snprintf(text, sizeof text, "%u.%u.%s.%u", static_cast<unsigned>(*major), static_cast<unsigned>(*minor),
                      build->c_str(), static_cast<unsigned>(*revision));
        version = text;
    }
    // Reached from both outcomes above; an early return after the opening would leave the key
    // open.
    Platform::RegCloseKey(key);
    return version;
}

} // namespace Telmora
