// One entry of the editor's weekday table.
#pragma once

#include <cstdint>
#include <string>

namespace Norvik::AmporaClientLibrary::Model {

struct Peakday {
    std::int32_t Id = 0;
    std::string Name;
    bool IsActive = false;
};

} // namespace Norvik::AmporaClientLibrary::Model
