/*
 * Turns object names into names the file system and shared memory accept. EncodeObjectName does
 * the escaping; lock paths get their scope from the state root's folder, while shared memory names
 * carry a hash of the root instead.
 */
#include "Platform/shm/ObjectNames.h"

#include "Platform/core/StateRoot.h"

#include <cstdio>
#include <system_error>

namespace Platform {

namespace {

std::string Hex64(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string RootIdentity()
{
    std::error_code ec;
    const auto root = StateRoot();
    // Different spellings of one root should hash alike; if resolving fails, the path is used as
    // given.
    auto canonical = std::filesystem::weakly_canonical(root, ec);
    return (ec ? root : canonical).string();
}

} // namespace

// FNV-1a, which gives every process the same value for the same text.
std::uint64_t HashText(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string EncodeObjectName(std::string_view name)
{
    static const char digits[] = "0123456789ABCDEF";
    // A bare "Local\" keeps its text and becomes "Local%5C".
    if (name.starts_with("Local\\") && name.size() > 6) {
        name.remove_prefix(6);
    }
    std::string encoded;
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (plain) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(digits[c >> 4]);
            encoded.push_back(digits[c & 0x0F]);
        }
    }
    // Both would name a directory: ".." becomes "%2E.".
    if (encoded == "." || encoded == "..") {
        encoded = "%2E" + encoded.substr(1);
    }
    // Seventy spaces encode to 210 characters, so they become "h" and 16 hex digits.
    if (encoded.size() > 200) {
        encoded = "h" + Hex64(HashText(name));
    }
    return encoded;
}

std::string SharedMemoryObjectName(std::string_view name)
{
    return "/norvik-" + Hex64(HashText(RootIdentity())) + "-" + EncodeObjectName(name);
}

std::filesystem::path NamedLockPath(std::string_view name) { return StateRoot() / "locks" / EncodeObjectName(name); }

} // namespace Platform
