/*
 * Keeps refused setting names with their codes in one list and searches it without regard to case;
 * Refuse goes through Allow, so a name has at most one entry.
 */
#include "Simulators/service/SettingRefusals.h"

#include "Platform/core/Text.h"

#include <algorithm>
#include <stdexcept>

namespace Simulators::Service {

void SettingRefusals::Refuse(std::string name, std::int32_t code)
{
    if (code == 0)
        throw std::invalid_argument("a setting is refused with a non-zero code");
    // An older entry goes first: CodeFor returns the first match and would otherwise keep
    // answering the old code.
    Allow(name);
    refused_.emplace_back(std::move(name), code);
}

void SettingRefusals::Allow(std::string_view name)
{
    std::erase_if(refused_, [&](const auto& refused) { return Platform::EqualsIgnoreCase(refused.first, name); });
}

std::optional<std::int32_t> SettingRefusals::CodeFor(std::string_view name) const
{
    const auto found = std::find_if(refused_.begin(), refused_.end(),
                                    [&](const auto& refused) { return Platform::EqualsIgnoreCase(refused.first, name); });
    if (found == refused_.end())
        return std::nullopt;
    return found->second;
}

} // namespace Simulators::Service
