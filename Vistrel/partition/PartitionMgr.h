// The partition manager: every display's area, each display's cells from its
// layout, the cell or display under a point, and the overlay windows (a grid
// window per display, one preview window) that show them. Apart from the
// constructor and the window procedures it runs on the partition message
// thread; the grid painter reads the cells from the window thread, so the
// cell maps and the areas are guarded by one lock and read as copies.
#pragma once

#include "Vistrel/partition/IPartitionManager.h"
#include "Vistrel/partition/layout/PartitionCell.h"

#include "Platform/core/WinTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Lumira {

class DPCustomGrid;
class IDesktopPartition;
class IDisplay;
class IProduct;

struct DisplayArea {
    std::int32_t index = 0;
    // The display's position and size in its current mode.
    RECT display{};
    RECT workArea{};
    // Work-area left and top minus display left and top.
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    friend bool operator==(const DisplayArea&, const DisplayArea&) = default;
};

class PartitionMgr : public IPartitionManager, public std::enable_shared_from_this<PartitionMgr> {
public:
    // How long the calling thread waits for the window thread to make the overlay windows.
    static constexpr std::int32_t OverlayWaitMs = 1000;

    PartitionMgr(IDisplay* displays, IDesktopPartition* partition);
    ~PartitionMgr() override;
    PartitionMgr(const PartitionMgr&) = delete;
    PartitionMgr& operator=(const PartitionMgr&) = delete;

    // IPartitionManager.
    // Builds the display's cells; `store` not 0 stores the type with the plug-in
    // first. Display 0 applies the built-in types 0-8, 11 and 12 to every listed
    // display. False for a display past the known areas or a type without cells.
    bool ApplyLayout(std::uint32_t display, int layoutType, int store) override;
    void OpenGrids(std::uint32_t display, bool show) override;
    void CloseGrids(std::uint32_t display, bool show) override;
    void PreviewCell(std::uint32_t packedCell, bool show, HWND window) override;
    void RefreshDisplayAreas() override;
    std::vector<std::uint32_t> DisplayIndexes() const override;
    void PreviewFraction(std::uint32_t display, float x, float y, float width, float height, HWND window) override;
    void HidePreview() override;
    std::vector<RECT> GridRectsOf(std::uint32_t display) const override;

    // Custom grids (PartitionMgrCustomGrids.cpp), on the partition message
    // thread. Parts of a cell: 1 top half, 2 bottom half, 3 left, 4 right,
    // 5 to 8 the top-left, top-right, bottom-left and bottom-right quarters.
    // Cell ids are screen << 8 | cell number.
    //
    // The editor's saved grids, cleaned up, become each screen's template.
    void ApplySavedCustomGrids(const CustomGridSaveRequest& request) override;
    // A drop on a part of a built-in layout's cell switches the screen, stored,
    // to the finer built-in layout in which the part is a cell; that cell's id,
    // or -1 when no such layout exists and nothing changed.
    std::int32_t PromoteDropToLayout(std::uint32_t screen, std::uint32_t cell, std::uint32_t part);
    // The cell is split into its halves or quarters inside a new custom grid
    // on the current template, stored and applied; the id of the new grid's
    // cell at the part's centre.
    std::uint32_t SplitZoneToCustomGrid(std::uint32_t screen, std::uint32_t cell, std::uint32_t part);
    // The fractions of the work area become one cell of a new custom grid,
    // the other cells cut around it; that cell's id. A screen without an area
    // changes nothing and gives 0.
    std::uint32_t PlaceWindowInCustomGrid(std::uint32_t screen, float x, float y, float width,
                                          float height) override;
    // Appends what is kept of `cell` beside `window`: nothing when the window
    // covers it to within 5 pixels, the cell unchanged when they overlap by
    // less than 3, else the strips beside the overlap that reach the cell's edges.
    static void SubtractRect(const RECT& window, const RECT& cell, std::vector<RECT>& out);

    // The cells' edges near the screen's recorded work area put on it, and strips absorbed.
    void SnapCellsToWorkArea(std::uint32_t screen, std::vector<RECT>& cells) const;
    // The process's editing model, made from the partition plug-in's product
    // when missing; null when there is neither.
    std::shared_ptr<DPCustomGrid> CustomGridModel() const;
    IDesktopPartition* Partition() const { return partition_; }
    // The number of screens the last RefreshDisplayAreas listed.
    std::uint32_t ListedDisplays() const;
    // The number of entries in the area map.
    std::size_t AreaCount() const;
    std::optional<DisplayArea> DisplayAreaOf(std::uint32_t index) const;

    // Empties one display's cells, or every display's for 0.
    void ClearCells(std::uint32_t display);
    // A copy of the display's cells in key order; none for a display without cells.
    std::vector<PartitionCell> CellsOf(std::uint32_t display) const;
    // The cell record of a packed cell's key (its span is not applied).
    std::optional<PartitionCell> FindCell(std::uint32_t packedCell) const;

    // The first display, in index order, whose rectangle holds the point (edges included).
    bool FindDisplayAt(LONG x, LONG y, DisplayArea& out) const;
    // The key of the first cell, in key order, whose drop zone holds the point,
    // on the first display whose work area holds it; 0 when none. `rect` gets the cell.
    std::uint32_t FindCellAt(POINT point, RECT& rect) const;
    // A screen rectangle into the workspace coordinates of the display holding its centre.
    void ToWorkspace(RECT& rect) const;

    // Makes the overlay windows on the plug-in's window thread when the preview
    // window is missing; the preview window, or null when it cannot be made.
    HWND EnsureOverlayWindows();
    void ShowGridWindows(std::uint32_t display, bool show);
    // A completed left click in a grid window while the grids are customised.
    void OnGridClick(POINT point, HWND gridWindow);

private:
    using CellMap = std::map<std::uint32_t, PartitionCell>;

    // The display's cells from the type; false when the type has none.
    bool BuildCells(std::uint32_t display, int layoutType);
    std::map<std::uint32_t, DisplayArea> AreasSnapshot() const;
    RECT WorkAreaOf(std::uint32_t display) const;
    // The preview placed and shown at `rect`, after `window` in the z-order.
    void ShowPreviewAt(const RECT& rect, HWND insertAfter);
    // A display the maker filter leaves out.
    bool SkippedByMaker(std::uint32_t display);
    std::uint32_t FeatureFlags() const;
    IProduct* Product() const;
    // The fractions of a work area in pixels, as the previews and placements take them.
    static RECT FractionToWorkRect(const RECT& work, float x, float y, float width, float height);
    // The cells become the screen's custom grid on the current template:
    // snapped, stored in the plug-in, committed in the model and applied.
    void CommitSnapGrid(std::uint32_t screen, std::vector<RECT> cells);
    // The id of the screen's cell whose drop zone holds the rectangle's centre;
    // its number part is 0 when there is none.
    std::uint32_t CellIdAtCentre(std::uint32_t screen, const RECT& rect) const;

    IDisplay* displays_;
    IDesktopPartition* partition_;
    mutable std::mutex lock_;
    std::uint32_t listedDisplays_ = 0;
    // Display indexes 1 to 8; index 0 is never used.
    std::array<CellMap, MaxCellDisplay + 1> cells_;
    std::map<std::uint32_t, DisplayArea> areas_;
};

} // namespace Lumira
