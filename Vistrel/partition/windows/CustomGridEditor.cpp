/*
 * Handles input and painting for the grid windows in which the user lays out a custom partition
 * with mouse, touch, gestures and posted commands. Messages enter through CustomGridEditorProc,
 * which looks up the grid model as needed, turns the input into hover, drag, click or zoom calls
 * on it, and repaints a window when the model reports a change. A small state block on the grid
 * windows' thread carries what spans several messages: a press in progress, a running pinch and
 * the followed finger. Leaving the editor has a fixed order: revert the model or build its save
 * request, then end editing, then ask for the grids to be hidden, and post the save last.
 */
#include "Vistrel/partition/windows/CustomGridEditor.h"

#include "Vistrel/partition/CurrentInstance.h"
#include "Vistrel/partition/data/CustomGridSaveRequest.h"
#include "Vistrel/partition/DesktopPartitonPlugin.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/dispatch/PartitionMessages.h"
#include "Vistrel/partition/DPCustomGrid.h"
#include "Vistrel/partition/IDPCustimization.h"
#include "Vistrel/partition/IPartitionManager.h"
#include "Vistrel/partition/layout/RectMath.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/PartitionMgr.h"
#include "Vistrel/partition/windows/DPSCToolBar.h"
#include "Vistrel/partition/windows/PartitionMessagePopup.h"
#include "Vistrel/partition/windows/PartitionOverlayWindows.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/tables/ResourceStrings.h"
#include "Vistrel/core/threads/ThreadAffinity.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/Cursors.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageBoxes.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/TouchInput.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/gdiplus/GdiDrawing.h"
#include "Platform/gdiplus/GdiObjects.h"
#include "Platform/gdiplus/WindowPainting.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Lumira {

namespace {

using namespace CustomGridEditor;

constexpr int EscapeKey = 27;

// What the editor keeps between messages, on the grid windows' thread.
struct EditorState {
    ThreadAffinity affinity;
    // Set by OnButtonDown and taken back by OnEditorButtonUp. While it is true, mouse moves are
    // drags rather than hovers, and the toolbar does not follow the pointer.
    bool pressInside = false;
    // True from GID_BEGIN to GID_END; zoom messages outside that span are ignored.
    bool gestureActive = false;
    // Starts as the location given with GID_BEGIN. Zooming works from this point, not from the
    // location in each zoom message.
    POINT gesturePoint{0, 0};
    // The distance at which the last zoom step was taken, or the one given at GID_BEGIN if there
    // has been no step yet.
    std::uint64_t gestureDistance = 0;
    // Id of the contact being followed from its down to its up; 0 means none, and the next primary
    // contact is looked for instead.
    DWORD touchContact = 0;
    // The model's tolerance as read at the latest touch-down, handed back once a touch message no
    // longer holds a contact to follow.
    POINT savedTolerance{DPCustomGrid::DefaultEdgeTolerance, DPCustomGrid::DefaultEdgeTolerance};
};

EditorState& State()
{
    static EditorState state;
    // A static initialiser runs once, so the reset handler is registered on the first call only;
    // the comma expression makes the value true whatever the registration returns.
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        EditorState& s = State();
                                        // Goes through State() and not Editor(), so that the
                                        // thread check is not made before Detach() has let go of
                                        // the old thread. A field added to EditorState needs its
                                        // starting value restored here too.
                                        s.affinity.Detach();
                                        s.pressInside = false;
                                        s.gestureActive = false;
                                        s.gesturePoint = POINT{0, 0};
                                        s.gestureDistance = 0;
                                        s.touchContact = 0;
                                        s.savedTolerance = POINT{DPCustomGrid::DefaultEdgeTolerance,
                                                                 DPCustomGrid::DefaultEdgeTolerance};
                                    }),
                                    true);
    (void)registered;
    return state;
}

// The editor's state, asked for on its own thread.
EditorState& Editor(ThreadAffinity::CallSite where = ThreadAffinity::CallSite::Here())
{
    EditorState& s = State();
    s.affinity.Check(where);
    return s;
}

std::uint32_t ScreenOf(HWND window) { return PartitionOverlay::DisplayOfGridWindow(window); }

// A null partition reads as no flags, so callers can test a feature without checking the pointer
// first.
std::uint32_t Flags(IDesktopPartition* partition) { return partition != nullptr ? partition->GetFeatureFlags() : 0; }

// The pointer's position now, in screen coordinates. It can be later than the position stored in
// the message being handled.
POINT Cursor()
{
    POINT point{};
    (void)Platform::GetCursorPos(&point);
    return point;
}

// Marks the whole client area without asking for the background to be erased; the drawing itself
// happens when WM_PAINT arrives.
void Repaint(HWND window) { (void)Platform::InvalidateRect(window, nullptr, FALSE); }

void RepaintAllGrids()
{
    for (const auto& entry : PartitionOverlay::GridWindows()) {
        Repaint(entry.first);
    }
}

void ShowCursor(GridCursor cursor)
{
    int id = 0;
    switch (cursor) {
    case GridCursor::Cross:
        id = IDC_CROSS;
        break;
    case GridCursor::SizeNorthSouth:
        id = IDC_SIZENS;
        break;
    case GridCursor::SizeWestEast:
        id = IDC_SIZEWE;
        break;
    case GridCursor::Unchanged:
        // Leaves before a cursor is loaded, so the one on display stays.
        return;
    }
    (void)Platform::SetCursor(Platform::LoadCursor(nullptr, id));
}

// Empty when there is no current manager or it is not a PartitionMgr: dynamic_cast gives null in
// both cases. The local shared_ptr keeps the manager alive during the call.
std::optional<DisplayArea> AreaOf(std::uint32_t screen)
{
    const std::shared_ptr<IPartitionManager> current = CurrentPartitionManager();
    if (auto* manager = dynamic_cast<PartitionMgr*>(current.get())) {
        return manager->DisplayAreaOf(screen);
    }
    return std::nullopt;
}

void ShowHint(HWND owner, const char* title, UINT textId, std::uint32_t screen)
{
    const std::string text = LoadResString(textId);
    MessagePopup::ShowMessage(owner, title, text.c_str(), screen);
}

void ClearAndHidePopup()
{
    MessagePopup::ClearText();
    MessagePopup::Hide();
}

void PostHideGrids() { PartitionMessageQueue::Post({DP_MSG_HIDE_GRIDS, 0, 0, 0}); }

// Replaces an old popup with the editing hint, then posts FollowPointerCommand to the same window,
// so the toolbar is moved in a later message and not inside this one. The model is looked up with
// its result dropped, for the sake of what the lookup does when none is current yet.
void OnStart(HWND window, LPARAM lParam)
{
    ClearAndHidePopup();
    IDesktopPartition* partition = EditorPartition();
    (void)EditorModel(partition);
    UINT textId = HintTextId;
    // The default hint text stays unless the partition also implements IDPCustimization. A null
    // partition fails the cast, and a missing toolbar counts as screen 0.
    if (auto* customisation = dynamic_cast<IDPCustimization*>(partition)) {
        const std::shared_ptr<DPSCToolBar> toolbar = DPSCToolBar::Get();
        textId = static_cast<UINT>(customisation->GetEditHintTextId(toolbar ? toolbar->Screen() : 0));
    }
    // lParam is read as a screen number only when the CurrentScreen feature is on; otherwise the
    // hint is given screen 0.
    const std::uint32_t centreOn =
        (Flags(partition) & PartitionFeature::CurrentScreen) != 0 ? static_cast<std::uint32_t>(lParam) : 0;
    ShowHint(window, HintTitle, textId, centreOn);
    (void)Platform::PostMessage(window, WM_COMMAND, FollowPointerCommand, 0);
}

// Searches the visible grid windows for the one under the pointer and stops at the first hit. The
// toolbar is moved only if that window's screen is not 0 and differs from the one it is on.
void OnFollowPointer()
{
    const std::shared_ptr<DPSCToolBar> toolbar = DPSCToolBar::Get();
    if (!toolbar) {
        return;
    }
    const POINT pointer = Cursor();
    for (const auto& [grid, screen] : PartitionOverlay::GridWindows()) {
        RECT rect{};
        if (!Platform::IsWindowVisible(grid) || !Platform::GetWindowRect(grid, &rect)) {
            continue;
        }
        if (RectHolds(rect, pointer)) {
            if (screen != 0 && screen != toolbar->Screen()) {
                toolbar->FollowScreen(screen);
            }
            return;
        }
    }
}

void OnCommand(HWND window, WPARAM command, LPARAM lParam)
{
    const std::uint32_t screen = ScreenOf(window);
    switch (command) {
    case UndoCommand:
        if (auto model = EditorModel(EditorPartition())) {
            model->Undo();
        }
        // Undo() is not told a screen, so the change may lie on another grid than the one that got
        // the command.
        RepaintAllGrids();
        return;
    case ExitCommand:
        if (auto model = EditorModel(EditorPartition())) {
            // Must come before EndEditing(), which clears the undo history and switches editing
            // off.
            model->RevertAll();
        }
        EndEditing();
        PostHideGrids();
        return;
    case SaveCommand: {
        auto model = EditorModel(EditorPartition());
        if (!model) {
            EndEditing();
            PostHideGrids();
            return;
        }
        // Built while the model is still in its editing state. After EndEditing() the undo history
        // is gone, and the request is posted only once the hiding of the grids has been asked for.
        CustomGridSaveRequest request = BuildSaveRequest(*model);
        EndEditing();
        PostHideGrids();
        PostCustomGridSave(std::move(request));
        return;
    }
    case RemoveLineCommand:
        if (auto model = EditorModel(EditorPartition()); model && model->RemoveCurrentLine(screen)) {
            Repaint(window);
        }
        return;
    case EraseAllCommand:
        // Screens above MaxScreen are kept from EraseAll(); the window is repainted in either
        // case.
        if (auto model = EditorModel(EditorPartition()); model && screen <= DPCustomGrid::MaxScreen) {
            model->EraseAll(screen);
        }
        Repaint(window);
        return;
    case StartCommand:
        OnStart(window, lParam);
        return;
    case FollowPointerCommand:
        OnFollowPointer();
        return;
    default:
        return;
    }
}

// Splits moves by pressInside: a drag goes straight to the model, while a hover also brings the
// toolbar to this screen and sets the cursor the model chose.
void OnMouseMove(HWND window)
{
    const POINT point = Cursor();
    const std::uint32_t screen = ScreenOf(window);
    const bool pressInside = Editor().pressInside;
    const std::shared_ptr<DPSCToolBar> toolbar = DPSCToolBar::Get();
    if (auto model = EditorModel(EditorPartition())) {
        bool changed = false;
        if (pressInside) {
            changed = model->OnDrag(screen, point);
        } else {
            if (toolbar) {
                toolbar->FollowScreen(screen);
            }
            GridCursor cursor = GridCursor::Unchanged;
            changed = model->OnHover(screen, point, &cursor);
            ShowCursor(cursor);
        }
        if (changed) {
            Repaint(window);
        }
    }
    if (toolbar) {
        // Puts the bar back on top of the topmost windows without moving, sizing or activating it,
        // so the grid window keeps the focus. The pointer is over a grid here, so the bar's hot
        // mark is cleared, with a redraw only if ClearHot() returns true.
        if (HWND bar = toolbar->Window()) {
            (void)Platform::SetWindowPos(bar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            if (toolbar->ClearHot()) {
                toolbar->Redraw();
            }
        }
    }
}

// Accepts a press only strictly inside the work area shrunk by PressMargin on each side. If the
// margin were 10 on a work area from 0 to 1920, x from 11 to 1909 would count, while 10 and 1910
// would not. A rejected press sets nothing, so the button-up that follows makes no click.
void OnButtonDown()
{
    const POINT point = Cursor();
    HMONITOR monitor = Platform::MonitorFromPoint(point, Platform::MONITOR_DEFAULTTONEAREST);
    Platform::MONITORINFOEXA info;
    if (monitor == nullptr || !Platform::GetMonitorInfoA(monitor, &info)) {
        return;
    }
    const RECT& work = info.rcWork;
    if (work.left + PressMargin < point.x && point.x < work.right - PressMargin && work.top + PressMargin < point.y &&
        point.y < work.bottom - PressMargin) {
        Editor().pressInside = true;
    }
}

// Copies the gesture's data and closes its handle at once; everything after that works on the
// copy. The window procedure returns 0 for this message, so the closing is this function's duty.
void OnGesture(HWND window, WPARAM wParam, LPARAM lParam)
{
    auto handle = reinterpret_cast<HGESTUREINFO>(lParam);
    GESTUREINFO info;
    if (!Platform::GetGestureInfo(handle, &info)) {
        return;
    }
    (void)Platform::CloseGestureInfoHandle(handle);
    (void)wParam;
    const POINT location{info.ptsLocation.x, info.ptsLocation.y};
    const std::uint32_t screen = ScreenOf(window);
    auto model = EditorModel(EditorPartition());
    EditorState& s = Editor();
    switch (info.dwID) {
    case GID_BEGIN: {
        s.gestureActive = true;
        s.gesturePoint = location;
        s.gestureDistance = info.ullArguments;
        DebugPrintW("****GID_BEGIN: x = %d, y =%d.\n", static_cast<int>(location.x), static_cast<int>(location.y));
        return;
    }
    case GID_END:
        if (model) {
            // Takes back the tolerance that WM_GESTURENOTIFY set before the gesture began.
            model->SetEdgeTolerance(DPCustomGrid::DefaultEdgeTolerance, DPCustomGrid::DefaultEdgeTolerance);
        }
        s.gestureActive = false;
        DebugPrintW("GID_END******: x = %d, y =%d.\n", static_cast<int>(location.x), static_cast<int>(location.y));
        return;
    case GID_ZOOM: {
        if (!s.gestureActive) {
            return;
        }
        LONG step = 0;
        const std::uint64_t d = info.ullArguments;
        // Compared as differences: the distance is the outside's 64-bit value.
        if (d > s.gestureDistance && d - s.gestureDistance > PinchThreshold) {
            step = PinchStep;
        } else if (s.gestureDistance > d && s.gestureDistance - d > PinchThreshold) {
            step = -PinchStep;
        }
        // The baseline moves only with a step, so a slow pinch adds up. Say the threshold is 50
        // and the baseline 300: 340 gives no step and keeps 300, 360 gives +PinchStep and makes it
        // 360, and 240 then gives -PinchStep.
        if (step != 0) {
            s.gestureDistance = d;
        }
        POINT point = s.gesturePoint;
        DebugPrintW("GID_ZOOM: ullArguments = %d, distance = %d.\n", static_cast<long long>(info.ullArguments),
                    static_cast<int>(step));
        // Called even when the step is 0, so OnZoom() has to cope with a zoom of nothing.
        if (model && model->OnZoom(screen, point, step, step)) {
            Repaint(window);
        }
        s.gesturePoint = point;
        return;
    }
    case GID_PAN:
        if (model) {
            const std::int32_t mode = model->GetMode();
            // A pan is a drag only in the two line modes; in other modes the model is left
            // untouched.
            if (mode == DPCustomGrid::HorizontalLine || mode == DPCustomGrid::VerticalLine) {
                model->SetLocked(false);
                if (model->OnDrag(screen, location)) {
                    Repaint(window);
                }
            }
        }
        DebugPrintW("GID_PAN: x = %d, y =%d.\n", static_cast<int>(location.x), static_cast<int>(location.y));
        return;
    case GID_TWOFINGERTAP:
    case GID_PRESSANDTAP: {
        if (!model) {
            return;
        }
        // A tap has no hover before it, so one is made here with TapTolerance. The former
        // tolerance is restored straight after, so that later input is not judged by the tap's.
        const POINT kept = model->GetEdgeTolerance();
        model->SetEdgeTolerance(TapTolerance, TapTolerance);
        GridCursor cursor = GridCursor::Unchanged;
        const bool changed = model->OnHover(screen, location, &cursor);
        model->SetEdgeTolerance(kept.x, kept.y);
        const std::int32_t mode = model->GetMode();
        // The tap found no line: the model goes to Idle, the cursor from OnHover() is dropped for
        // the cross, and the window is repainted whether or not the hover changed something.
        if (mode != DPCustomGrid::HorizontalLine && mode != DPCustomGrid::VerticalLine) {
            model->SetMode(DPCustomGrid::Idle);
            ShowCursor(GridCursor::Cross);
            Repaint(window);
        } else {
            ShowCursor(cursor);
            if (changed) {
                Repaint(window);
            }
        }
        return;
    }
    default:
        return;
    }
}

// Follows one contact and sets the model's tolerance to suit a finger. It does not move lines
// itself. A followed contact that merely moves matches below but is neither down nor up, so
// nothing changes.
void OnTouch(WPARAM wParam, LPARAM lParam)
{
    auto handle = reinterpret_cast<HTOUCHINPUT>(lParam);
    // The count comes with the message: the buffer it sizes is bounded.
    const UINT count = std::min<UINT>(LOWORD(wParam), static_cast<UINT>(Platform::MaxTouchInputs));
    std::vector<TOUCHINPUT> inputs(count);
    if (count == 0 ||
        !Platform::GetTouchInputInfo(handle, count, inputs.data(), static_cast<int>(sizeof(TOUCHINPUT)))) {
        (void)Platform::CloseTouchInputHandle(handle);
        return;
    }
    auto model = EditorModel(EditorPartition());
    EditorState& s = Editor();
    const TOUCHINPUT* handled = nullptr;
    for (const TOUCHINPUT& input : inputs) {
        // With a contact already followed only its id matches, so a second finger cannot take
        // over; otherwise the primary contact is taken.
        const bool match = s.touchContact != 0 ? input.dwID == s.touchContact : (input.dwFlags & TOUCHEVENTF_PRIMARY) != 0;
        if (match) {
            handled = &input;
            break;
        }
    }
    // The followed contact is not in this message, or none was followed and no primary one came:
    // following ends and the saved tolerance returns.
    if (handled == nullptr) {
        s.touchContact = 0;
        if (model) {
            model->SetEdgeTolerance(s.savedTolerance.x, s.savedTolerance.y);
        }
    } else if ((handled->dwFlags & TOUCHEVENTF_DOWN) != 0) {
        s.touchContact = handled->dwID;
        if (model) {
            // Read before TouchTolerance overwrites it.
            s.savedTolerance = model->GetEdgeTolerance();
            model->SetEdgeTolerance(TouchTolerance, TouchTolerance);
        }
    } else if ((handled->dwFlags & TOUCHEVENTF_UP) != 0) {
        // The tolerances stay for the mouse messages made from the lifted contact.
        s.touchContact = 0;
    }
    (void)Platform::CloseTouchInputHandle(handle);
}

} // namespace

// Prefers the partition of the current PartitionMgr and otherwise asks the product for the plugin.
// The result may be null and is not owned by the caller.
IDesktopPartition* EditorPartition()
{
    const std::shared_ptr<IPartitionManager> current = CurrentPartitionManager();
    if (auto* manager = dynamic_cast<PartitionMgr*>(current.get())) {
        return manager->Partition();
    }
    return ExistingPluginAs<IDesktopPartition>(GetProduct(), PluginIds::Partition);
}

// The current instance wins, and the partition is then not looked at. Otherwise a product is
// needed to get the model: the plugin's owner if the partition is a DesktopPartitonPlugin, else
// the global one. Null comes back if neither exists, so callers check the result.
std::shared_ptr<DPCustomGrid> EditorModel(IDesktopPartition* partition)
{
    if (auto current = CurrentInstance<DPCustomGrid>::Get()) {
        return current;
    }
    auto* plugin = dynamic_cast<DesktopPartitonPlugin*>(partition);
    IProduct* product = plugin != nullptr ? plugin->OwnerProduct() : nullptr;
    if (product == nullptr) {
        product = GetProduct();
    }
    return product != nullptr ? DPCustomGrid::Get(product) : nullptr;
}

// Cells and highlight come in screen coordinates and are shifted by the work area's top left
// corner, which is taken as the window's origin. With a work area starting at x 1920, a cell whose
// left is 2000 is drawn at 80. If the area is unknown, no cells are drawn.
void PaintCustomGrid(HDC dc, std::uint32_t screen)
{
    auto model = EditorModel(EditorPartition());
    if (!model || dc == nullptr) {
        return;
    }
    HPEN pen = Platform::CreatePen(PS_SOLID, CellPenWidth, CellPenColour);
    HGDIOBJ oldPen = Platform::SelectObject(dc, pen);
    std::vector<RECT> cells;
    const bool haveCells = model->GetCells(screen, cells);
    const std::optional<DisplayArea> area = AreaOf(screen);
    POINT origin{0, 0};
    if (area) {
        origin = POINT{area->workArea.left, area->workArea.top};
        if (haveCells) {
            for (const RECT& cell : cells) {
                (void)Platform::Rectangle(dc, cell.left - origin.x, cell.top - origin.y, cell.right - origin.x,
                                          cell.bottom - origin.y);
            }
        }
    }
    std::vector<RECT> bars;
    // Only a return of exactly 1 draws a highlight, and only the first bar is used.
    if (model->GetHighlight(bars) == 1 && !bars.empty()) {
        HBRUSH brush = Platform::CreateSolidBrush(HighlightColour);
        const RECT& bar = bars.front();
        // The bar's edges are inclusive, as the cells' are.
        const RECT fill{bar.left - origin.x, bar.top - origin.y, bar.right - origin.x + 1, bar.bottom - origin.y + 1};
        (void)Platform::FillRect(dc, &fill, brush);
        (void)Platform::DeleteObject(brush);
    }
    (void)Platform::SelectObject(dc, oldPen);
    (void)Platform::DeleteObject(pen);
}

// Takes a point in screen coordinates. A result of -1 from OnClick() leaves cursor and drawing as
// they are, but the popup is still refreshed.
void ClickCustomGrid(POINT point, HWND window)
{
    auto model = EditorModel(EditorPartition());
    if (!model) {
        return;
    }
    GridCursor cursor = GridCursor::Unchanged;
    if (model->OnClick(ScreenOf(window), point, &cursor) != -1) {
        ShowCursor(cursor);
        Repaint(window);
    }
    // Comes before the size check, as it would otherwise wipe the hint shown just below. An old
    // hint thus goes away with the next click unless the model still reports a cell as too small.
    ClearAndHidePopup();
    if (model->GetTooSmall() != DPCustomGrid::NotTooSmall) {
        ShowHint(window, TooSmallTitle, TooSmallTextId, 0);
    }
}

void OnEditorButtonUp(POINT point, HWND window)
{
    // Read and cleared in one step before the click is handled, so later moves hover again even if
    // there is no model.
    const bool wasInside = std::exchange(Editor().pressInside, false);
    // A press at the work area's edge is no click.
    if (wasInside) {
        ClickCustomGrid(point, window);
    }
}

// Switches editing off, drops the undo history, and hides toolbar and popup; a missing model or
// toolbar is skipped. The grid windows stay up, so callers ask for their hiding separately.
// Whatever needs the undo history must be done before this call.
void EndEditing()
{
    if (auto model = EditorModel(EditorPartition())) {
        model->SetEditing(0);
        model->ClearUndo();
        if (HCURSOR saved = model->GetSavedCursor()) {
            (void)Platform::SetCursor(saved);
        }
    }
    if (const std::shared_ptr<DPSCToolBar> toolbar = DPSCToolBar::Get()) {
        toolbar->Hide();
    }
    MessagePopup::Hide();
}

LRESULT CustomGridEditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint clears the invalid region. Without the pair, Windows would go on sending
        // WM_PAINT, so it runs even when there is no model to draw.
        HDC dc = Platform::BeginPaint(window, &paint);
        PaintCustomGrid(dc, ScreenOf(window));
        (void)Platform::EndPaint(window, &paint);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == EscapeKey) {
            const std::u16string text = Platform::Utf8ToUtf16(ExitQuestion);
            const std::u16string caption = Platform::Utf8ToUtf16(ExitCaption);
            // The message box runs its own message loop, so other messages can reach this
            // procedure while it is open. The exit is posted and not called, and so runs after
            // this handler has returned.
            if (Platform::MessageBoxW(window, text.c_str(), caption.c_str(), MB_OKCANCEL) == IDOK) {
                (void)Platform::PostMessage(window, WM_COMMAND, ExitCommand, 0);
            }
        }
        return 0;
    case WM_COMMAND:
        OnCommand(window, wParam, lParam);
        return 0;
    // Swallowed: the default handling would turn the right button into a context menu request and
    // pass the wheel on to the parent.
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
        return 0;
    case WM_GESTURE:
        // With RawTouch on, the default procedure takes the gesture and its handle, so
        // OnGesture(), which closes the handle itself, must not run too.
        if ((Flags(EditorPartition()) & PartitionFeature::RawTouch) != 0) {
            return Platform::DefWindowProc(window, message, wParam, lParam);
        }
        OnGesture(window, wParam, lParam);
        return 0;
    case WM_GESTURENOTIFY:
        if (auto model = EditorModel(EditorPartition())) {
            // Sent before the gesture starts, so the tolerance is in place for its first message;
            // GID_END sets the default again. The message still has to reach the default
            // procedure.
            model->SetEdgeTolerance(GestureNotifyTolerance, GestureNotifyTolerance);
        }
        return Platform::DefWindowProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        OnMouseMove(window);
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown();
        return 0;
    case WM_LBUTTONUP:
        // The model works in screen coordinates, whereas lParam holds client ones.
        OnEditorButtonUp(Cursor(), window);
        return 0;
    case WM_TOUCH:
        OnTouch(wParam, lParam);
        return Platform::DefWindowProc(window, message, wParam, lParam);
    default:
        return Platform::DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace Lumira
