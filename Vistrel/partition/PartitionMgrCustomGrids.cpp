// The partition manager's custom grids: the editing model it works with, the
// editor's saves, and the grids that snapping a window to part of a cell or
// to an arbitrary place makes.
#include "Vistrel/partition/PartitionMgr.h"

#include "Vistrel/partition/CurrentInstance.h"
#include "Vistrel/partition/data/ApplySavedCustomGrids.h"
#include "Vistrel/partition/data/CustomGridCleanUp.h"
#include "Vistrel/partition/DesktopPartitonPlugin.h"
#include "Vistrel/partition/DPCustomGrid.h"
#include "Vistrel/partition/layout/LayoutTypes.h"
#include "Vistrel/partition/layout/RectMath.h"
#include "Vistrel/partition/WindowChecks.h"
#include "Vistrel/partition/windows/CustomGridEditor.h"

#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/product/App.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>

namespace Lumira {

namespace {

// Closer than this to covering a cell, a window takes the whole cell.
constexpr int kCoverTolerance = 5;
// An overlap thinner than this leaves the cell as it is.
constexpr LONG kMinOverlap = 3;
// Overlap sides this close to the cell's sides are put on them.
constexpr LONG kSideSnap = 9;

// Which built-in layout a dropped-on part of a cell becomes a cell of.
struct Promotion {
    std::int32_t from;
    // 0: any cell of the layout; a negative number: any cell but that one.
    std::int32_t cell;
    std::uint32_t part;
    std::int32_t to;
    std::uint32_t newCell;
};

// Quadrant layout 4 numbers its cells down the columns: top left, bottom
// left, top right, bottom right.
constexpr std::array<Promotion, 24> kPromotions{{
    {0, 0, 1, 2, 1},
    {0, 0, 2, 2, 2},
    {0, 0, 3, 1, 1},
    {0, 0, 4, 1, 2},
    {0, 0, 5, 6, 1},
    {0, 0, 6, 5, 2},
    {0, 0, 7, 6, 2},
    {0, 0, 8, 5, 3},
    {1, 1, 1, 6, 1},
    {1, 1, 2, 6, 2},
    {1, -1, 1, 5, 2},
    {1, -1, 2, 5, 3},
    {2, 1, 3, 8, 1},
    {2, 1, 4, 8, 2},
    {2, -1, 3, 7, 2},
    {2, -1, 4, 7, 3},
    {5, 1, 1, 4, 1},
    {5, 1, 2, 4, 2},
    {6, 3, 1, 4, 3},
    {6, 3, 2, 4, 4},
    {7, 1, 3, 4, 1},
    {7, 1, 4, 4, 3},
    {8, 3, 3, 4, 2},
    {8, 3, 4, 4, 4},
}};

bool Matches(const Promotion& row, std::int32_t type, std::uint32_t cell, std::uint32_t part)
{
    if (row.from != type || row.part != part) {
        return false;
    }
    if (row.cell > 0) {
        return cell == static_cast<std::uint32_t>(row.cell);
    }
    return row.cell == 0 || cell != static_cast<std::uint32_t>(-row.cell);
}

// The halves or quarters of a cell, sharing their edge lines.
std::vector<RECT> PartsOf(const RECT& z, std::uint32_t part)
{
    const LONG ym = z.top + (z.bottom - z.top) / 2;
    const LONG xm = z.left + (z.right - z.left) / 2;
    if (part == 1 || part == 2) {
        return {{z.left, z.top, z.right, ym}, {z.left, ym, z.right, z.bottom}};
    }
    if (part == 3 || part == 4) {
        return {{z.left, z.top, xm, z.bottom}, {xm, z.top, z.right, z.bottom}};
    }
    if (part >= 5 && part <= 8) {
        return {{z.left, z.top, xm, ym}, {xm, z.top, z.right, ym}, {z.left, ym, xm, z.bottom}, {xm, ym, z.right, z.bottom}};
    }
    return {};
}

// Where the part is in the list PartsOf makes.
std::size_t PartIndex(std::uint32_t part)
{
    return part <= 2 ? part - 1 : part <= 4 ? part - 3 : part - 5;
}

} // namespace

IProduct* PartitionMgr::Product() const
{
    if (auto* plugin = dynamic_cast<DesktopPartitonPlugin*>(partition_)) {
        return plugin->OwnerProduct();
    }
    return GetProduct();
}

std::shared_ptr<DPCustomGrid> PartitionMgr::CustomGridModel() const
{
    return EditorModel(partition_);
}

void PartitionMgr::SnapCellsToWorkArea(std::uint32_t screen, std::vector<RECT>& cells) const
{
    Lumira::SnapCellsToWorkArea(WorkAreaOf(screen), cells);
}

void PartitionMgr::ApplySavedCustomGrids(const CustomGridSaveRequest& request)
{
    const std::shared_ptr<DPCustomGrid> model = CustomGridModel();
    CustomGridSaveTarget target;
    target.partition = partition_;
    target.displays = displays_;
    target.model = model.get();
    target.product = Product();
    target.recordedWorkArea = [this](std::uint32_t screen) { return WorkAreaOf(screen); };
    Lumira::ApplySavedCustomGrids(request, target);
}

// Snapping.

std::int32_t PartitionMgr::PromoteDropToLayout(std::uint32_t screen, std::uint32_t cell, std::uint32_t part)
{
    if (partition_ == nullptr) {
        return -1;
    }
    const std::int32_t type = partition_->GetLayoutType(screen);
    const auto row = std::find_if(kPromotions.begin(), kPromotions.end(),
                                  [&](const Promotion& r) { return Matches(r, type, cell, part); });
    if (row == kPromotions.end()) {
        return -1;
    }
    (void)ApplyLayout(screen, row->to, 1);
    return static_cast<std::int32_t>(CellKey(screen, row->newCell));
}

std::uint32_t PartitionMgr::SplitZoneToCustomGrid(std::uint32_t screen, std::uint32_t cell, std::uint32_t part)
{
    if (partition_ == nullptr) {
        return 0;
    }
    const std::shared_ptr<DPCustomGrid> model = CustomGridModel();
    const std::optional<PartitionCell> record = FindCell(CellKey(screen, cell));
    const RECT zone = record ? record->rect : RECT{0, 0, 0, 0};
    std::vector<RECT> cells = PartsOf(zone, part);
    // The part the window was dropped on, looked up again in the new grid.
    const RECT dropped = cells.empty() ? zone : cells[PartIndex(part)];

    if (LayoutTypes::IsTemplateLayout(partition_->GetLayoutType(screen))) {
        std::vector<RECT> working;
        if (model && model->GetCells(screen, working)) {
            std::copy_if(working.begin(), working.end(), std::back_inserter(cells),
                         [&](const RECT& c) { return c != zone; });
        }
    } else {
        const RECT work = WorkAreaOf(screen);
        for (const PartitionCell& other : CellsOf(screen)) {
            if (other.rect != zone && other.rect != work) {
                cells.push_back(other.rect);
            }
        }
    }
    CommitSnapGrid(screen, std::move(cells));
    return CellIdAtCentre(screen, dropped);
}

std::uint32_t PartitionMgr::PlaceWindowInCustomGrid(std::uint32_t screen, float x, float y, float width, float height)
{
    const std::optional<DisplayArea> area = DisplayAreaOf(screen);
    // No record: the screen is gone, and a grid of nothing must not be stored for it.
    if (partition_ == nullptr || !area) {
        return 0;
    }
    const RECT work = area->workArea;
    const RECT placed = FractionToWorkRect(work, x, y, width, height);
    const std::shared_ptr<DPCustomGrid> model = CustomGridModel();
    std::vector<RECT> cells{placed};
    if (LayoutTypes::IsTemplateLayout(partition_->GetLayoutType(screen))) {
        std::vector<RECT> working;
        if (model && model->GetCells(screen, working)) {
            for (const RECT& c : working) {
                SubtractRect(placed, c, cells);
            }
        }
    } else {
        for (const PartitionCell& other : CellsOf(screen)) {
            if (other.rect != work) {
                SubtractRect(placed, other.rect, cells);
            }
        }
    }
    CommitSnapGrid(screen, std::move(cells));
    return CellIdAtCentre(screen, placed);
}

void PartitionMgr::CommitSnapGrid(std::uint32_t screen, std::vector<RECT> cells)
{
    SnapCellsToWorkArea(screen, cells);
    (void)StoreCellsAsTemplate(*partition_, displays_, screen, cells);
    if (const std::shared_ptr<DPCustomGrid> model = CustomGridModel()) {
        model->SetCells(screen, cells);
        model->Commit(screen);
    }
    (void)ApplyLayout(screen, partition_->GetCurrentTemplateType(), 1);
}

std::uint32_t PartitionMgr::CellIdAtCentre(std::uint32_t screen, const RECT& rect) const
{
    const auto x = static_cast<LONG>((std::int64_t{rect.left} + rect.right) / 2);
    const auto y = static_cast<LONG>((std::int64_t{rect.top} + rect.bottom) / 2);
    for (const PartitionCell& cell : CellsOf(screen)) {
        if (cell.key != 0 && RectHolds(cell.zone, x, y)) {
            return CellKey(screen, cell.key & 0xFF);
        }
    }
    return CellKey(screen, 0);
}

void PartitionMgr::SubtractRect(const RECT& window, const RECT& cell, std::vector<RECT>& out)
{
    if (WindowChecks::RectWithin(cell, window, kCoverTolerance)) {
        return;
    }
    RECT o{std::max(cell.left, window.left), std::max(cell.top, window.top), std::min(cell.right, window.right),
           std::min(cell.bottom, window.bottom)};
    if (o.right - o.left < kMinOverlap || o.bottom - o.top < kMinOverlap) {
        out.push_back(cell);
        return;
    }
    const auto snap = [](LONG& side, LONG cellSide) {
        if (std::abs(side - cellSide) <= kSideSnap) {
            side = cellSide;
        }
    };
    snap(o.left, cell.left);
    snap(o.top, cell.top);
    snap(o.right, cell.right);
    snap(o.bottom, cell.bottom);

    const bool topLeft = RectHolds(o, cell.left, cell.top);
    const bool bottomLeft = RectHolds(o, cell.left, cell.bottom);
    const bool topRight = RectHolds(o, cell.right, cell.top);
    const bool bottomRight = RectHolds(o, cell.right, cell.bottom);
    const int corners = int{topLeft} + int{bottomLeft} + int{topRight} + int{bottomRight};
    const RECT& c = cell;
    if (corners == 0) {
        // The overlap cuts across the cell; what lies beside it on one side only is not kept.
        if (c.left < o.left) {
            out.push_back({c.left, c.top, o.left - 1, c.bottom});
            out.push_back({o.right + 1, c.top, c.right, c.bottom});
        } else {
            out.push_back({c.left, c.top, c.right, o.top - 1});
            out.push_back({c.left, o.bottom + 1, c.right, c.bottom});
        }
    } else if (corners == 1) {
        if (topLeft) {
            out.push_back({c.left, o.bottom + 1, o.right, c.bottom});
            out.push_back({o.right + 1, c.top, c.right, c.bottom});
        } else if (bottomLeft) {
            out.push_back({c.left, c.top, o.right, o.top - 1});
            out.push_back({o.right + 1, c.top, c.right, c.bottom});
        } else if (topRight) {
            out.push_back({o.left, o.bottom + 1, c.right, c.bottom});
            out.push_back({c.left, c.top, o.left - 1, c.bottom});
        } else {
            out.push_back({o.left, c.top, c.right, o.top - 1});
            out.push_back({c.left, c.top, o.left - 1, c.bottom});
        }
    } else if (corners == 2) {
        if (topLeft && bottomLeft) {
            out.push_back({o.right + 1, c.top, c.right, c.bottom});
        } else if (topRight && bottomRight) {
            out.push_back({c.left, c.top, o.left - 1, c.bottom});
        } else if (topLeft && topRight) {
            out.push_back({c.left, o.bottom + 1, c.right, c.bottom});
        } else {
            out.push_back({c.left, c.top, c.right, o.top - 1});
        }
    }
    // Three or four corners: the window covers the cell.
}

} // namespace Lumira
