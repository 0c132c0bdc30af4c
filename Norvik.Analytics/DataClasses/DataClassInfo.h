// The two descriptors a data class declares: one for the class, one for each
// property it reports to the analytics service.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace Norvik::Analytics {

struct DataClassInfo {
    std::optional<std::string> Name{};
    std::optional<std::string> Id{};
    std::optional<std::string> Version{};
};

struct DataClassFieldInfo {
    std::string Id;
    std::optional<std::string> Name{}; // the property's own name when absent or empty
    std::optional<std::string> Type{}; // derived from the value type when absent or empty
    std::int32_t Order = std::numeric_limits<std::int32_t>::max();
    bool Nullable = false;
};

} // namespace Norvik::Analytics
