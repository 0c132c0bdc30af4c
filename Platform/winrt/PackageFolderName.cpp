/*
 * Accepts a name unchanged or refuses it whole, so two different names never yield the same
 * result.
 */
#include "Platform/winrt/PackageFolderName.h"

namespace Platform {

std::optional<std::string> PlainStateName(std::string_view name)
{
    constexpr std::size_t kMaxLength = 200;
    // The explicit length 3 keeps the NUL in the searched set.
    if (name.empty() || name.size() > kMaxLength || name.front() == '.' ||
        name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(name);
}

} // namespace Platform
