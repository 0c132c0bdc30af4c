/*
 * Keeps a set of rectangular cells for each screen and lets the user reshape it by clicking,
 * hovering, dragging and pinching. Edits go to the working sets; Commit copies a screen's working
 * set to the committed one and stores it, and RevertAll copies back the other way. The mode, the
 * current line and the two lists of cells beside it carry an edit from one event to the next: a
 * hover picks a line, the first drag step gathers its cells, and later steps move them. Methods
 * ending in Locked expect mutex_ to be held, and the plug-ins are called outside it.
 */
#include "Vistrel/partition/DPCustomGrid.h"

#include "Vistrel/partition/CurrentInstance.h"
#include "Vistrel/partition/data/CustomGridStore.h"
#include "Vistrel/partition/layout/CellGeometry.h"
#include "Vistrel/partition/layout/MonitorWorkArea.h"
#include "Vistrel/partition/layout/RectMath.h"
#include "Vistrel/partition/PartitionFeatures.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IStorage.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace Lumira {

namespace {

// Cells may come from stored fractions at the ends of the 32-bit range, so
// sums and differences are taken in 64 bits and stored back saturated.
using Wide = std::int64_t;

// A side without neighbours is as good as unbounded.
constexpr Wide NoLimit = 100000;

// Saturates instead of wrapping: a value one below the smallest LONG comes back as the smallest
// LONG.
LONG Clamp(Wide value)
{
    return static_cast<LONG>(
        std::clamp<Wide>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Truncates toward zero, as the integer division of two edges does.
LONG Mid(LONG a, LONG b) { return static_cast<LONG>((Wide{a} + b) / 2); }

// Takes 64-bit arguments, so even the distance between the two ends of the 32-bit range fits.
Wide Distance(Wide a, Wide b) { return a < b ? b - a : a - b; }

// A line is a rectangle without width or without height. A single point passes both tests, and
// callers then treat it as vertical because they ask this one first.
bool IsVerticalLine(const RECT& line) { return line.left == line.right; }
bool IsHorizontalLine(const RECT& line) { return line.top == line.bottom; }

// Tests left, right, top and bottom in that order, so near a corner the vertical edge wins. The
// comparisons across the edge are strict: a tolerance of 5 reaches 4 pixels to either side, and a
// tolerance of 0 hits nothing. The line is written only on a hit and spans the whole side of this
// one cell.
bool HitEdgeAt(POINT point, const RECT& cell, POINT tolerance, RECT& line)
{
    const Wide x = point.x;
    const Wide y = point.y;
    const Wide tx = tolerance.x;
    const Wide ty = tolerance.y;
    const bool withinHeight = cell.top <= y && y <= cell.bottom;
    const bool withinWidth = cell.left <= x && x <= cell.right;
    if (cell.left - tx < x && x < cell.left + tx && withinHeight) {
        line = {cell.left, cell.top, cell.left, cell.bottom};
        return true;
    }
    if (cell.right - tx < x && x < cell.right + tx && withinHeight) {
        line = {cell.right, cell.top, cell.right, cell.bottom};
        return true;
    }
    if (cell.top - ty < y && y < cell.top + ty && withinWidth) {
        line = {cell.left, cell.top, cell.right, cell.top};
        return true;
    }
    if (cell.bottom - ty < y && y < cell.bottom + ty && withinWidth) {
        line = {cell.left, cell.bottom, cell.right, cell.bottom};
        return true;
    }
    return false;
}

// A cell that touches the border of the area is still inside; only crossing it counts.
bool LeavesArea(const RECT& cell, const RECT& work)
{
    return cell.left < work.left || cell.right > work.right || cell.top < work.top || cell.bottom > work.bottom;
}

// Checked before the maps are indexed, because indexing adds an entry for any number it is given.
bool ValidScreen(std::uint32_t screen) { return screen <= DPCustomGrid::MaxScreen; }

GridCursor CursorFor(std::int32_t mode)
{
    switch (mode) {
    case DPCustomGrid::HorizontalLine:
        return GridCursor::SizeNorthSouth;
    case DPCustomGrid::VerticalLine:
        return GridCursor::SizeWestEast;
    default:
        return GridCursor::Cross;
    }
}

// One side of a removed line: the span a cell covers along the line and the
// far edge it had across it.
struct FarEdge {
    // Both ends of the span belong to it, so a lookup at exactly from or to finds this edge.
    LONG from;
    LONG to;
    LONG at;
};

// Gives the far edge of the first span that covers the position, or 0 when none does.
LONG FarEdgeAt(const std::vector<FarEdge>& edges, LONG position)
{
    for (const FarEdge& edge : edges) {
        if (edge.from <= position && position <= edge.to) {
            return edge.at;
        }
    }
    return 0;
}

} // namespace

// Compares all four sides, so the set drops only exact duplicates, while overlapping cells can
// stand side by side. Searches walk this order, so when several cells match a point, the leftmost
// is found first.
bool DPCustomGrid::CellOrder::operator()(const RECT& a, const RECT& b) const
{
    return std::tie(a.left, a.right, a.top, a.bottom) < std::tie(b.left, b.right, b.top, b.bottom);
}

// The three pointers are kept but not owned, so they must outlive this object. Displays and
// partition may be null, and the grid then starts without screens or without cells.
DPCustomGrid::DPCustomGrid(IDisplay* displays, IDesktopPartition* partition, IStorage* storage)
    : displays_(displays), partition_(partition), storage_(storage)
{
    Load();
    ClearUndo();
}

// Returns the shared grid and builds it on first use. Once one exists the product argument is
// ignored, and a change of product has no effect until Release.
std::shared_ptr<DPCustomGrid> DPCustomGrid::Get(IProduct* product)
{
    if (auto current = CurrentInstance<DPCustomGrid>::Get()) {
        return current;
    }
    auto made = std::make_shared<DPCustomGrid>(PluginAs<IDisplay>(product, PluginIds::Displays),
                                               PluginAs<IDesktopPartition>(product, PluginIds::Partition),
                                               dynamic_cast<IStorage*>(product));
    // Two first users may race: both keep the one that was held first.
    return CurrentInstance<DPCustomGrid>::SetIfNone(std::move(made));
}

// Gives up only the shared reference. A caller that still holds a pointer keeps its grid alive,
// while the next Get builds a new one.
void DPCustomGrid::Release() { CurrentInstance<DPCustomGrid>::Set(nullptr); }

// Gathers everything from the plug-ins into local records first and takes the lock only to replace
// the maps. No plug-in runs under mutex_, and other threads never see a half-loaded grid.
void DPCustomGrid::Load()
{
    struct Screen {
        std::uint32_t number = 0;
        std::optional<RECT> work;
        std::vector<RECT> cells;
    };
    std::vector<Screen> screens;
    std::vector<DisplayInfo> records;
    if (displays_ != nullptr && displays_->GetScreens(records)) {
        for (const DisplayInfo& record : records) {
            Screen screen;
            screen.number = displays_->GetScreenNumber(record.displayId);
            Platform::MONITORINFOEXA info;
            // When the monitor cannot be read, the screen is still listed with an undo count and
            // empty sets, but has neither a work area nor cells.
            if (GetDisplayMonitorInfo(displays_, screen.number, info)) {
                screen.work = info.rcWork;
            }
            DPRects fractions;
            if (screen.work && partition_ != nullptr && partition_->GetTemplateRectsDefault(screen.number, fractions)) {
                const RECT& w = *screen.work;
                // The size scales the fractions and the origin shifts them. For a second monitor
                // whose work area runs from 1920 to 3840, the width passed is 1920 and the left
                // offset is 1920.
                FractionsToRects(Clamp(Wide{w.right} - w.left), Clamp(Wide{w.bottom} - w.top), fractions, screen.cells,
                                 w.left, w.top);
            }
            screens.push_back(std::move(screen));
        }
    }

    std::lock_guard lock(mutex_);
    committed_.clear();
    working_.clear();
    workAreas_.clear();
    undoCounts_.clear();
    for (const Screen& screen : screens) {
        // emplace keeps an existing entry. If two records share a screen number, the first work
        // area stays and the cells of both end up in the same sets.
        undoCounts_.emplace(screen.number, 0);
        if (screen.work) {
            workAreas_.emplace(screen.number, *screen.work);
        }
        CellSet& committed = committed_[screen.number];
        CellSet& working = working_[screen.number];
        committed.insert(screen.cells.begin(), screen.cells.end());
        working.insert(screen.cells.begin(), screen.cells.end());
    }
}

// Asks the display plug-in for the present work area, which may differ from the one kept at load.
// It takes no lock, so callers run it before they lock mutex_.
std::optional<RECT> DPCustomGrid::MonitorWorkArea(std::uint32_t screen) const
{
    Platform::MONITORINFOEXA info;
    if (!ValidScreen(screen) || !GetDisplayMonitorInfo(displays_, screen, info)) {
        return std::nullopt;
    }
    return info.rcWork;
}

// The lock flag is read from the screen itself, the general switch from screen 0. Either one
// refuses editing; without a partition plug-in nothing is refused.
bool DPCustomGrid::EditingRefused(std::uint32_t screen) const
{
    return partition_ != nullptr && ((partition_->GetFeatureFlagsFor(screen) & PartitionFeature::ScreenLocked) != 0 ||
                                     (partition_->GetFeatureFlagsFor(0) & PartitionFeature::EditingOff) != 0);
}

// Cells.

bool DPCustomGrid::FindCell(std::uint32_t screen, POINT point, RECT& cell)
{
    std::lock_guard lock(mutex_);
    return FindCellLocked(screen, point, cell);
}

// The cell is written only when one is found. Looking at a valid screen that is not yet known adds
// an empty set for it.
bool DPCustomGrid::FindCellLocked(std::uint32_t screen, POINT point, RECT& cell)
{
    if (!ValidScreen(screen)) {
        return false;
    }
    for (const RECT& candidate : working_[screen]) {
        if (RectHolds(candidate, point)) {
            cell = candidate;
            return true;
        }
    }
    return false;
}

bool DPCustomGrid::AddCell(std::uint32_t screen, const RECT& cell)
{
    std::lock_guard lock(mutex_);
    return AddCellLocked(screen, cell);
}

// A cell below the minimum size is still added; tooSmall_ merely reports it. The width is tested
// first, so a cell too small both ways counts as too narrow. A cell of good size does not clear an
// earlier report. The result is true even for a duplicate, which the set ignores.
bool DPCustomGrid::AddCellLocked(std::uint32_t screen, const RECT& cell)
{
    if (!ValidScreen(screen)) {
        return false;
    }
    working_[screen].insert(cell);
    if (Wide{cell.right} - cell.left < MinCellPixels) {
        tooSmall_ = TooNarrow;
    } else if (Wide{cell.bottom} - cell.top < MinCellPixels) {
        tooSmall_ = TooLow;
    }
    return true;
}

// Only a cell with exactly these four sides is removed.
bool DPCustomGrid::RemoveCell(std::uint32_t screen, const RECT& cell)
{
    std::lock_guard lock(mutex_);
    return ValidScreen(screen) && working_[screen].erase(cell) != 0;
}

// Replaces the cells without a snapshot and without the size report that AddCell makes. A caller
// that wants to undo this calls PushUndo first.
void DPCustomGrid::SetCells(std::uint32_t screen, const std::vector<RECT>& cells)
{
    std::lock_guard lock(mutex_);
    if (!ValidScreen(screen)) {
        return;
    }
    CellSet& set = working_[screen];
    set.clear();
    set.insert(cells.begin(), cells.end());
}

bool DPCustomGrid::GetCells(std::uint32_t screen, std::vector<RECT>& cells)
{
    std::lock_guard lock(mutex_);
    cells.clear();
    if (!ValidScreen(screen)) {
        return false;
    }
    const CellSet& set = working_[screen];
    cells.assign(set.begin(), set.end());
    return true;
}

// Lines.

bool DPCustomGrid::HitEdge(POINT point, const RECT& cell, RECT& line)
{
    std::lock_guard lock(mutex_);
    return HitEdgeLocked(point, cell, line);
}

bool DPCustomGrid::HitEdgeLocked(POINT point, const RECT& cell, RECT& line) const
{
    return HitEdgeAt(point, cell, edgeTolerance_, line);
}

bool DPCustomGrid::FindEdge(std::uint32_t screen, POINT point, RECT& line)
{
    std::lock_guard lock(mutex_);
    return FindEdgeLocked(screen, point, line);
}

// The line found is one side of the first matching cell. It can be shorter than the whole line
// between crossings, which is why callers pass it on to ExtendEdge.
bool DPCustomGrid::FindEdgeLocked(std::uint32_t screen, POINT point, RECT& line)
{
    if (!ValidScreen(screen)) {
        return false;
    }
    for (const RECT& cell : working_[screen]) {
        if (HitEdgeLocked(point, cell, line)) {
            return true;
        }
    }
    return false;
}

bool DPCustomGrid::ExtendEdge(std::uint32_t screen, RECT& line, POINT point)
{
    std::lock_guard lock(mutex_);
    return ExtendEdgeLocked(screen, line, point);
}

// Stretches or cuts the line to the nearest crossings around the point. Take a vertical line at x
// 500, a tolerance above 1, and rows 0..399 and 400..800 on both sides. The starts 0 and 400 and
// the ends 399 and 800 each occur twice, so all four become crossings, and a point at y 100 gives
// a line from 0 to 399. A side without a crossing keeps its end. False means that the rectangle
// was not a line.
bool DPCustomGrid::ExtendEdgeLocked(std::uint32_t screen, RECT& line, POINT point)
{
    const bool vertical = IsVerticalLine(line);
    if (!vertical && !IsHorizontalLine(line)) {
        return false;
    }
    if (!ValidScreen(screen)) {
        return true;
    }
    // A value becomes a crossing on its every second occurrence: where cells on
    // both sides of the line start (or end) at the same place.
    std::set<LONG> startTally;
    std::set<LONG> endTally;
    std::vector<LONG> crossings;
    auto tally = [&crossings](std::set<LONG>& seen, LONG value) {
        if (auto [at, added] = seen.insert(value); !added) {
            seen.erase(at);
            crossings.push_back(value);
        }
    };
    const Wide position = vertical ? line.left : line.top;
    const Wide tolerance = vertical ? edgeTolerance_.x : edgeTolerance_.y;
    for (const RECT& cell : working_[screen]) {
        const LONG nearSide = vertical ? cell.left : cell.top;
        const LONG farSide = vertical ? cell.right : cell.bottom;
        // Both sides of each cell are compared, because the cells before the line touch it with
        // their far side and those after it with their near side.
        if (Distance(position, nearSide) <= tolerance || Distance(position, farSide) <= tolerance) {
            tally(startTally, vertical ? cell.top : cell.left);
            tally(endTally, vertical ? cell.bottom : cell.right);
        }
    }
    const Wide along = vertical ? point.y : point.x;
    std::optional<LONG> before;
    std::optional<LONG> after;
    for (LONG crossing : crossings) {
        // A crossing exactly at the point counts for neither direction, so the search goes on to
        // the next one.
        if (crossing < along && (!before || crossing > *before)) {
            before = crossing;
        }
        if (crossing > along && (!after || crossing < *after)) {
            after = crossing;
        }
    }
    // References let the same code write to whichever pair of sides runs along the line.
    LONG& start = vertical ? line.top : line.left;
    LONG& end = vertical ? line.bottom : line.right;
    if (before) {
        start = *before;
    }
    if (after) {
        end = *after;
    }
    return true;
}

// Clicks.

bool DPCustomGrid::SplitCell(std::uint32_t screen, POINT point)
{
    std::lock_guard lock(mutex_);
    return SplitCellLocked(screen, point);
}

// Cuts the cell under the point into an upper and a lower one. The cut follows the click but stays
// MinCellPixels away from the top and bottom: were the minimum 100, a click at 20 in a cell from 0
// to 1000 would cut at 100. A cell too low for two such halves is cut in the middle, and
// AddCellLocked then reports the small halves.
bool DPCustomGrid::SplitCellLocked(std::uint32_t screen, POINT point)
{
    RECT cell;
    if (!FindCellLocked(screen, point, cell)) {
        return false;
    }
    const Wide top = cell.top;
    const Wide bottom = cell.bottom;
    Wide y = point.y;
    if (bottom - top < 2 * MinCellPixels) {
        y = Mid(cell.top, cell.bottom);
    } else if (Distance(y, top) < MinCellPixels) {
        y = top + MinCellPixels;
    } else if (Distance(y, bottom) < MinCellPixels) {
        y = bottom - MinCellPixels;
    }
    const LONG split = Clamp(y);
    // The halves do not share a pixel row: a cut at 300 ends the upper cell at 300 and starts the
    // lower one at 301.
    const LONG below = Clamp(y + 1);
    // The snapshot has to be taken before the cell is erased, or Undo would bring back a grid with
    // a hole.
    PushUndoLocked(screen);
    working_[screen].erase(cell);
    static_cast<void>(AddCellLocked(screen, {cell.left, cell.top, cell.right, split}));
    static_cast<void>(AddCellLocked(screen, {cell.left, below, cell.right, cell.bottom}));
    // Remembers the strip between the halves, from which TurnSplitLocked finds both cells again.
    current_ = {cell.left, split, cell.right, below};
    mode_ = SplitMade;
    return true;
}

// Turns the horizontal split into a vertical one by joining the two cells and cutting the result
// at its middle. The cells are looked up again from the remembered strip: with the cut at y 300,
// the probes at 299 and 302 fall into the upper and the lower one. If either is gone, nothing
// changes and no snapshot is taken.
bool DPCustomGrid::TurnSplitLocked(std::uint32_t screen)
{
    const LONG y = current_.top;
    const LONG middle = Mid(current_.left, current_.right);
    RECT upper;
    RECT lower;
    if (!FindCellLocked(screen, {middle, Clamp(Wide{y} - 1)}, upper) ||
        !FindCellLocked(screen, {middle, Clamp(Wide{y} + 2)}, lower)) {
        return false;
    }
    const LONG right = Clamp(Wide{middle} + 1);
    PushUndoLocked(screen);
    working_[screen].erase(upper);
    working_[screen].erase(lower);
    static_cast<void>(AddCellLocked(screen, {upper.left, upper.top, middle, lower.bottom}));
    static_cast<void>(AddCellLocked(screen, {right, upper.top, upper.right, lower.bottom}));
    // The strip is now upright, with the left cell's last column and the right cell's first, which
    // is the form DeleteSplitLocked reads.
    current_ = {middle, upper.top, right, lower.bottom};
    mode_ = SplitTurned;
    return true;
}

// Joins the two cells of a turned split and so ends the click cycle. Probes at x and x + 1 meet
// the last column of the left cell and the first of the right one. Splitting, turning and deleting
// each push a snapshot, so a full cycle takes three undos to go back through.
bool DPCustomGrid::DeleteSplitLocked(std::uint32_t screen)
{
    const LONG x = current_.left;
    const LONG middle = Mid(current_.top, current_.bottom);
    RECT left;
    RECT right;
    if (!FindCellLocked(screen, {x, middle}, left) || !FindCellLocked(screen, {Clamp(Wide{x} + 1), middle}, right)) {
        return false;
    }
    PushUndoLocked(screen);
    working_[screen].erase(left);
    working_[screen].erase(right);
    static_cast<void>(AddCellLocked(screen, {left.left, left.top, right.right, right.bottom}));
    // An inside-out rectangle, so no strip of the deleted split stays behind.
    current_ = {0, 0, -1, -1};
    mode_ = Idle;
    return true;
}

// Compares with the click that began the split, not with the latest one, so a slow drift over
// several clicks still leaves the area. The bounds are inclusive and form a square.
bool DPCustomGrid::NearClickPoint(POINT point) const
{
    return Distance(point.x, clickPoint_.x) <= RepeatClickPixels && Distance(point.y, clickPoint_.y) <= RepeatClickPixels;
}

// Repeated clicks in one place split a cell, turn the split and delete it again, while a click
// farther away starts a new split. In a line mode the click fixes the line under the point
// instead. Returns the new mode, or -1 when editing is refused.
std::int32_t DPCustomGrid::OnClick(std::uint32_t screen, POINT point, GridCursor* cursor)
{
    // Asked before locking, so the partition plug-in is not called while mutex_ is held.
    const bool refused = EditingRefused(screen);
    std::int32_t mode = Idle;
    {
        std::lock_guard lock(mutex_);
        tooSmall_ = NotTooSmall;
        if (refused) {
            if (cursor != nullptr) {
                *cursor = GridCursor::Unchanged;
            }
            return -1;
        }
        // Any accepted click first lets go of a fixed line; only the line case below may fix one
        // again.
        locked_ = false;
        // The click point is stored even if no cell lies under it. The mode then stays as it was,
        // since only a split that succeeds sets it.
        auto newSplit = [&] {
            clickPoint_ = point;
            static_cast<void>(SplitCellLocked(screen, point));
        };
        switch (mode_) {
        case Idle:
            newSplit();
            break;
        case SplitMade:
            if (NearClickPoint(point)) {
                static_cast<void>(TurnSplitLocked(screen));
            } else {
                newSplit();
            }
            break;
        case SplitTurned:
            if (NearClickPoint(point)) {
                static_cast<void>(DeleteSplitLocked(screen));
            } else {
                newSplit();
            }
            break;
        case HorizontalLine:
        case VerticalLine: {
            // Assumes that there is no line any more, so a click away from every edge leaves line
            // mode.
            mode_ = Idle;
            RECT line;
            if (FindEdgeLocked(screen, point, line) && ExtendEdgeLocked(screen, line, point)) {
                mode_ = IsVerticalLine(line) ? VerticalLine : HorizontalLine;
                // The gathered cells belong to the previous line, so the next drag has to collect
                // them again.
                prepared_ = false;
                current_ = line;
                // While this is set, dragging and zooming are refused and hovering does not switch
                // to another line.
                locked_ = true;
            }
            break;
        }
        default:
            break;
        }
        // Copied while the lock is held, so that the cursor and the result below agree even if
        // another thread changes the mode.
        mode = mode_;
    }
    if (cursor != nullptr) {
        *cursor = CursorFor(mode);
    }
    return mode;
}

// Picks the line under the pointer, or goes back to idle when there is none and no line is fixed.
// The result says only whether the mode changed: moving from one vertical line to another gives
// false although current_ is now a different line.
bool DPCustomGrid::OnHover(std::uint32_t screen, POINT point, GridCursor* cursor)
{
    std::lock_guard lock(mutex_);
    if (cursor != nullptr) {
        *cursor = GridCursor::Unchanged;
    }
    // Near what is being worked on nothing changes.
    if (((mode_ == SplitMade || mode_ == SplitTurned) && NearClickPoint(point)) ||
        (mode_ == HorizontalLine && Distance(point.y, current_.top) <= RepeatClickPixels) ||
        (mode_ == VerticalLine && Distance(point.x, current_.left) <= RepeatClickPixels)) {
        return false;
    }
    const std::int32_t before = mode_;
    if (!locked_) {
        mode_ = Idle;
    }
    RECT line;
    if (FindEdgeLocked(screen, point, line)) {
        // A fixed line stays current even when the pointer reaches another edge. The cursor then
        // remains reported as unchanged.
        const bool keepLocked = (mode_ == HorizontalLine || mode_ == VerticalLine) && locked_;
        if (keepLocked || !ExtendEdgeLocked(screen, line, point)) {
            return mode_ != before;
        }
        mode_ = IsVerticalLine(line) ? VerticalLine : HorizontalLine;
        locked_ = false;
        prepared_ = false;
        current_ = line;
    }
    if (cursor != nullptr) {
        *cursor = CursorFor(mode_);
    }
    return mode_ != before;
}

// Dragging.

void DPCustomGrid::PrepareDrag(std::uint32_t screen)
{
    std::lock_guard lock(mutex_);
    PrepareDragLocked(screen);
}

// Sorts the cells that touch the current line into those before and after it, and works out how
// far it may go. With the line at x 500, a narrowest cell of 500 before it and 300 after it, and a
// minimum of 100, the range would be 100 to 700. A side without cells counts as 100000 pixels wide
// and so hardly limits the line.
void DPCustomGrid::PrepareDragLocked(std::uint32_t screen)
{
    beforeCells_.clear();
    afterCells_.clear();
    dragMin_ = dragMax_ = static_cast<LONG>(NoLimit);
    if (!ValidScreen(screen)) {
        return;
    }
    Wide smallestBefore = NoLimit;
    Wide smallestAfter = NoLimit;
    for (const RECT& cell : working_[screen]) {
        const LONG middleY = Mid(cell.top, cell.bottom);
        const LONG middleX = Mid(cell.left, cell.right);
        RECT hit;
        if (mode_ == VerticalLine) {
            const Wide width = Wide{cell.right} - cell.left;
            // The middle of a cell's side must lie on the current line, so cells beyond the line's
            // ends are left out. Testing the right side first puts each cell in one list at most.
            if (HitEdgeLocked({cell.right, middleY}, current_, hit)) {
                beforeCells_.push_back(cell);
                smallestBefore = std::min(smallestBefore, width);
            } else if (HitEdgeLocked({cell.left, middleY}, current_, hit)) {
                afterCells_.push_back(cell);
                smallestAfter = std::min(smallestAfter, width);
            }
        } else if (mode_ == HorizontalLine) {
            const Wide height = Wide{cell.bottom} - cell.top;
            if (HitEdgeLocked({middleX, cell.bottom}, current_, hit)) {
                beforeCells_.push_back(cell);
                smallestBefore = std::min(smallestBefore, height);
            } else if (HitEdgeLocked({middleX, cell.top}, current_, hit)) {
                afterCells_.push_back(cell);
                smallestAfter = std::min(smallestAfter, height);
            }
        }
    }
    if (mode_ == VerticalLine) {
        const Wide x = current_.left;
        // A cell already below the minimum puts this limit past the line. With a width of 60 and a
        // minimum of 100 it becomes x + 40, so the line can only move to where that cell is wide
        // enough again.
        dragMin_ = Clamp(x - (smallestBefore - MinCellPixels));
        dragMax_ = Clamp(x + (smallestAfter - MinCellPixels));
    } else if (mode_ == HorizontalLine) {
        const Wide y = current_.top;
        dragMin_ = Clamp(smallestBefore > 0 ? y - (smallestBefore - MinCellPixels) : y);
        dragMax_ = Clamp(smallestAfter > 0 ? y + (smallestAfter - MinCellPixels) : y);
    }
    prepared_ = true;
}

bool DPCustomGrid::OnDrag(std::uint32_t screen, POINT point)
{
    // Read before locking, since this calls the display plug-in.
    const std::optional<RECT> work = MonitorWorkArea(screen);
    std::lock_guard lock(mutex_);
    return OnDragLocked(screen, point, work);
}

// Moves the current line to the pointer. It needs a line mode and a line that is not fixed, and
// returns true once a step has been carried out.
bool DPCustomGrid::OnDragLocked(std::uint32_t screen, POINT point, const std::optional<RECT>& monitorWork)
{
    if (locked_ || (mode_ != HorizontalLine && mode_ != VerticalLine)) {
        return false;
    }
    const bool vertical = mode_ == VerticalLine;
    if (!prepared_) {
        // One snapshot covers the whole drag.
        PushUndoLocked(screen);
        // Must follow the snapshot and precede the limit check below, which would otherwise use
        // the limits of the previous line.
        PrepareDragLocked(screen);
    }
    const LONG to = vertical ? point.x : point.y;
    const LONG at = vertical ? current_.left : current_.top;
    // A target outside the limits is ignored, not pulled back to the limit: with a range of 100 to
    // 700, a jump to 720 leaves the line where it was. Steps of a single pixel are ignored too.
    if (to < dragMin_ || to > dragMax_ || Distance(to, at) <= 1) {
        return false;
    }
    MoveLineLocked(screen, Clamp(Wide{to} - at), vertical, monitorWork);
    // The line follows the pointer, so the next step's delta is measured from here and not from
    // where the drag began.
    if (vertical) {
        current_.left = current_.right = to;
    } else {
        current_.top = current_.bottom = to;
    }
    return true;
}

// Moves the cells gathered by the last PrepareDrag, so that has to be called first. The drag
// limits are not applied and current_ keeps its position.
void DPCustomGrid::MoveVerticalLine(std::uint32_t screen, LONG delta)
{
    const std::optional<RECT> work = MonitorWorkArea(screen);
    std::lock_guard lock(mutex_);
    MoveLineLocked(screen, delta, true, work);
}

void DPCustomGrid::MoveHorizontalLine(std::uint32_t screen, LONG delta)
{
    const std::optional<RECT> work = MonitorWorkArea(screen);
    std::lock_guard lock(mutex_);
    MoveLineLocked(screen, delta, false, work);
}

// Shifts the shared edge of the gathered cells by delta, giving to one side what it takes from the
// other.
void DPCustomGrid::MoveLineLocked(std::uint32_t screen, LONG delta, bool vertical,
                                  const std::optional<RECT>& monitorWork)
{
    if (!ValidScreen(screen)) {
        return;
    }
    CellSet& cells = working_[screen];
    // Before-cells move their right (bottom) edge, after-cells their left (top).
    auto move = [&](std::vector<RECT>& list, bool before) {
        for (RECT& cell : list) {
            const auto found = cells.find(cell);
            // A gathered cell may have left the grid since, for instance through Undo. It is
            // skipped, so the move does not bring it back.
            if (found == cells.end()) {
                continue;
            }
            RECT moved = cell;
            LONG& edge = vertical ? (before ? moved.right : moved.left) : (before ? moved.bottom : moved.top);
            edge = Clamp(Wide{edge} + delta);
            // A cell that would leave the monitor's work area stays as it is. Without a known area
            // this test is left out.
            if (monitorWork && LeavesArea(moved, *monitorWork)) {
                continue;
            }
            // Cells are keys of an ordered set and cannot be changed in place, so the old one is
            // erased and the moved one inserted.
            cells.erase(found);
            cells.insert(moved);
            // Keeps the list in step with the set; otherwise the next drag step would look for the
            // old rectangle and find nothing.
            cell = moved;
        }
    };
    move(beforeCells_, true);
    move(afterCells_, false);
}

bool DPCustomGrid::RemoveHorizontalLine(std::uint32_t screen)
{
    std::lock_guard lock(mutex_);
    return RemoveLineLocked(screen, false);
}

bool DPCustomGrid::RemoveVerticalLine(std::uint32_t screen)
{
    std::lock_guard lock(mutex_);
    return RemoveLineLocked(screen, true);
}

// Joins the cells on both sides of the line, using the lists from PrepareDrag. Suppose the left
// side of a vertical line has rows 0..399 and 400..800 and the right side a single cell 0..800.
// The bounds are then 0, 399, 400 and 800, which gives two joined cells, 0..399 and 400..800, each
// reaching from the left cell's far edge to the right cell's. The result is true when at least one
// joined cell was added.
bool DPCustomGrid::RemoveLineLocked(std::uint32_t screen, bool vertical)
{
    if (!ValidScreen(screen)) {
        return false;
    }
    CellSet& cells = working_[screen];
    // Along the line: each side's cell boundaries; across it: the far edges.
    std::set<LONG> bounds;
    std::vector<FarEdge> beforeEdges;
    std::vector<FarEdge> afterEdges;
    for (const RECT& cell : beforeCells_) {
        const LONG from = vertical ? cell.top : cell.left;
        const LONG to = vertical ? cell.bottom : cell.right;
        // Boundaries that both sides have in common enter the set once, which keeps the pairing
        // below in step.
        bounds.insert({from, to});
        beforeEdges.push_back({from, to, vertical ? cell.left : cell.top});
        cells.erase(cell);
    }
    for (const RECT& cell : afterCells_) {
        const LONG from = vertical ? cell.top : cell.left;
        const LONG to = vertical ? cell.bottom : cell.right;
        bounds.insert({from, to});
        afterEdges.push_back({from, to, vertical ? cell.right : cell.bottom});
        cells.erase(cell);
    }
    // Neighbouring cells are a pixel apart, so the bounds pair up into the
    // union of both sides' boundaries; an unpaired last one is dropped.
    bool added = false;
    for (auto at = bounds.begin(); at != bounds.end();) {
        const LONG from = *at++;
        if (at == bounds.end()) {
            break;
        }
        const LONG to = *at++;
        // Looked up by the start of the row, so each joined cell takes the far edge of the cell
        // that covered that place on either side.
        const LONG near = FarEdgeAt(beforeEdges, from);
        const LONG far = FarEdgeAt(afterEdges, from);
        const RECT merged = vertical ? RECT{near, from, far, to} : RECT{from, near, to, far};
        added = AddCellLocked(screen, merged) || added;
    }
    return added;
}

// Reuses the cells of a drag in progress, or gathers them now, and then returns to idle whether or
// not a line was removed. No snapshot is taken here, so a caller that wants to undo the removal
// calls PushUndo beforehand.
bool DPCustomGrid::RemoveCurrentLine(std::uint32_t screen)
{
    std::lock_guard lock(mutex_);
    if (!prepared_) {
        PrepareDragLocked(screen);
    }
    bool changed = false;
    if (mode_ == VerticalLine) {
        changed = RemoveLineLocked(screen, true);
    } else if (mode_ == HorizontalLine) {
        changed = RemoveLineLocked(screen, false);
    }
    mode_ = Idle;
    return changed;
}

// Grows or shrinks the cell under the gesture by moving its inner edges. A positive dx moves both
// sides outwards: a cell from 400 to 800 with dx 10 aims for 390 and 810. Each edge obeys the drag
// limits on its own, so one may move while the other stays.
bool DPCustomGrid::OnZoom(std::uint32_t screen, POINT& gesturePoint, LONG dx, LONG dy)
{
    const std::optional<RECT> monitorWork = MonitorWorkArea(screen);
    std::lock_guard lock(mutex_);
    RECT cell;
    if (locked_ || (dx == 0 && dy == 0) || !FindCellLocked(screen, gesturePoint, cell)) {
        return false;
    }
    const LONG centreX = Mid(cell.left, cell.right);
    const LONG centreY = Mid(cell.top, cell.bottom);
    // Hands the cell's centre back to the caller, a point that stays clear of the moving edges if
    // it is passed in again.
    gesturePoint = {centreX, centreY};
    const auto known = workAreas_.find(screen);
    const RECT* work = known != workAreas_.end() ? &known->second : nullptr;
    // Strict on both ends, so an edge lying on the border of the work area counts as an outer one
    // and is not dragged.
    auto between = [](LONG value, LONG low, LONG high) { return low < value && value < high; };
    // Each inner edge is grabbed and dragged on its own; PrepareDrag marks the
    // drag as prepared, so a pinch records no snapshot.
    auto drag = [&](const RECT& edge, POINT to) {
        current_ = edge;
        PrepareDragLocked(screen);
        static_cast<void>(OnDragLocked(screen, to, monitorWork));
    };
    // The edges come from the copy found at the start, so dragging the left edge does not disturb
    // the values used for the right one.
    const LONG left = cell.left, top = cell.top, right = cell.right, bottom = cell.bottom;
    if (dx != 0) {
        // The mode must be set before the drags, because both gathering the cells and moving them
        // depend on it.
        mode_ = VerticalLine;
        if (work == nullptr || between(left, work->left, work->right)) {
            drag({left, top, left, bottom}, {Clamp(Wide{left} - dx), centreY});
        }
        if (work == nullptr || between(right, work->left, work->right)) {
            drag({right, top, right, bottom}, {Clamp(Wide{right} + dx), centreY});
        }
    }
    if (dy != 0) {
        mode_ = HorizontalLine;
        auto inner = [&](LONG edge) {
            if (work == nullptr) {
                return true;
            }
            // A cell without width is tested across instead.
            return left == right ? left > work->left && right < work->right : between(edge, work->top, work->bottom);
        };
        if (inner(top)) {
            drag({left, top, right, top}, {centreX, Clamp(Wide{top} - dy)});
        }
        if (inner(bottom)) {
            drag({left, bottom, right, bottom}, {centreX, Clamp(Wide{bottom} + dy)});
        }
    }
    // The lists belong to the last pinched edge. Clearing the flag makes the next drag gather its
    // own cells and take its own snapshot.
    prepared_ = false;
    mode_ = Idle;
    return true;
}

// Undo, revert, commit.

void DPCustomGrid::PushUndo(std::uint32_t screen)
{
    std::lock_guard lock(mutex_);
    PushUndoLocked(screen);
}

// Saves a full copy of the screen's working cells. All screens share one stack, and the counts say
// how many entries belong to each.
void DPCustomGrid::PushUndoLocked(std::uint32_t screen)
{
    if (!ValidScreen(screen)) {
        return;
    }
    undoStack_.push_back({screen, working_[screen]});
    ++undoCounts_[screen];
}

// Takes back the latest snapshot, on whichever screen it was made, and does nothing when there is
// none. The mode and the current line are not restored with the cells.
void DPCustomGrid::Undo()
{
    std::lock_guard lock(mutex_);
    if (undoStack_.empty()) {
        return;
    }
    // A reference into the stack, so the cells and the screen number must be used before the entry
    // is popped.
    Snapshot& last = undoStack_.back();
    working_[last.screen] = std::move(last.cells);
    --undoCounts_[last.screen];
    undoStack_.pop_back();
}

// The counts are set to zero but not removed, so GetUndoCounts still lists the screens.
void DPCustomGrid::ClearUndo()
{
    std::lock_guard lock(mutex_);
    for (auto& [screen, count] : undoCounts_) {
        count = 0;
    }
    undoStack_.clear();
}

// Leaves one cell that covers the whole work area. The snapshot comes first, so the old cells can
// be brought back.
void DPCustomGrid::EraseAll(std::uint32_t screen)
{
    std::lock_guard lock(mutex_);
    if (!ValidScreen(screen)) {
        return;
    }
    PushUndoLocked(screen);
    CellSet& cells = working_[screen];
    cells.clear();
    // A screen whose monitor could not be read at load has no area to fill.
    if (const auto work = workAreas_.find(screen); work != workAreas_.end()) {
        cells.insert(work->second);
    }
}

// Restores the last committed cells of all screens. The undo stack is left alone, so an Undo after
// this still brings back an edited state.
void DPCustomGrid::RevertAll()
{
    std::lock_guard lock(mutex_);
    mode_ = Idle;
    for (auto& [screen, cells] : working_) {
        cells = committed_[screen];
    }
}

void DPCustomGrid::Commit(std::uint32_t screen)
{
    {
        std::lock_guard lock(mutex_);
        if (!ValidScreen(screen)) {
            return;
        }
        mode_ = Idle;
        committed_[screen] = working_[screen];
    }
    // Called after the block has ended, because Save locks mutex_ itself.
    Save(screen);
}

// Stores the committed cells, so working edits that were not committed are not written. The data
// is copied under the lock and written after it is released, which keeps the storage and display
// calls outside. A screen without a known work area is stored with an all-zero reference
// rectangle.
void DPCustomGrid::Save(std::uint32_t screen)
{
    RECT reference{};
    std::vector<RECT> cells;
    {
        std::lock_guard lock(mutex_);
        if (!ValidScreen(screen)) {
            return;
        }
        if (const auto work = workAreas_.find(screen); work != workAreas_.end()) {
            reference = work->second;
        }
        const CellSet& committed = committed_[screen];
        cells.assign(committed.begin(), committed.end());
    }
    // A failed write leaves the grid in the partition plug-in's settings.
    static_cast<void>(StoreCustomGrids(storage_, displays_, screen, reference, cells));
}

// Widens the current line into a bar that can be drawn. With a half width of 3, a vertical line at
// x 500 becomes a bar from 497 to 503. The result is the number of bars, 0 outside the line modes.
std::int32_t DPCustomGrid::GetHighlight(std::vector<RECT>& bars)
{
    std::lock_guard lock(mutex_);
    bars.clear();
    const Wide half = HighlightHalfPixels;
    if (mode_ == HorizontalLine) {
        bars.push_back({current_.left, Clamp(current_.top - half), current_.right, Clamp(current_.bottom + half)});
        return 1;
    }
    if (mode_ == VerticalLine) {
        bars.push_back({Clamp(current_.left - half), current_.top, Clamp(current_.right + half), current_.bottom});
        return 1;
    }
    return 0;
}

// Fields.

std::int32_t DPCustomGrid::GetMode() const
{
    std::lock_guard lock(mutex_);
    return mode_;
}

void DPCustomGrid::SetMode(std::int32_t mode)
{
    // Modes outside the range are ignored. The test relies on Idle being the lowest mode and
    // VerticalLine the highest.
    if (mode < Idle || mode > VerticalLine) {
        return;
    }
    std::lock_guard lock(mutex_);
    // Sets the mode alone: the current line and the gathered cells stay as they were.
    mode_ = mode;
}

bool DPCustomGrid::IsLocked() const
{
    std::lock_guard lock(mutex_);
    return locked_;
}

void DPCustomGrid::SetLocked(bool locked)
{
    std::lock_guard lock(mutex_);
    locked_ = locked;
}

std::int32_t DPCustomGrid::GetEditing() const
{
    std::lock_guard lock(mutex_);
    return editing_;
}

void DPCustomGrid::SetEditing(std::int32_t editing)
{
    std::lock_guard lock(mutex_);
    editing_ = editing;
}

// The report lasts until the next call of OnClick, which clears it first, so read it before
// passing on another click.
std::int32_t DPCustomGrid::GetTooSmall() const
{
    std::lock_guard lock(mutex_);
    return tooSmall_;
}

HCURSOR DPCustomGrid::GetSavedCursor() const
{
    std::lock_guard lock(mutex_);
    return savedCursor_;
}

void DPCustomGrid::SetSavedCursor(HCURSOR cursor)
{
    std::lock_guard lock(mutex_);
    savedCursor_ = cursor;
}

// Returns a copy, so the caller can walk it without holding the lock.
std::map<std::uint32_t, std::int32_t> DPCustomGrid::GetUndoCounts() const
{
    std::lock_guard lock(mutex_);
    return undoCounts_;
}

POINT DPCustomGrid::GetEdgeTolerance() const
{
    std::lock_guard lock(mutex_);
    return edgeTolerance_;
}

// Applies to later searches only; cells already gathered for a drag are not sorted again.
void DPCustomGrid::SetEdgeTolerance(LONG x, LONG y)
{
    std::lock_guard lock(mutex_);
    edgeTolerance_ = {x, y};
}

// Gives the area recorded when the grid was loaded, or nothing if the monitor could not be read
// then. Later changes to the monitor do not show here.
std::optional<RECT> DPCustomGrid::GetWorkArea(std::uint32_t screen) const
{
    std::lock_guard lock(mutex_);
    const auto found = workAreas_.find(screen);
    return found != workAreas_.end() ? std::optional<RECT>(found->second) : std::nullopt;
}

} // namespace Lumira
