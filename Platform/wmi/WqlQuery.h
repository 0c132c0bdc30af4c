// The one query form the system sends: SELECT <properties | *> FROM <class>.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct WqlSelect {
    std::vector<std::string> properties; // empty: every property ("*")
    std::string className;

    friend bool operator==(const WqlSelect&, const WqlSelect&) = default;
};

// Keywords in any case, names of letters, digits and '_' (not starting with a
// digit), properties separated by commas. Anything else (WHERE, ASSOCIATORS OF,
// a second class, stray characters) is refused with nullopt.
std::optional<WqlSelect> ParseWqlSelect(std::string_view query);

} // namespace Platform
