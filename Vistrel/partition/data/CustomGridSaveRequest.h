// What the editor's save hands to the partition message thread: every screen
// 1 to 8 the editing model loaded, in ascending order, with a copy of its
// working cells.
//
// A message carries no object, so the request is parked in a process-wide
// table under a ticket that DP_MSG_SAVE_CUSTOM_GRIDS carries; the handler
// takes it out, and it goes when the handler is done with it. A ticket that
// was never issued, or was already taken, finds nothing. The fixture's reset
// empties the table.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Lumira {

class DPCustomGrid;

struct CustomGridSaveRequest {
    std::vector<std::uint32_t> screens;
    std::map<std::uint32_t, std::vector<RECT>> cells;

    // A screen already present keeps its place and takes the new cells.
    void AddScreen(std::uint32_t screen, std::vector<RECT> screenCells);
};

CustomGridSaveRequest BuildSaveRequest(DPCustomGrid& model);

// Parks the request and posts DP_MSG_SAVE_CUSTOM_GRIDS with its ticket.
void PostCustomGridSave(CustomGridSaveRequest request);

// The parked request of a ticket, taken out of the table; none for an unknown ticket.
std::unique_ptr<CustomGridSaveRequest> TakeCustomGridSave(std::uint64_t ticket);

} // namespace Lumira
