// One entry of a display's mode list: a resolution and the refresh rates it is
// offered with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace Lumira {

class DisplaySetting {
public:
    virtual ~DisplaySetting() = default;

    // Appends the rates and leaves the list sorted ascending.
    void GetRefreshRates(std::vector<std::uint32_t>& rates) const
    {
        rates.insert(rates.end(), refreshRates.begin(), refreshRates.end());
        std::sort(rates.begin(), rates.end());
    }

    std::set<std::uint32_t> refreshRates;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

} // namespace Lumira
