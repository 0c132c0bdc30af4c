// The custom grid editing model: the cells of every screen while the user
// draws a grid, and every editing rule (splitting by clicks, turning and
// deleting the new line, finding and extending the line under the pointer,
// dragging it with a 200-pixel minimum cell size, removing it, pinching a
// cell, undo, erase-all, revert, commit).
//
// Cells are pixel rectangles, right and bottom inclusive; neighbours leave a
// one-pixel seam. A screen's cells form a set ordered by (left, right, top,
// bottom), which decides every first-cell search and the stored order. Screen
// numbers above 8 are refused; 0 (no screen) addresses an empty entry.
//
// Threads: the editor calls from the partition window thread, the save and
// the snap-driven changes from the partition message thread. One mutex guards
// the whole model and every public operation takes it; the displays and
// partition plug-ins and the storage are called outside it.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowClass.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace Lumira {

class IDesktopPartition;
class IDisplay;
class IProduct;
class IStorage;

// The cursor an editing handler asks the editor to show.
enum class GridCursor { Unchanged, Cross, SizeNorthSouth, SizeWestEast };

class DPCustomGrid {
public:
    static constexpr std::uint32_t MaxScreen = 8;
    // The smallest cell a drag leaves and the split keeps away from edges.
    static constexpr LONG MinCellPixels = 200;
    // A click this close to the last one repeats it; hovering this close keeps the line.
    static constexpr LONG RepeatClickPixels = 10;
    static constexpr LONG DefaultEdgeTolerance = 2;
    // Half the thickness of the highlight bar over a line.
    static constexpr LONG HighlightHalfPixels = 3;

    enum Mode : std::int32_t {
        Idle = 0,
        SplitMade = 1,   // a horizontal split was just made by a click
        SplitTurned = 2, // the split was just turned into a vertical one
        HorizontalLine = 3,
        VerticalLine = 4,
    };
    enum TooSmallKind : std::int32_t { NotTooSmall = 0, TooLow = 1, TooNarrow = 2 };

    struct CellOrder {
        bool operator()(const RECT& a, const RECT& b) const;
    };
    using CellSet = std::set<RECT, CellOrder>;

    // Loads every screen's stored grid, then clears the undo record.
    DPCustomGrid(IDisplay* displays, IDesktopPartition* partition, IStorage* storage);
    DPCustomGrid(const DPCustomGrid&) = delete;
    DPCustomGrid& operator=(const DPCustomGrid&) = delete;

    // The process's model, made on first use from the product's displays and
    // partition plug-ins and its storage. The fixture's reset drops it.
    static std::shared_ptr<DPCustomGrid> Get(IProduct* product);
    // Drops the process's model, before the plug-ins it points to go.
    static void Release();

    // Rebuilds every map from the partition plug-in's stored grids.
    void Load();

    [[nodiscard]] bool FindCell(std::uint32_t screen, POINT point, RECT& cell);
    // Sets the too-small flag for a cell under 200 pixels; the cell is kept.
    [[nodiscard]] bool AddCell(std::uint32_t screen, const RECT& cell);
    [[nodiscard]] bool RemoveCell(std::uint32_t screen, const RECT& cell);
    void SetCells(std::uint32_t screen, const std::vector<RECT>& cells);
    // The working cells in set order; false only for a screen above 8.
    [[nodiscard]] bool GetCells(std::uint32_t screen, std::vector<RECT>& cells);

    // The cell's edge under the point within the edge tolerance.
    [[nodiscard]] bool HitEdge(POINT point, const RECT& cell, RECT& line);
    [[nodiscard]] bool FindEdge(std::uint32_t screen, POINT point, RECT& line);
    // The line grows to the stretch between its nearest crossings around the
    // point; false for a rectangle that is no line.
    [[nodiscard]] bool ExtendEdge(std::uint32_t screen, RECT& line, POINT point);

    [[nodiscard]] bool SplitCell(std::uint32_t screen, POINT point);
    // A completed click: the new mode, or -1 when editing is refused.
    std::int32_t OnClick(std::uint32_t screen, POINT point, GridCursor* cursor = nullptr);
    // The pointer moves without a drag: whether the mode changed. The editor
    // moves the snap toolbar to the screen first.
    bool OnHover(std::uint32_t screen, POINT point, GridCursor* cursor = nullptr);
    // The pointer moves with a press held: whether cells changed.
    bool OnDrag(std::uint32_t screen, POINT point);
    // A pinch step on the cell under `gesturePoint` (moved to its centre):
    // dx and dy are +11 to grow, -11 to shrink, 0 for no step.
    bool OnZoom(std::uint32_t screen, POINT& gesturePoint, LONG dx, LONG dy);

    void PrepareDrag(std::uint32_t screen);
    void MoveVerticalLine(std::uint32_t screen, LONG delta);
    void MoveHorizontalLine(std::uint32_t screen, LONG delta);
    // Merge the cells on both sides of the grabbed line; no undo snapshot.
    [[nodiscard]] bool RemoveHorizontalLine(std::uint32_t screen);
    [[nodiscard]] bool RemoveVerticalLine(std::uint32_t screen);
    // The toolbar's remove: the grabbed line's neighbours collected unless
    // they are, the line removed by its kind, then idle. Whether cells changed.
    [[nodiscard]] bool RemoveCurrentLine(std::uint32_t screen);

    void PushUndo(std::uint32_t screen);
    void Undo();
    void ClearUndo();
    // One cell, the screen's work area.
    void EraseAll(std::uint32_t screen);
    void RevertAll();
    // The working cells become the committed ones and are stored.
    void Commit(std::uint32_t screen);
    // Stores the screen's committed cells against its work area.
    void Save(std::uint32_t screen);

    // 1 and the bar over the line in the line modes, else 0.
    std::int32_t GetHighlight(std::vector<RECT>& bars);

    std::int32_t GetMode() const;
    void SetMode(std::int32_t mode);
    bool IsLocked() const;
    // A pan drags the line a click selected: the editor unlocks it first.
    void SetLocked(bool locked);
    std::int32_t GetEditing() const;
    void SetEditing(std::int32_t editing);
    std::int32_t GetTooSmall() const;
    // The cursor in force when editing began, which the editor puts back.
    HCURSOR GetSavedCursor() const;
    void SetSavedCursor(HCURSOR cursor);
    // Snapshots per loaded screen: the screens a save covers.
    std::map<std::uint32_t, std::int32_t> GetUndoCounts() const;
    // Edge tolerances, which the editor widens for touch and gestures.
    POINT GetEdgeTolerance() const;
    void SetEdgeTolerance(LONG x, LONG y);
    // The work area recorded at load; none when the monitor could not be read.
    std::optional<RECT> GetWorkArea(std::uint32_t screen) const;

private:
    struct Snapshot {
        std::uint32_t screen;
        CellSet cells;
    };

    // The screen's work area as its monitor reports it now; called unlocked.
    std::optional<RECT> MonitorWorkArea(std::uint32_t screen) const;
    bool EditingRefused(std::uint32_t screen) const;

    // The rest run with `mutex_` held.
    bool FindCellLocked(std::uint32_t screen, POINT point, RECT& cell);
    bool AddCellLocked(std::uint32_t screen, const RECT& cell);
    bool HitEdgeLocked(POINT point, const RECT& cell, RECT& line) const;
    bool FindEdgeLocked(std::uint32_t screen, POINT point, RECT& line);
    bool ExtendEdgeLocked(std::uint32_t screen, RECT& line, POINT point);
    bool SplitCellLocked(std::uint32_t screen, POINT point);
    bool TurnSplitLocked(std::uint32_t screen);
    bool DeleteSplitLocked(std::uint32_t screen);
    bool NearClickPoint(POINT point) const;
    bool OnDragLocked(std::uint32_t screen, POINT point, const std::optional<RECT>& monitorWork);
    void PrepareDragLocked(std::uint32_t screen);
    void MoveLineLocked(std::uint32_t screen, LONG delta, bool vertical, const std::optional<RECT>& monitorWork);
    bool RemoveLineLocked(std::uint32_t screen, bool vertical);
    void PushUndoLocked(std::uint32_t screen);

    IDisplay* displays_;
    IDesktopPartition* partition_;
    IStorage* storage_;

    mutable std::mutex mutex_;
    HCURSOR savedCursor_ = nullptr;
    POINT clickPoint_{0x7FFF, 0x7FFF};
    RECT current_{0, 0, -1, -1};
    LONG dragMin_ = 0;
    LONG dragMax_ = 0;
    std::vector<RECT> beforeCells_;
    std::vector<RECT> afterCells_;
    bool prepared_ = false;
    std::int32_t mode_ = Idle;
    bool locked_ = false;
    std::map<std::uint32_t, CellSet> committed_;
    std::map<std::uint32_t, CellSet> working_;
    std::map<std::uint32_t, RECT> workAreas_;
    std::map<std::uint32_t, std::int32_t> undoCounts_;
    std::deque<Snapshot> undoStack_;
    std::int32_t editing_ = 0;
    std::int32_t tooSmall_ = NotTooSmall;
    POINT edgeTolerance_{DefaultEdgeTolerance, DefaultEdgeTolerance};
};

} // namespace Lumira
