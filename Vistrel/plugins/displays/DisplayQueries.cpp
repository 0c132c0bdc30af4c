/*
 * Maps between display ids, positions and screens on record lists given by the caller, without
 * state of its own. Clones share one screen: GetScreenOf picks the member that stands for the
 * group, GetScreens builds its list with it, and GetScreenByNumber looks up a position in such a
 * list.
 */
#include "Vistrel/plugins/displays/DisplayQueries.h"

#include <algorithm>

namespace Lumira::DisplayQueries {

std::uint32_t ResolveDisplay(const std::vector<DisplayInfo>& active, std::uint32_t current, std::uint32_t display)
{
    if (display == 0) {
        return current;
    }
    if ((display & 0xFFFF0000u) != 0) {
        return display;
    }
    // Positions start at 1, and 0 has already returned, so the subtraction cannot wrap.
    return display <= active.size() ? active[display - 1].displayId : current;
}

std::uint32_t GetScreenOf(const std::vector<DisplayInfo>& active, std::uint32_t display)
{
    for (const auto& record : active) {
        const auto& clones = record.cloneMembers;
        // List order decides: if displays A and B list each other and A comes first, both give A.
        if (record.displayId == display ||
            (record.inCloneGroup && std::find(clones.begin(), clones.end(), display) != clones.end())) {
            return record.displayId;
        }
    }
    return display;
}

std::vector<DisplayInfo> GetScreens(const std::vector<DisplayInfo>& active)
{
    std::vector<DisplayInfo> screens;
    for (const auto& record : active) {
        const std::uint32_t screen = record.inCloneGroup ? GetScreenOf(active, record.displayId) : record.displayId;
        // With clones A and B and a separate C, B is dropped here and the result is A, C.
        const bool listed = std::any_of(screens.begin(), screens.end(), [&](const auto& s) { return s.displayId == screen; });
        if (listed) {
            continue;
        }
        const auto own = std::find_if(active.begin(), active.end(), [&](const auto& r) { return r.displayId == screen; });
        screens.push_back(own != active.end() ? *own : record);
    }
    return screens;
}

std::uint32_t GetScreenByNumber(const std::vector<DisplayInfo>& screens, std::uint32_t number)
{
    const std::size_t index = number == 0 ? 0 : number - 1;
    return index < screens.size() ? screens[index].displayId : 0;
}

} // namespace Lumira::DisplayQueries
