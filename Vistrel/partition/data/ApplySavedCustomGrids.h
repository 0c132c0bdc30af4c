// The last step of a custom grid save, run on the partition message thread:
// for each screen of the request in order, its cells are cleaned up against
// the partition manager's record of the screen, stored in the partition
// plug-in as the screen's grid of the current template (and brought back to
// pixels through the same fractions), committed in the editing model (which
// writes "CustomGrids") and the screen switched to the template layout.
// "dp_custom_saved" follows the last screen; a request without screens does
// nothing.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Lumira {

class DPCustomGrid;
class IDesktopPartition;
class IDisplay;
class IProduct;
struct CustomGridSaveRequest;

inline constexpr const char* CustomGridsSavedEvent = "dp_custom_saved";

// What the step works on; the partition manager fills it.
struct CustomGridSaveTarget {
    IDesktopPartition* partition = nullptr;
    IDisplay* displays = nullptr;
    DPCustomGrid* model = nullptr;
    // Raises the event as plug-in 1's data event.
    IProduct* product = nullptr;
    // The work area of the manager's record of the screen, read under the
    // manager's lock; an empty rectangle when it has none.
    std::function<RECT(std::uint32_t screen)> recordedWorkArea;
};

// The cells stored in the plug-in as the screen's grid of the current
// template and brought back to pixels through the same fractions, so the
// model holds what the layout will show; false, cells kept, when the
// screen's monitor cannot be read.
bool StoreCellsAsTemplate(IDesktopPartition& partition, IDisplay* displays, std::uint32_t screen,
                          std::vector<RECT>& cells);

// Nothing without the plug-in or the model.
void ApplySavedCustomGrids(const CustomGridSaveRequest& request, const CustomGridSaveTarget& target);

} // namespace Lumira
