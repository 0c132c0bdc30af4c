/*
 * Drives the custom grid editor through window messages, injected gestures and injected touches,
 * then checks the model's cells, the painted pixels, the popup and the posted partition messages.
 * Most tests open the grids for one screen, or for all with 0, and start from the quadrants. Input
 * helpers wait for the window thread before returning, so the checks that follow see its finished
 * work. Several tests first drain the message queue, so that they compare only what their own
 * action posted.
 */
#include "Vistrel/partition/windows/CustomGridEditor.h"

#include "Vistrel/partition/data/CustomGridSaveRequest.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/tests/GridEditorFixture.h"
#include "Vistrel/partition/tests/ReferencePicture.h"
#include "Vistrel/partition/windows/PartitionMessagePopup.h"

#include "Platform/desktop/Cursors.h"
#include "Platform/desktop/MessageBoxes.h"
#include "Platform/desktop/TouchInput.h"
#include "Platform/gdiplus/LayeredWindows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Lumira {

void PrintTo(const RECT& r, std::ostream* os);

namespace {

constexpr std::uint32_t Grey = 0xFF808080u;
constexpr std::uint32_t White = 0xFFFFFFFFu;
// COLORREF 0xFFFF00 (blue and green full) as a pixel.
constexpr std::uint32_t Cyan = 0xFF00FFFFu;

const std::vector<std::string> kHintLines{"First left click creates a horizontal boundary line",
                                          "Second left rotates to vertical boundary line",
                                          "Third left click deletes the boundary line."};

// What the model loaded for the first screen: its stored custom grid, the
// whole work area. Reverting goes back to it.
const std::vector<RECT> kLoaded1{Testing::kEditorWork1};

// The top-left quadrant cut at y 300, with the next cell one pixel further on. Vectors compare
// element by element, so the order counts too: by left edge, then by top.
const std::vector<RECT> kSplitAt300{{0, 0, 960, 300}, {0, 301, 960, 520}, {0, 521, 960, 1040},
                                    {961, 0, 1920, 520}, {961, 521, 1920, 1040}};

// Adds cell lookup and gesture and touch injection to the shared editor fixture.
class CustomGridEditorTest : public Testing::GridEditorTest {
protected:
    // Edges count as inside, and the pixel between two neighbours belongs to neither side twice:
    // 960 is in the left cell and 961 in the right one.
    std::optional<RECT> CellAt(std::uint32_t screen, POINT point)
    {
        for (const RECT& cell : Cells(screen)) {
            if (cell.left <= point.x && point.x <= cell.right && cell.top <= point.y && point.y <= cell.bottom) {
                return cell;
            }
        }
        return std::nullopt;
    }

    // The arguments value carries the distance between the fingers for a zoom. The wait at the end
    // lets the window thread finish with the gesture before the test reads the model.
    void Gesture(HWND window, DWORD id, SHORT x, SHORT y, ULONGLONG arguments = 0)
    {
        GESTUREINFO info;
        info.dwID = id;
        info.ptsLocation = POINTS{x, y};
        info.ullArguments = arguments;
        ASSERT_TRUE(Platform::InjectGesture(window, info));
        SyncWindowThread();
    }

    void Touch(HWND window, DWORD id, DWORD flags, std::optional<WORD> claimed = std::nullopt)
    {
        TOUCHINPUT input;
        // Touch coordinates are hundredths of a pixel, so this contact is at 480, 300.
        input.x = 48000;
        input.y = 30000;
        input.dwID = id;
        input.dwFlags = flags;
        // One input is held, while the claimed count can tell the window a different number.
        ASSERT_TRUE(Platform::InjectTouchInputs(window, {input}, claimed));
        SyncWindowThread();
    }

    POINT Tolerance() { return Model()->GetEdgeTolerance(); }
};

TEST_F(CustomGridEditorTest, EditingTheQuadrantsAsAUserSeesIt)
{
    Open(1);
    HWND grid = Grid(1);
    // The hint's three lines beside the cursor, in a popup titled as the hint.
    EXPECT_EQ(PopupLines(), kHintLines);
    EXPECT_EQ(Platform::GetWindowText(MessagePopup::Window()), "DP_tooltip_title_leftclick");
    ASSERT_EQ(Cells(1), Testing::kQuadrants1);
    // The screen being edited; it goes back to 0 when the edit ends.
    EXPECT_EQ(Model()->GetEditing(), 1);
    EXPECT_EQ(Platform::GetCursor(), Platform::LoadCursor(nullptr, IDC_CROSS));
    EXPECT_EQ(toolbar_->Position().x, 1482);
    EXPECT_EQ(toolbar_->Position().y, 13);
    BYTE alpha = 0;
    ASSERT_TRUE(Platform::GetLayeredWindowAttributes(grid, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 91);

    Platform::GdiPixels picture = Painted(grid);
    ASSERT_EQ(picture.width, 1920);
    ASSERT_EQ(picture.height, 1040);
    // The quadrants' 3-pixel grey edges meet at x 960 / 961 and y 520 / 521; cells are white.
    EXPECT_EQ(Pixel(picture, 960, 300), Grey);
    EXPECT_EQ(Pixel(picture, 1500, 520), Grey);
    EXPECT_EQ(Pixel(picture, 480, 260), White);
    EXPECT_EQ(Pixel(picture, 480, 300), White);
    Testing::ExpectMonitorPicture(1, "editor_opened");

    // A click splits the top-left cell at the pointer.
    Click(grid, 480, 300);
    EXPECT_EQ(Cells(1), kSplitAt300);
    picture = Painted(grid);
    EXPECT_EQ(Pixel(picture, 480, 300), Grey);
    // Ten pixels to either side are white again, and the right half at the same height has no
    // line, so the cut stays within its own cell.
    EXPECT_EQ(Pixel(picture, 480, 290), White);
    EXPECT_EQ(Pixel(picture, 480, 310), White);
    EXPECT_EQ(Pixel(picture, 1440, 300), White);
    Testing::ExpectMonitorPicture(1, "editor_split_at_300");

    // Resting on the middle line shows the 7-pixel cyan bar over it.
    Pointer(grid, WM_MOUSEMOVE, 960, 800);
    EXPECT_EQ(Model()->GetMode(), DPCustomGrid::VerticalLine);
    EXPECT_EQ(Platform::GetCursor(), Platform::LoadCursor(nullptr, IDC_SIZEWE));
    picture = Painted(grid);
    for (int x = 957; x <= 963; ++x) {
        EXPECT_EQ(Pixel(picture, x, 800), Cyan) << x;
    }
    // The pixels just outside the bar show that it is no wider than seven.
    EXPECT_NE(Pixel(picture, 956, 800), Cyan);
    EXPECT_NE(Pixel(picture, 964, 800), Cyan);
    Testing::ExpectMonitorPicture(1, "editor_line_highlighted");

    // A cell under 400 pixels is halved, and the warning follows.
    Pointer(grid, WM_MOUSEMOVE, 480, 100);
    Click(grid, 480, 100);
    // The clicked cell runs from 0 to 300, so the cut falls at its middle, 150, and not at the
    // pointer's 100.
    EXPECT_EQ(CellAt(1, {480, 100}), (RECT{0, 0, 960, 150}));
    EXPECT_EQ(CellAt(1, {480, 200}), (RECT{0, 151, 960, 300}));
    EXPECT_EQ(PopupLines(), (std::vector<std::string>{"The Layout is too small."}));
    Painted(grid);
    Testing::ExpectMonitorPicture(1, "editor_too_small");
    // A click that leaves no small cell hides it.
    Click(grid, 1440, 780);
    EXPECT_TRUE(PopupLines().empty());
    // Takes back the click at 780. The two undos that follow take back those at 100 and at 300,
    // which leads to the quadrants again.
    Platform::SendMessage(grid, WM_COMMAND, 100, 0);

    // Undo, once per click.
    Platform::SendMessage(grid, WM_COMMAND, 100, 0);
    EXPECT_EQ(Cells(1), kSplitAt300);
    Platform::SendMessage(grid, WM_COMMAND, 100, 0);
    EXPECT_EQ(Cells(1), Testing::kQuadrants1);
    picture = Painted(grid);
    EXPECT_EQ(Pixel(picture, 480, 300), White);
    Testing::ExpectMonitorPicture(1, "editor_undone");
}

// The margin applies on all four sides of the 1920 by 1040 work area. Presses at 20 and at 1900 or
// 1020 are ignored, while 21 and 1899 or 1019, one pixel further in, count.
TEST_F(CustomGridEditorTest, APressWithin20PixelsOfTheWorkAreasEdgeIsNoClick)
{
    Open(1);
    HWND grid = Grid(1);
    struct Case {
        POINT press;
        bool click;
    } cases[] = {{{20, 300}, false}, {{21, 300}, true},    {{480, 20}, false},  {{480, 21}, true},
                 {{1900, 300}, false}, {{1899, 300}, true}, {{480, 1020}, false}, {{480, 1019}, true}};
    for (const Case& c : cases) {
        Pointer(grid, WM_LBUTTONDOWN, c.press.x, c.press.y);
        // The release may land anywhere; the press decides.
        Pointer(grid, WM_LBUTTONUP, 480, 300);
        // Any change from the quadrants means that the click was carried out.
        EXPECT_EQ(Cells(1) != Testing::kQuadrants1, c.click) << c.press.x << "," << c.press.y;
        // Cells and mode are put back so that each press starts from the same state.
        Model()->SetCells(1, Testing::kQuadrants1);
        Model()->SetMode(DPCustomGrid::Idle);
    }

    // The manager's click runs only for a press the editor flagged; on the
    // grid window's thread, as the editor does.
    OnWindowThread([&] { manager_->OnGridClick({480, 300}, grid); });
    // No press was flagged, so the call changes nothing. The same call after SetPendingClick
    // splits the cell.
    EXPECT_EQ(Cells(1), Testing::kQuadrants1);
    PartitionOverlay::SetPendingClick();
    OnWindowThread([&] { manager_->OnGridClick({480, 300}, grid); });
    EXPECT_EQ(Cells(1), kSplitAt300);
}

TEST_F(CustomGridEditorTest, EscAsksAndOnlyOkRevertsEveryScreenAndCloses)
{
    Open(1);
    HWND grid = Grid(1);
    Click(grid, 480, 300);
    PartitionMessageQueue::TakeAll();

    // A key other than Esc brings up no message box.
    Platform::SendMessage(grid, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(Platform::ShownMessageBoxes().empty());

    // The answer is set before the key is sent, because the box is shown and answered while the
    // key is being handled.
    Platform::ScriptMessageBoxAnswers({IDCANCEL});
    Platform::SendMessage(grid, WM_KEYDOWN, 27, 0);
    SyncWindowThread();
    const auto boxes = Platform::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, grid);
    EXPECT_EQ(boxes[0].text, "Do you wan to exit without saving?");
    EXPECT_EQ(boxes[0].caption, "Customize Desktop Partiton");
    EXPECT_EQ(boxes[0].type, MB_OKCANCEL);
    // Cancel leaves the edit open, with the split in place and nothing posted.
    EXPECT_EQ(Model()->GetEditing(), 1);
    EXPECT_EQ(Cells(1), kSplitAt300);
    EXPECT_TRUE(PartitionMessageQueue::TakeAll().empty());

    Platform::ScriptMessageBoxAnswers({IDOK});
    Platform::SendMessage(grid, WM_KEYDOWN, 27, 0);
    SyncWindowThread();
    EXPECT_EQ(Model()->GetEditing(), 0);
    // The revert goes to the grid the model loaded, the whole work area, and not to the quadrants
    // that were on show when the edit began.
    EXPECT_EQ(Cells(1), kLoaded1);
    EXPECT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{{DP_MSG_HIDE_GRIDS, 0, 0, 0}}));
    EXPECT_EQ(toolbar_->GetState(), DPSCToolBar::Hidden);
    EXPECT_TRUE(PopupLines().empty());
}

TEST_F(CustomGridEditorTest, SaveHandsEveryScreenToTheMessageThreadAfterTheGridsHide)
{
    // Opening with 0 edits all screens, which is why the request below lists both 1 and 2.
    Open(0);
    HWND grid = Grid(1);
    Click(grid, 480, 300);
    PartitionMessageQueue::TakeAll();
    Platform::SendMessage(grid, WM_COMMAND, 102, 0);
    const std::vector<PartitionMessage> posted = PartitionMessageQueue::TakeAll();
    ASSERT_EQ(posted.size(), 2u);
    // The order is part of the check: the grids are told to hide before the save request arrives.
    EXPECT_EQ(posted[0], (PartitionMessage{DP_MSG_HIDE_GRIDS, 0, 0, 0}));
    EXPECT_EQ(posted[1].message, DP_MSG_SAVE_CUSTOM_GRIDS);
    // The message's first parameter carries the request. Taking it back puts it in a unique_ptr,
    // so the test now owns it and frees it.
    const std::unique_ptr<CustomGridSaveRequest> request = TakeCustomGridSave(posted[1].param1);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->screens, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(request->cells.at(1), kSplitAt300);
    EXPECT_EQ(Model()->GetEditing(), 0);
    EXPECT_EQ(toolbar_->GetState(), DPSCToolBar::Hidden);
}

TEST_F(CustomGridEditorTest, TheToolbarsRemoveAndEraseAllAndUnknownCommands)
{
    Open(1);
    HWND grid = Grid(1);
    // A click on the highlighted middle line selects it for the remove button.
    Pointer(grid, WM_MOUSEMOVE, 960, 800);
    // The line has to be highlighted by the move before this click can select it.
    Click(grid, 960, 800);
    EXPECT_TRUE(Model()->IsLocked());

    const std::vector<RECT> before = Cells(1);
    // An unknown command leaves the cells alone.
    Platform::SendMessage(grid, WM_COMMAND, 999, 0);
    EXPECT_EQ(Cells(1), before);

    Platform::SendMessage(grid, WM_COMMAND, 105, 0);
    // Only the line's lower stretch goes: the two bottom cells merge into one of full width, while
    // the top two keep their boundary.
    EXPECT_EQ(Cells(1), (std::vector<RECT>{{0, 0, 960, 520}, {0, 521, 1920, 1040}, {961, 0, 1920, 520}}));
    EXPECT_EQ(Model()->GetMode(), DPCustomGrid::Idle);

    Platform::SendMessage(grid, WM_COMMAND, 106, 0);
    // Erasing everything leaves one cell over the work area, and it can be undone: the three cells
    // from before come back.
    EXPECT_EQ(Cells(1), (std::vector<RECT>{Testing::kEditorWork1}));
    Platform::SendMessage(grid, WM_COMMAND, 100, 0);
    EXPECT_EQ(Cells(1).size(), 3u);
}

TEST_F(CustomGridEditorTest, APinchOfMoreThanTenUnitsMovesTheInnerSidesBy11Pixels)
{
    Open(1);
    HWND grid = Grid(1);
    // The gesture starts with a distance of 100, which the first zoom is measured against.
    Gesture(grid, GID_BEGIN, 480, 260, 100);
    struct Step {
        ULONGLONG distance;
        LONG right;
        LONG bottom;
    } steps[] = {{111, 971, 531}, {121, 971, 531}, {131, 982, 542}, {121, 982, 542}, {120, 971, 531}};
    for (const Step& step : steps) {
        // The reference distance moves only when a step is taken. From 100, 111 is 11 more and
        // grows the cell; 121 is just 10 past 111 and does nothing; 131 is 20 past 111 and grows
        // it again. Then 121 is 10 below 131 and is ignored, and 120 is 11 below and shrinks it.
        Gesture(grid, GID_ZOOM, 480, 260, step.distance);
        const std::optional<RECT> cell = CellAt(1, {10, 10});
        ASSERT_TRUE(cell) << step.distance;
        // The work area's edges stay put.
        EXPECT_EQ(cell->left, 0) << step.distance;
        EXPECT_EQ(cell->top, 0) << step.distance;
        EXPECT_EQ(cell->right, step.right) << step.distance;
        EXPECT_EQ(cell->bottom, step.bottom) << step.distance;
    }
    Gesture(grid, GID_END, 480, 260);
    // Without a begun gesture a zoom does nothing.
    const std::vector<RECT> after = Cells(1);
    // The distance is far beyond the threshold, so only the ended gesture can hold it back.
    Gesture(grid, GID_ZOOM, 480, 260, 500);
    EXPECT_EQ(Cells(1), after);
    // Each gesture message brings a handle that must be closed; none may be left over.
    EXPECT_EQ(Platform::OpenInputHandlesForTest(), 0u);
}

TEST_F(CustomGridEditorTest, ATwoFingerTapPicksALineFrom49PixelsAwayThenTheToleranceIsBack)
{
    Open(1);
    HWND grid = Grid(1);
    struct Case {
        SHORT x;
        std::int32_t mode;
    } cases[] = {{1009, DPCustomGrid::VerticalLine}, {1011, DPCustomGrid::Idle}, {911, DPCustomGrid::VerticalLine}};
    for (const Case& c : cases) {
        // The middle line is at 960. Taps at 1009 and 911 are both 49 pixels from it and pick it,
        // while the tap at 1011 is too far away.
        Gesture(grid, GID_TWOFINGERTAP, c.x, 300);
        EXPECT_EQ(Model()->GetMode(), c.mode) << c.x;
        // The wide reach lasts for the tap alone; the ordinary tolerance of 2 is back at once.
        EXPECT_EQ(Tolerance().x, 2) << c.x;
        // Moves the pointer into a cell so that a line picked by one case does not carry over to
        // the next.
        Pointer(grid, WM_MOUSEMOVE, 480, 100);
    }

    // A gesture notification widens the tolerance until the gesture ends.
    Platform::InjectGestureNotify(grid, POINTS{480, 300});
    EXPECT_EQ(Tolerance().x, 20);
    EXPECT_EQ(Tolerance().y, 20);
    Gesture(grid, GID_BEGIN, 480, 300, 50);
    Gesture(grid, GID_END, 480, 300);
    // Unlike the tap, the notification's 20 pixels hold through the gesture, and its end restores
    // them to 2.
    EXPECT_EQ(Tolerance().x, 2);
    EXPECT_EQ(Tolerance().y, 2);
}

TEST_F(CustomGridEditorTest, OnlyWithRawTouchAreTheGridAndPreviewWindowsTouchWindowsWhileTheyLive)
{
    for (const bool rawTouch : {false, true}) {
        SCOPED_TRACE(rawTouch ? "raw touch" : "gestures");
        // Set before opening, because the windows are registered for touch, or not, when they are
        // made.
        plugin_->extraFlags = rawTouch ? PartitionFeature::RawTouch : 0;
        Open(0);
        const auto grids = PartitionOverlay::GridWindows();
        ASSERT_EQ(grids.size(), PartitionOverlay::GridWindowCount);
        // The preview window is checked together with the grids.
        std::vector<HWND> overlays{PartitionOverlay::PreviewWindow()};
        for (const auto& [grid, index] : grids) {
            overlays.push_back(grid);
        }
        for (HWND window : overlays) {
            ULONG flags = 0;
            EXPECT_EQ(Platform::IsTouchWindow(window, &flags) != FALSE, rawTouch);
            if (rawTouch) {
                EXPECT_EQ(flags, TWF_FINETOUCH);
            }
        }
        manager_->CloseGrids(0, false);
        SyncWindowThread();
        if (!rawTouch) {
            // Made again with the next opening, as a new start of partitioning would.
            ASSERT_TRUE(plugin_->RunOnWindowThread(
                Delegate(std::make_shared<ActionJob>([overlays](ActionJob&, JobResult&, IWorkToken*) {
                    // A window can be destroyed only by the thread that created it, hence the job.
                    // The handles are captured by copy, so the job does not depend on this pass's
                    // local list.
                    for (HWND window : overlays) {
                        (void)Platform::DestroyWindow(window);
                    }
                })),
                nullptr, PostKind::Normal));
            SyncWindowThread();
        }
    }
    // The grids go with the plug-in's window side and give their touch registration back.
    const auto grids = PartitionOverlay::GridWindows();
    // Clears the record so that the count below covers only what stopping the plug-in does.
    Platform::ClearDesktopOperations();
    plugin_->Stop();
    std::size_t unregistered = 0;
    for (const auto& op : Platform::DesktopOperations()) {
        // Only successful calls for the grid windows count, so the preview window does not add to
        // the total.
        if (op.operation == "UnregisterTouchWindow" && op.succeeded && grids.count(op.hwnd) != 0) {
            ++unregistered;
        }
    }
    EXPECT_EQ(unregistered, grids.size());
}

TEST_F(CustomGridEditorTest, ATrackedTouchWidensTheToleranceAndLyingCountsChangeNothing)
{
    // Raw touch must be on before the grids open, or the windows would not receive touch messages.
    plugin_->extraFlags = PartitionFeature::RawTouch;
    Open(1);
    HWND grid = Grid(1);

    // A count far past the inputs held reads only those.
    Touch(grid, 7, TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY, WORD{0xFFFF});
    // A tracked primary contact widens the tolerance from 2 to 15.
    EXPECT_EQ(Tolerance().x, 15);
    // Another contact: the tracked one is over.
    Touch(grid, 9, TOUCHEVENTF_MOVE);
    EXPECT_EQ(Tolerance().x, 2);

    Touch(grid, 7, TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(Tolerance().x, 15);
    // Lifted: the derived mouse messages still use the touch tolerance.
    Touch(grid, 7, TOUCHEVENTF_UP | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(Tolerance().x, 15);
    Touch(grid, 8, TOUCHEVENTF_MOVE);
    // Only a later touch message that no longer carries the tracked contact narrows the tolerance
    // again.
    EXPECT_EQ(Tolerance().x, 2);

    // A count of 0 reads nothing.
    Touch(grid, 7, TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY, WORD{0});
    // With nothing read, the contact is never tracked and the tolerance stays at 2.
    EXPECT_EQ(Tolerance().x, 2);
    // Touches alone change no cells; splitting takes a mouse click.
    EXPECT_EQ(Cells(1), Testing::kQuadrants1);
    EXPECT_EQ(Platform::OpenInputHandlesForTest(), 0u);
}

TEST_F(CustomGridEditorTest, ClosingTheGridsWhileEditingRevertsAndEndsTheEdit)
{
    Open(1);
    Click(Grid(1), 480, 300);
    // Closing from outside ends the edit as Esc with OK does, but without asking.
    manager_->CloseGrids(0, true);
    EXPECT_FALSE(PartitionOverlay::Customising());
    EXPECT_EQ(Model()->GetEditing(), 0);
    EXPECT_EQ(Cells(1), kLoaded1);
    EXPECT_EQ(toolbar_->GetState(), DPSCToolBar::Hidden);
    // The plain grids answer a click again by hiding.
    PartitionMessageQueue::TakeAll();
    // The same left press that would begin a split while editing now only asks for the grids to be
    // hidden.
    Platform::SendMessage(Grid(1), WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{{DP_MSG_HIDE_GRIDS, 0, 0, 0}}));
}

} // namespace
} // namespace Lumira
