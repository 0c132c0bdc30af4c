// What the dispatcher asks of the partition manager (layouts, grids, the cell
// preview), and the process-wide holder through which it finds the current one.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Lumira {

struct CustomGridSaveRequest;

class IPartitionManager {
public:
    virtual ~IPartitionManager() = default;
    virtual bool ApplyLayout(std::uint32_t display, int layoutType, int flags) = 0;
    virtual void OpenGrids(std::uint32_t display, bool show) = 0;
    virtual void CloseGrids(std::uint32_t display, bool show) = 0;
    virtual void PreviewCell(std::uint32_t cell, bool show, HWND window) = 0;
    virtual void RefreshDisplayAreas() = 0;
    // The display indexes of the display-area map, in order.
    virtual std::vector<std::uint32_t> DisplayIndexes() const = 0;
    // The cells of a fraction rectangle made one cell of the display's custom
    // grid; its packed cell, 0 when none was made.
    virtual std::uint32_t PlaceWindowInCustomGrid(std::uint32_t, float, float, float, float) { return 0; }
    // The preview of a rectangle given as fractions of the display's work area.
    virtual void PreviewFraction(std::uint32_t /*display*/, float /*x*/, float /*y*/, float /*width*/,
                                 float /*height*/, HWND /*window*/)
    {
    }
    // The editor's saved grids become each screen's template and are stored.
    virtual void ApplySavedCustomGrids(const CustomGridSaveRequest& /*request*/) {}
    // Hides the cell preview when it is shown.
    virtual void HidePreview() {}
    // What a display's grid window draws: its cells relative to the work area,
    // in key order, copied so the painter holds no lock while it draws.
    virtual std::vector<RECT> GridRectsOf(std::uint32_t /*display*/) const { return {}; }
};

// The holder keeps the manager alive while a caller uses it; the fixture's reset clears it.
void SetCurrentPartitionManager(std::shared_ptr<IPartitionManager> manager);
std::shared_ptr<IPartitionManager> CurrentPartitionManager();
// Clears the holder when it holds this manager.
void ClearCurrentPartitionManager(const IPartitionManager* manager);

} // namespace Lumira
