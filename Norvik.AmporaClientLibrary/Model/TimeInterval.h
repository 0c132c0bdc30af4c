// One day's window as the interval test takes it.
#pragma once

#include <optional>
#include <string>

namespace Norvik::AmporaClientLibrary::Model {

struct TimeInterval {
    std::optional<std::string> PowerSet;
    std::optional<std::string> Day;
    std::optional<std::string> Start;
    std::optional<std::string> Stop;
};

} // namespace Norvik::AmporaClientLibrary::Model
