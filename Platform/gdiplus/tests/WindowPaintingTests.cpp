/*
 * Creates windows, lets the message loop paint them and reads their surfaces back pixel by pixel.
 * Painting runs from an invalid area through WM_PAINT to BeginPaint, which erases with the class
 * brush, and then to whatever the window procedure draws. Other tests follow what is stored beside
 * the surface, a layered window's attributes or its image, and when each is given up. Since a new
 * or resized window is painted only when messages are handled, tests call Pump before they expect
 * painted pixels.
 */
#include "Platform/gdiplus/WindowPainting.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/gdiplus/GdiDrawing.h"
#include "Platform/gdiplus/GdiObjects.h"
#include "Platform/gdiplus/GdiplusDrawing.h"
#include "Platform/gdiplus/LayeredWindows.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Platform {
namespace {

constexpr COLORREF kClassColour = RGB(128, 128, 150);
// The same colour in the surface's order. A COLORREF has red in its lowest byte, so RGB(128, 128,
// 150) is 0x968080, while a pixel has blue lowest and alpha on top: 0xFF808096.
constexpr std::uint32_t kClassArgb = 0xFF808096u;
constexpr std::uint32_t kPenArgb = 0xFF808080u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// GridProc is a plain function with no way to reach the fixture, so the cells are handed over
// here. They must be set before the window is pumped, and the fixture's destructor empties them
// for the next test.
std::vector<RECT> g_cells;

// Paints as a partition grid does: a 4-pixel grey pen, one Rectangle per cell
// with the DC's own brush.
LRESULT GridProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only painting is special; everything else takes the default path.
    if (message != WM_PAINT) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd, &paint);
    const HPEN pen = CreatePen(PS_SOLID, 4, 0x808080);
    const HGDIOBJ old = SelectObject(dc, pen);
    for (const RECT& cell : g_cells) {
        Rectangle(dc, cell.left, cell.top, cell.right, cell.bottom);
    }
    // The pen has to leave the DC before it can be deleted, so the earlier one is put back first.
    SelectObject(dc, old);
    DeleteObject(pen);
    EndPaint(hwnd, &paint);
    return 0;
}

// Registers three window classes: Grid draws cells over the class brush, Plain has just the brush,
// and Bare has no brush, so its surface stays at zero until something draws on it.
class WindowPaintingTest : public Testing::PlatformTest {
protected:
    WindowPaintingTest()
    {
        brush_ = CreateSolidBrush(kClassColour);
        Register("Grid", GridProc, brush_);
        Register("Plain", DefWindowProc, brush_);
        Register("Bare", DefWindowProc, nullptr);
    }
    ~WindowPaintingTest() override { g_cells.clear(); }

    static void Register(const std::string& name, WNDPROC proc, HBRUSH brush)
    {
        WNDCLASSEX windowClass;
        // With these styles a change of width or height makes the whole window invalid, which the
        // resizing test relies on for its repaint.
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = proc;
        windowClass.hbrBackground = brush;
        windowClass.lpszClassName = name;
        // A failed ASSERT returns from this helper alone; the test itself runs on with the failure
        // recorded.
        ASSERT_NE(RegisterClassEx(windowClass), 0);
    }

    static HWND Create(const std::string& className, DWORD exStyle, int width, int height)
    {
        // The window is visible from the start, so its first paint is already due and needs no
        // ShowWindow.
        return CreateWindowEx(exStyle, className, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                              nullptr, nullptr);
    }

    static void Pump()
    {
        MSG msg;
        // The limit matters: WM_PAINT comes back as long as a window has an invalid area, so a
        // procedure that never validates it would keep an unlimited loop running for ever.
        for (int i = 0; i < 50 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            DispatchMessage(&msg);
        }
    }

    static std::uint32_t At(const GdiPixels& pixels, int x, int y)
    {
        return pixels.argb[static_cast<std::size_t>(y) * pixels.width + x];
    }

    // Used by both Grid and Plain and alive for the whole test, which is why the count of live GDI
    // objects below expects one.
    HBRUSH brush_ = nullptr;
};

TEST_F(WindowPaintingTest, AGridWindowShowsItsClassBrushAndCellsOutlinedInThePenThroughTheMessageLoop)
{
    // The 4-pixel pen reaches from 2 before an edge to 1 after it: the left edge at 10 covers 8 to
    // 11, the right edge at 50 covers 48 to 51, and the second cell's left edge at 51 covers 49 to
    // 52. The two outlines overlap, so no class colour shows between the cells.
    g_cells = {RECT{10, 10, 50, 50}, RECT{51, 10, 90, 50}};
    const HWND grid = Create("Grid", WS_EX_LAYERED, 100, 60);
    // The alpha of 91 applies when the window is shown. Its surface keeps the colours as drawn, so
    // the samples below are all opaque.
    ASSERT_TRUE(SetLayeredWindowAttributes(grid, 0, 91, LWA_ALPHA));
    Pump();
    const auto pixels = CopyWindowSurface(grid);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(std::make_pair(pixels->width, pixels->height), std::make_pair(100, 60));
    const struct {
        int x;
        int y;
        std::uint32_t argb;
        const char* what;
    } spots[] = {
        {5, 5, kClassArgb, "outside the cells: erased with the class brush"},
        {7, 30, kClassArgb, "just outside the left pen"},
        {8, 30, kPenArgb, "the left pen, 2 outside"},
        {11, 30, kPenArgb, "the left pen, 2 inside"},
        {12, 30, kWhite, "a cell's inside: the DC's white brush"},
        {47, 30, kWhite, "before the shared edge"},
        {50, 30, kPenArgb, "where the two cells' pens meet"},
        {53, 30, kWhite, "the second cell"},
        {30, 8, kPenArgb, "the top pen"},
        {30, 51, kPenArgb, "the bottom pen, 2 outside"},
        {30, 52, kClassArgb, "below the bottom pen"},
        {95, 55, kClassArgb, "the far corner"},
    };
    for (const auto& spot : spots) {
        EXPECT_EQ(At(*pixels, spot.x, spot.y), spot.argb) << spot.what;
    }
    // Starts at a value other than the expected 0, so that reading 0 shows it was really written.
    COLORREF key = 1;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(grid, &key, &alpha, &flags));
    EXPECT_EQ(std::make_tuple(key, alpha, flags), std::make_tuple(COLORREF{0}, BYTE{91}, LWA_ALPHA));
    EXPECT_FALSE(LayeredWindowImageForTest(grid));
}

TEST_F(WindowPaintingTest, ALayeredWindowKeepsEitherItsAttributesOrItsImage)
{
    const HWND layered = Create("Plain", WS_EX_LAYERED, 4, 4);
    const HWND plain = Create("Plain", 0, 4, 4);
    SetLastError(0);
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 91, LWA_ALPHA));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A flag that is neither the alpha nor the key one is refused, and the query after it shows
    // that nothing was stored.
    EXPECT_FALSE(SetLayeredWindowAttributes(layered, 0, 91, 0x10));
    // All three outputs may be null; the return value alone tells whether attributes are set.
    EXPECT_FALSE(GetLayeredWindowAttributes(layered, nullptr, nullptr, nullptr)) << "never set";

    ASSERT_TRUE(SetLayeredWindowAttributes(layered, 0xC38500, 255, LWA_ALPHA));
    const HDC memory = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(memory, 4, 4);
    // The bitmap's contents do not matter here, only that giving the window an image drops its
    // attributes.
    SelectObject(memory, bitmap);
    const SIZE size{4, 4};
    const POINT origin{};
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, &origin, &size, memory, &origin, 0, &blend, ULW_ALPHA));
    EXPECT_FALSE(GetLayeredWindowAttributes(layered, nullptr, nullptr, nullptr)) << "the image replaced them";
    ASSERT_TRUE(SetLayeredWindowAttributes(layered, 0xC38500, 200, LWA_ALPHA | LWA_COLORKEY));
    EXPECT_FALSE(LayeredWindowImageForTest(layered)) << "and they the image";
    COLORREF key = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(layered, &key, nullptr, nullptr));
    EXPECT_EQ(key, 0xC38500u);
    ASSERT_TRUE(DestroyWindow(layered));
    // The attributes go with the window, so its old handle no longer finds them.
    EXPECT_FALSE(GetLayeredWindowAttributes(layered, &key, nullptr, nullptr));
}

TEST_F(WindowPaintingTest, BeginPaintErasesOnlyWhenAskedAndWithoutABrushLeavesItToTheCaller)
{
    const HWND window = Create("Plain", 0, 20, 10);
    Pump(); // the default procedure paints the class brush
    EXPECT_EQ(At(*CopyWindowSurface(window), 3, 3), kClassArgb);

    const HDC dc = GetDC(window);
    // A black mark drawn outside WM_PAINT. It survives a paint without erasing and disappears in
    // one that erases, so it shows which of the two took place.
    const RECT mark{0, 0, 5, 5};
    ASSERT_TRUE(FillRect(dc, &mark, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    ReleaseDC(window, dc);
    ASSERT_TRUE(InvalidateRect(window, nullptr, FALSE));
    PAINTSTRUCT paint;
    ASSERT_NE(BeginPaint(window, &paint), nullptr);
    // A null rectangle makes the whole client area invalid, and the paint rectangle reports all of
    // it.
    EXPECT_EQ(paint.rcPaint, (RECT{0, 0, 20, 10}));
    // False because no erasing was asked for. In the Bare case further down it is true: erasing
    // was due but there was no brush, so the job is left to the caller.
    EXPECT_FALSE(paint.fErase);
    EndPaint(window, &paint);
    EXPECT_EQ(At(*CopyWindowSurface(window), 3, 3), 0xFF000000u) << "not erased";

    ASSERT_TRUE(InvalidateRect(window, nullptr, TRUE));
    Pump();
    EXPECT_EQ(At(*CopyWindowSurface(window), 3, 3), kClassArgb);

    const HWND bare = Create("Bare", 0, 5, 5);
    ASSERT_NE(BeginPaint(bare, &paint), nullptr);
    EXPECT_TRUE(paint.fErase) << "no class brush";
    EndPaint(bare, &paint);
    EXPECT_EQ(At(*CopyWindowSurface(bare), 2, 2), 0u);
}

TEST_F(WindowPaintingTest, TheSurfaceFollowsTheWindowsSizeAndKeepsWhatStillFits)
{
    const HWND window = Create("Plain", 0, 20, 10);
    Pump();
    // Wider but lower: of the old 20 x 10 surface the part that fits both sizes is 20 x 5. Its
    // last pixel is (19, 4), while x from 20 on is new and zero.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 30, 5, SWP_NOMOVE | SWP_NOZORDER));
    auto pixels = CopyWindowSurface(window);
    EXPECT_EQ(std::make_pair(pixels->width, pixels->height), std::make_pair(30, 5));
    EXPECT_EQ(At(*pixels, 19, 4), kClassArgb);
    EXPECT_EQ(At(*pixels, 25, 2), 0u) << "new, not yet painted";
    Pump();
    EXPECT_EQ(At(*CopyWindowSurface(window), 25, 2), kClassArgb);
}

TEST_F(WindowPaintingTest, GoneAndOtherApplicationsWindowsHaveNoSurface)
{
    VirtualDesktop desktop;
    DesktopWindow other;
    other.handle = desktop.NextHandle();
    other.className = "Notepad";
    other.style = WS_VISIBLE;
    other.rect = RECT{0, 0, 100, 100};
    desktop.windows.push_back(other);
    ASSERT_TRUE(SetCurrentDesktop(desktop));
    // A window described only by the desktop's data, with no window procedure here, unlike the one
    // created and destroyed next.
    const auto foreign = reinterpret_cast<HWND>(other.handle);
    const HWND gone = Create("Plain", 0, 5, 5);
    ASSERT_TRUE(DestroyWindow(gone));
    PAINTSTRUCT paint;
    for (const HWND window : {foreign, gone}) {
        EXPECT_FALSE(CopyWindowSurface(window));
        EXPECT_EQ(BeginPaint(window, &paint), nullptr);
    }
    // A destroyed window gives no DC at all, whereas the other application's window below still
    // gets one.
    EXPECT_EQ(GetDC(gone), nullptr);
    // Another application's DC tells the screen's resolution and draws on nothing.
    const HDC dc = GetDC(foreign);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    // There are no pixels behind this DC, so code that draws through it must allow for null.
    EXPECT_EQ(SelectedPixels(dc), nullptr);
    EXPECT_EQ(ReleaseDC(foreign, dc), 1);
    EXPECT_EQ(LiveGdiObjectsForTest(), 1u) << "only the class brush";
}

// However a window goes, its surface and its layered image go with it, not
// at some later window's first paint; a hidden window gives back its surface
// (shown again it is painted anew) but keeps its image, which shows unpainted.
TEST_F(WindowPaintingTest, AWindowThatGoesOrHidesGivesBackItsSurface)
{
    enum class Ending { Destroyed, ParentDestroyed, ThreadEnded, Hidden, HiddenByPosition };
    const struct {
        const char* what;
        Ending ending;
    } cases[] = {
        {"destroyed", Ending::Destroyed},
        {"its parent destroyed", Ending::ParentDestroyed},
        {"its thread ended", Ending::ThreadEnded},
        {"hidden", Ending::Hidden},
        {"hidden by its position", Ending::HiddenByPosition},
    };
    // One DC with a 40 x 30 bitmap supplies the layered image in every case.
    const HDC memory = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(memory, 40, 30);
    SelectObject(memory, bitmap);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case and compared with afterwards, so surfaces held from elsewhere
        // do not matter. Where there is a parent, its surface has to go as well to get back to
        // this number.
        const std::size_t before = WindowSurfacesHeld();
        HWND parent = nullptr;
        HWND window = nullptr;
        // Creates the window, paints it and gives it an image, so that both kinds of pixels exist
        // before the ending. The handles go into the outer variables, because the checks need them
        // after the lambda, and possibly its thread, has finished.
        const auto show = [&] {
            if (c.ending == Ending::ParentDestroyed) {
                parent = Create("Plain", 0, 60, 60);
                window = CreateWindowEx(WS_EX_LAYERED, "Plain", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 30, parent,
                                        nullptr, nullptr, nullptr);
            } else {
                window = Create("Plain", WS_EX_LAYERED, 40, 30);
            }
            // Messages go to the thread that created the window, so the pumping has to happen in
            // here and not after the thread has ended.
            Pump();
            const SIZE size{40, 30};
            const POINT origin{};
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            ASSERT_TRUE(UpdateLayeredWindow(window, nullptr, &origin, &size, memory, &origin, 0, &blend, ULW_ALPHA));
            ASSERT_TRUE(LayeredWindowImageForTest(window));
            ASSERT_GT(WindowSurfacesHeld(), before) << "painted";
        };
        switch (c.ending) {
        case Ending::ThreadEnded:
            // No window is destroyed by hand: the end of the thread has to do it. Joining makes
            // sure that it is over before anything is counted.
            std::thread(show).join();
            break;
        case Ending::Hidden:
            show();
            EXPECT_TRUE(ShowWindow(window, SW_HIDE));
            break;
        case Ending::HiddenByPosition:
            show();
            // The zeros for position and size are ignored because of the two NOMOVE and NOSIZE
            // flags, so nothing but the visibility changes.
            ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE));
            break;
        default:
            show();
            // Destroying the parent must take the child along. In the plain case there is no
            // parent and the window itself is destroyed.
            ASSERT_TRUE(DestroyWindow(parent != nullptr ? parent : window));
        }
        EXPECT_EQ(WindowSurfacesHeld(), before);
        const bool hidden = c.ending == Ending::Hidden || c.ending == Ending::HiddenByPosition;
        EXPECT_EQ(IsWindow(window), hidden);
        // The image follows the window's life and not its visibility, so it is still there in the
        // two hidden cases.
        EXPECT_EQ(LayeredWindowImageForTest(window).has_value(), hidden);
        if (hidden) {
            ShowWindow(window, SW_SHOW);
            Pump();
            // The old surface was given up on hiding, so the class colour can only come from a new
            // paint.
            EXPECT_EQ(At(*CopyWindowSurface(window), 20, 15), kClassArgb) << "painted again";
            // The hidden cases leave their window alive, and it must not linger into the next
            // round's count.
            ASSERT_TRUE(DestroyWindow(window));
        }
    }
}

TEST_F(WindowPaintingTest, GdiplusDrawsOnAWindowsDc)
{
    // Bare has no brush, so pixels that the drawing does not touch stay 0 and its edge can be
    // seen.
    const HWND window = Create("Bare", 0, 8, 8);
    Pump();
    const HDC dc = GetDC(window);
    Gdiplus::GpGraphics* graphics = nullptr;
    ASSERT_EQ(Gdiplus::GdipCreateFromHDC(dc, &graphics), Gdiplus::Ok);
    Gdiplus::GpBitmap* bitmap = nullptr;
    ASSERT_EQ(Gdiplus::GdipCreateBitmapFromScan0(2, 2, &bitmap), Gdiplus::Ok);
    Gdiplus::GpGraphics* onBitmap = nullptr;
    ASSERT_EQ(Gdiplus::GdipGetImageGraphicsContext(bitmap, &onBitmap), Gdiplus::Ok);
    EXPECT_EQ(Gdiplus::GdipGraphicsClear(onBitmap, 0xFF00FF00u), Gdiplus::Ok);
    // The 2 x 2 picture is stretched to 4 x 4 at (4, 4) and so covers 4 to 7 both ways: (6, 6) is
    // inside and (3, 3) just outside.
    EXPECT_EQ(Gdiplus::GdipDrawImageRectI(graphics, bitmap, 4, 4, 4, 4), Gdiplus::Ok);
    EXPECT_EQ(At(*CopyWindowSurface(window), 6, 6), 0xFF00FF00u);
    EXPECT_EQ(At(*CopyWindowSurface(window), 3, 3), 0u);
    // Both graphics objects go before the bitmap and the DC they draw on.
    Gdiplus::GdipDeleteGraphics(onBitmap);
    Gdiplus::GdipDeleteGraphics(graphics);
    Gdiplus::GdipDisposeImage(bitmap);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
}

} // namespace
} // namespace Platform
