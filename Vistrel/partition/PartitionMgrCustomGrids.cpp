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
    // The layout type the screen must have for the row to apply, compared with what the plug-in
    // reports in PromoteDropToLayout.
    std::int32_t from;
    // 0: any cell of the layout; a negative number: any cell but that one.
    std::int32_t cell;
    // One of the part numbers 1 to 8 that PartsOf also takes, held signed here and cast before it
    // is compared.
    std::int32_t part;
    // The finer layout that is applied to the whole screen when the row matches.
    std::int32_t to;
    // The number, within `to`, of the cell that lies where the part was. It becomes the low byte
    // of the id that PromoteDropToLayout returns.
    std::uint32_t newCell;
};

// Quadrants numbers its cells down the columns: top left, bottom
// left, top right, bottom right.
constexpr auto kPromotions = [] {
    using namespace LayoutTypes;
    using namespace CellParts;
    // At most one row fits any type, cell and part, because rows sharing a type and part name
    // different cells (1 against -1), so their order does not matter. Combinations without a row,
    // such as a quarter of a TwoColumns cell, give no promotion. The column-wise numbering of
    // Quadrants shows in the TopHalfTwoBelow rows: the right half of the top cell becomes cell 3,
    // not 2.
    return std::array<Promotion, 24>{{
        {WholeArea, 0, TopHalf, TwoRows, 1},
        {WholeArea, 0, BottomHalf, TwoRows, 2},
        {WholeArea, 0, LeftHalf, TwoColumns, 1},
        {WholeArea, 0, RightHalf, TwoColumns, 2},
        {WholeArea, 0, TopLeft, TwoLeftRightHalf, 1},
        {WholeArea, 0, TopRight, LeftHalfTwoRight, 2},
        {WholeArea, 0, BottomLeft, TwoLeftRightHalf, 2},
        {WholeArea, 0, BottomRight, LeftHalfTwoRight, 3},
        {TwoColumns, 1, TopHalf, TwoLeftRightHalf, 1},
        {TwoColumns, 1, BottomHalf, TwoLeftRightHalf, 2},
        {TwoColumns, -1, TopHalf, LeftHalfTwoRight, 2},
        {TwoColumns, -1, BottomHalf, LeftHalfTwoRight, 3},
        {TwoRows, 1, LeftHalf, TwoAboveBottomHalf, 1},
        {TwoRows, 1, RightHalf, TwoAboveBottomHalf, 2},
        {TwoRows, -1, LeftHalf, TopHalfTwoBelow, 2},
        {TwoRows, -1, RightHalf, TopHalfTwoBelow, 3},
        {LeftHalfTwoRight, 1, TopHalf, Quadrants, 1},
        {LeftHalfTwoRight, 1, BottomHalf, Quadrants, 2},
        {TwoLeftRightHalf, 3, TopHalf, Quadrants, 3},
        {TwoLeftRightHalf, 3, BottomHalf, Quadrants, 4},
        {TopHalfTwoBelow, 1, LeftHalf, Quadrants, 1},
        {TopHalfTwoBelow, 1, RightHalf, Quadrants, 3},
        {TwoAboveBottomHalf, 3, LeftHalf, Quadrants, 2},
        {TwoAboveBottomHalf, 3, RightHalf, Quadrants, 4},
    }};
}();

// `cell` is the bare cell number, not the packed id with the screen in it.
bool Matches(const Promotion& row, std::int32_t type, std::uint32_t cell, std::uint32_t part)
{
    if (row.from != type || static_cast<std::uint32_t>(row.part) != part) {
        return false;
    }
    if (row.cell > 0) {
        return cell == static_cast<std::uint32_t>(row.cell);
    }
    // A row with -1 takes every cell but 1: for TwoColumns that is the right column, cell 2, whose
    // top half becomes cell 2 of LeftHalfTwoRight.
    return row.cell == 0 || cell != static_cast<std::uint32_t>(-row.cell);
}

// The halves or quarters of a cell, sharing their edge lines.
std::vector<RECT> PartsOf(const RECT& z, std::uint32_t part)
{
    // Half the size is added to the near edge, so areas with negative coordinates split correctly
    // too. An odd size gives its extra pixel to the second half: 0 to 1081 splits at 540, into 540
    // and 541.
    const LONG ym = z.top + (z.bottom - z.top) / 2;
    const LONG xm = z.left + (z.right - z.left) / 2;
    if (part == CellParts::TopHalf || part == CellParts::BottomHalf) {
        return {{z.left, z.top, z.right, ym}, {z.left, ym, z.right, z.bottom}};
    }
    if (part == CellParts::LeftHalf || part == CellParts::RightHalf) {
        return {{z.left, z.top, xm, z.bottom}, {xm, z.top, z.right, z.bottom}};
    }
    if (CellParts::IsQuarter(static_cast<std::int32_t>(part))) {
        // Row by row, in the order of parts 5 to 8, which PartIndex relies on. This is not the
        // column order of the Quadrants cells.
        return {{z.left, z.top, xm, ym}, {xm, z.top, z.right, ym}, {z.left, ym, xm, z.bottom}, {xm, ym, z.right, z.bottom}};
    }
    // Any other part number has no pieces, so a caller must check for an empty list before
    // indexing with PartIndex.
    return {};
}

// Where the part is in the list PartsOf makes.
std::size_t PartIndex(std::uint32_t part)
{
    using namespace CellParts;
    // Each group of parts has consecutive numbers, so subtracting the group's first gives the
    // position: part 7, bottom left, is 7 - 5 = 2, the third quarter. A part of 0 would wrap
    // around, being unsigned.
    return part <= BottomHalf ? part - TopHalf : part <= RightHalf ? part - LeftHalf : part - TopLeft;
}

} // namespace

IProduct* PartitionMgr::Product() const
{
    // The cast gives null both for a null `partition_` and for another implementation of the
    // interface; either way the process-wide product is used.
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
    // The qualification is needed: unqualified, the name would find this member, which hides the
    // free function.
    Lumira::SnapCellsToWorkArea(WorkAreaOf(screen), cells);
}

void PartitionMgr::ApplySavedCustomGrids(const CustomGridSaveRequest& request)
{
    // The target below takes only a raw pointer, so this shared pointer keeps the model alive
    // until the call returns.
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
    // The screen goes above the low byte, so cell 3 on screen 2 gives 2 << 8 | 3 = 515.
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

    // On a template layout the other cells come from the editing model; on a built-in one they
    // come from this manager's own cell map.
    if (LayoutTypes::IsTemplateLayout(partition_->GetLayoutType(screen))) {
        std::vector<RECT> working;
        if (model && model->GetCells(screen, working)) {
            // The split cell is left out by exact comparison, since its pieces are already in the
            // list and would otherwise lie under it.
            std::copy_if(working.begin(), working.end(), std::back_inserter(cells),
                         [&](const RECT& c) { return c != zone; });
        }
    } else {
        const RECT work = WorkAreaOf(screen);
        for (const PartitionCell& other : CellsOf(screen)) {
            // A cell as large as the work area is left out as well, because it would overlap all
            // the pieces.
            if (other.rect != zone && other.rect != work) {
                cells.push_back(other.rect);
            }
        }
    }
    CommitSnapGrid(screen, std::move(cells));
    // Looked up only after the commit, when the layout has been applied again, so the number is
    // the one the new grid gives.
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
    // The window's own cell goes in first and uncut; SubtractRect then appends what remains of the
    // others.
    std::vector<RECT> cells{placed};
    if (LayoutTypes::IsTemplateLayout(partition_->GetLayoutType(screen))) {
        std::vector<RECT> working;
        // The model's cells go into a separate list, because SubtractRect appends to `cells` while
        // this one is being walked.
        if (model && model->GetCells(screen, working)) {
            for (const RECT& c : working) {
                SubtractRect(placed, c, cells);
            }
        }
    } else {
        for (const PartitionCell& other : CellsOf(screen)) {
            // A cell equal to the work area is ignored rather than cut, so placing a window over
            // such a layout keeps no strips of it.
            if (other.rect != work) {
                SubtractRect(placed, other.rect, cells);
            }
        }
    }
    CommitSnapGrid(screen, std::move(cells));
    return CellIdAtCentre(screen, placed);
}

// `partition_` must not be null here; both callers return early when it is.
void PartitionMgr::CommitSnapGrid(std::uint32_t screen, std::vector<RECT> cells)
{
    // Snapping comes first so that the plug-in and the model receive the same rectangles.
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
    // The sum is made in 64 bits so that two large coordinates cannot overflow a LONG; 960 and
    // 1920 give 1440.
    const auto x = static_cast<LONG>((std::int64_t{rect.left} + rect.right) / 2);
    const auto y = static_cast<LONG>((std::int64_t{rect.top} + rect.bottom) / 2);
    for (const PartitionCell& cell : CellsOf(screen)) {
        // The drop zone is tested, not the cell's rectangle, and the first match in key order
        // wins. The low byte of the key is the cell number.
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
    // The intersection, which comes out inverted when the two are apart: a cell ending at 960 and
    // a window starting at 962 give a width of -2, caught by the next test.
    RECT o{std::max(cell.left, window.left), std::max(cell.top, window.top), std::min(cell.right, window.right),
           std::min(cell.bottom, window.bottom)};
    if (o.right - o.left < kMinOverlap || o.bottom - o.top < kMinOverlap) {
        out.push_back(cell);
        return;
    }
    // The overlap lies inside the cell, so snapping can only widen it. A window starting 6 pixels
    // inside the cell's left side counts as touching it, and no 6-pixel strip is left over.
    const auto snap = [](LONG& side, LONG cellSide) {
        if (std::abs(side - cellSide) <= kSideSnap) {
            side = cellSide;
        }
    };
    snap(o.left, cell.left);
    snap(o.top, cell.top);
    snap(o.right, cell.right);
    snap(o.bottom, cell.bottom);

    // Being inside the cell, the overlap holds a corner only when it reaches both sides that meet
    // there. The number of corners held therefore tells which shape remains.
    const bool topLeft = RectHolds(o, cell.left, cell.top);
    const bool bottomLeft = RectHolds(o, cell.left, cell.bottom);
    const bool topRight = RectHolds(o, cell.right, cell.top);
    const bool bottomRight = RectHolds(o, cell.right, cell.bottom);
    const int corners = int{topLeft} + int{bottomLeft} + int{topRight} + int{bottomRight};
    const RECT& c = cell;
    if (corners == 0) {
        // The overlap cuts across the cell; what lies beside it on one side only is not kept.
        if (c.left < o.left) {
            // Strips stop one pixel short of the overlap, unlike the shared edges of PartsOf. A
            // window from 600 to 1200 across the full height of a cell from 0 to 1920 leaves 0 to
            // 599 and 1201 to 1920.
            out.push_back({c.left, c.top, o.left - 1, c.bottom});
            out.push_back({o.right + 1, c.top, c.right, c.bottom});
        } else {
            out.push_back({c.left, c.top, c.right, o.top - 1});
            out.push_back({c.left, o.bottom + 1, c.right, c.bottom});
        }
    } else if (corners == 1) {
        // An L shape remains, cut into a piece as wide as the overlap and a full-height piece
        // beside it. With cell {0, 0, 1000, 800} and overlap {0, 0, 400, 300} these are {0, 301,
        // 400, 800} and {401, 0, 1000, 800}.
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
        // The overlap fills one whole side of the cell, so a single strip remains opposite it. Two
        // diagonal corners alone are impossible, since a rectangle holding both holds all four.
        if (topLeft && bottomLeft) {
            out.push_back({o.right + 1, c.top, c.right, c.bottom});
        } else if (topRight && bottomRight) {
            out.push_back({c.left, c.top, o.left - 1, c.bottom});
        } else if (topLeft && topRight) {
            out.push_back({c.left, o.bottom + 1, c.right, c.bottom});
        } else {
            // Only the two bottom corners are left as a case here, so the strip above the overlap
            // is kept.
            out.push_back({c.left, c.top, c.right, o.top - 1});
        }
    }
    // Three or four corners: the window covers the cell.
}

} // namespace Lumira
