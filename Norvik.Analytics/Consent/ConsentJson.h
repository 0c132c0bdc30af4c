// Writing and reading of the consent records' flat JSON objects.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Analytics::Consent {

// Compact object; members in the order added; "/" written as "\/".
class ConsentJsonWriter {
public:
    void Add(std::string_view name, std::optional<std::string_view> text);
    std::string Text() const;

private:
    std::string body_;
};

// A member's value read strictly: none when absent; `ok` false when present
// with another type (a null counts as absent only where `nullIsAbsent`).
struct MemberReader {
    const nlohmann::json& object;
    bool ok = true;

    std::optional<std::string> Text(const char* name, bool nullIsAbsent = true);
    std::optional<bool> Boolean(const char* name);
    const nlohmann::json* Object(const char* name);
};

} // namespace Norvik::Analytics::Consent
