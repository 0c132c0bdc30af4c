/*
 * Keeps one generated identifier in the machine's registry hive and creates it on demand.
 * EnsureClientId relies on ReadClientId, for which missing, empty and overlong values all look the
 * same, so any of them leads to a new identifier.
 */
#include "Vistrel/core/system/ClientId.h"

#include "Platform/core/Guid.h"
#include "Platform/core/Text.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"

#include <array>
#include <cstdio>

namespace Lumira {

namespace {

// What a 300-character buffer holds with its terminator.
constexpr std::size_t ClientIdLimit = 299;

std::string Hex(unsigned value)
{
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%x", value);
    return text.data();
}

} // namespace

const std::string& ClientIdKeyPath()
{
    static const std::string path = std::string("Software\\Lumira\\") + "Norvik Vistrel" + "\\GoogleAnalytics";
    return path;
}

// Parts keep no padding: Data1 0x1F, Data2 0x0A and Data3 3 give "1f-a-3-".
std::string FormatClientId(const GUID& guid)
{
    std::string text = Hex(guid.Data1) + "-" + Hex(guid.Data2) + "-" + Hex(guid.Data3) + "-";
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == 2) {
            text += '-';
        }
        text += Hex(guid.Data4[i]);
    }
    return text;
}

std::string ReadClientId()
{
    auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, ClientIdKeyPath());
    if (!key) {
        return {};
    }
    std::string id = key->GetString(ClientIdValue).value_or(std::string());
    // The length counts UTF-16 units, not UTF-8 bytes; 299 units pass and 300 count as no
    // identifier.
    return Platform::Utf8ToUtf16(id).size() > ClientIdLimit ? std::string() : id;
}

void EnsureClientId()
{
    if (!ReadClientId().empty()) {
        return;
    }
    // When the key cannot be created nothing is stored, and the caller is not told.
    if (auto key = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, ClientIdKeyPath())) {
        // An id that cannot be stored is made again at the next start.
        static_cast<void>(key->SetString(ClientIdValue, FormatClientId(Platform::NewGuid())));
    }
}

} // namespace Lumira
