// One hive in memory, and the JSON form it is stored in. Values keep their
// type and their exact bytes; keys and values keep the order they were made in.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/registry/RegistryValue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::RegistryDetail {

// Windows' own limits: names in UTF-16 units, nesting in levels.
inline constexpr std::size_t kMaxKeyNameUnits = 255;
inline constexpr std::size_t kMaxValueNameUnits = 16383;
inline constexpr std::size_t kMaxKeyDepth = 512;

struct KeyNode {
    std::string name;
    std::vector<RegistryValue> values;
    std::vector<KeyNode> subKeys;

    // Names compare without regard to case, as the registry does.
    KeyNode* FindSubKey(std::string_view subKey);
    const KeyNode* FindSubKey(std::string_view subKey) const;
    RegistryValue* FindValue(std::string_view value);
    const RegistryValue* FindValue(std::string_view value) const;
};

bool IsValidKeyName(std::string_view name);
bool IsValidValueName(std::string_view name);

// The levels of a backslash-separated key path (empty levels skipped);
// nullopt when a level is not a valid key name or the path is too deep.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path);

// nullopt when the text is not a hive this code wrote (or could have written).
std::optional<KeyNode> ParseHive(std::string_view json);
std::string SerializeHive(const KeyNode& root);

} // namespace Platform::RegistryDetail
