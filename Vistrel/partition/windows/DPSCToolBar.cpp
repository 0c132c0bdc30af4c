/*
 * Draws and runs the layered button strip shown while a screen's grid is customised. CreateToolbar
 * publishes the process-wide instance, Create makes its window, and Show runs layout, placement
 * and drawing in that order, since Place needs the size from LayOut and Redraw reads the window
 * position Place has set. Mouse messages reach the instance through ToolbarWndProc, which turns a
 * cursor point into a button, redraws the looks and posts a command to the grid window found by
 * Place. State is copied out under mutex_, which is not recursive, and the lock is dropped before
 * window calls whose messages come back to ToolbarWndProc and take it again.
 */
#include "Vistrel/partition/windows/DPSCToolBar.h"

#include "Vistrel/partition/CurrentInstance.h"
#include "Vistrel/partition/IDPCustimization.h"
#include "Vistrel/partition/IPartitionManager.h"
#include "Vistrel/partition/layout/RectMath.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/PartitionMgr.h"
#include "Vistrel/partition/windows/DPSCToolBarMetrics.h"
#include "Vistrel/partition/windows/PartitionImages.h"
#include "Vistrel/partition/windows/PartitionOverlayWindows.h"
#include "Vistrel/partition/windows/ToolTipControl.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/tables/ResourceStrings.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/Cursors.h"
#include "Platform/desktop/DpiAwareness.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/ToolTips.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/files/FileSystem.h"
#include "Platform/gdiplus/GdiplusDrawing.h"
#include "Platform/gdiplus/GdiplusGraphics.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/LayeredWindows.h"

#include <array>
#include <vector>

namespace Lumira {

namespace {

using namespace Platform::Gdiplus;

// Counted in UTF-8 bytes: a path of 500 is still loaded, one of 501 is treated as a missing image.
constexpr std::size_t PathLimit = 500;
// UpdateLayeredWindow consults the colour key only with ULW_COLORKEY; Redraw passes ULW_ALPHA, so
// white pixels do not become transparent through it.
constexpr COLORREF ColourKey = 0xFFFFFF;

// What a button needs when the customisation interface gives nothing. The built-in spans are 30
// pixels wide with 5 left free at both ends: save starts at 5 and exit ends at 209 of 214.
struct ButtonInfo {
    // Stem of the image names; ButtonImageNamesLocked adds the look, the DPI suffix and the
    // extension.
    const char* base;
    WPARAM command;
    // String resource id, loaded each time the tooltips are set.
    UINT tooltip;
    // Horizontal span in the built-in 214-pixel toolbar.
    LONG left;
    LONG right;
};

// Indexed by button id - 1.
constexpr std::array<ButtonInfo, DPSCToolBar::ButtonCount> ButtonTable = {{
    {"dp_btn_remove", DPSCToolBar::RemoveLineCommand, 183, 109, 139},
    {"dp_btn_undo", DPSCToolBar::UndoCommand, 180, 74, 104},
    {"dp_btn_save", DPSCToolBar::SaveCommand, 181, 5, 35},
    {"dp_btn_exit", DPSCToolBar::ExitCommand, 182, 179, 209},
    {"dp_btn_eraseall", DPSCToolBar::EraseAllCommand, 184, 144, 174},
}};
// The built-in buttons' vertical span (the product line without a layout of its own).
constexpr LONG BuiltInTop = 5;
constexpr LONG BuiltInBottom = 35;

// The art for a DPI: 200 % from 192, 150 % from 144, else the plain names.
std::string DpiSuffix(std::uint32_t dpi)
{
    // Tested from the highest down, so 192 and above never reach the 150 % case. A DPI of 120 gets
    // the plain names, and so does the 0 that Place stores when it has no grid window.
    if (dpi >= 192) {
        return "_200";
    }
    if (dpi >= 144) {
        return "_150";
    }
    return "";
}

// The cursor in screen coordinates, which the mouse handlers make toolbar-relative by subtracting
// x_ and y_. The point stays at 0,0 if the position cannot be read.
POINT CursorPoint()
{
    POINT point{};
    (void)Platform::GetCursorPos(&point);
    return point;
}

} // namespace

DPSCToolBar::DPSCToolBar(IDesktopPartition* partition, IStorage* storage) : partition_(partition), storage_(storage)
{
    // Gives Size an answer before the first layout; LayOut takes the metrics again later.
    const DPSCToolBarMetrics metrics = DPSCToolBarMetrics::Get();
    width_ = metrics.width;
    height_ = metrics.height;
}

DPSCToolBar::~DPSCToolBar()
{
    // The cache owns its GDI+ bitmaps as raw pointers, so they have to be disposed of explicitly.
    std::lock_guard lock(mutex_);
    FreeImagesLocked();
}

std::shared_ptr<DPSCToolBar> DPSCToolBar::CreateToolbar(IDesktopPartition* partition, IStorage* storage)
{
    if (std::shared_ptr<DPSCToolBar> old = CurrentInstance<DPSCToolBar>::Get()) {
        HWND window = nullptr;
        std::unique_ptr<ToolTipControl> tooltip;
        {
            std::lock_guard lock(old->mutex_);
            // With window_ cleared, ToolbarWndProc no longer matches the old window and hands its
            // messages, the WM_CLOSE below included, to the default procedure, which destroys it.
            window = std::exchange(old->window_, nullptr);
            // Moved to a local so that the control is destroyed after the old toolbar's lock has
            // been released.
            tooltip = std::move(old->tooltip_);
            old->FreeImagesLocked();
            old->buttons_.clear();
        }
        // Closed on its own thread, taking its tooltip with it; WM_QUIT would
        // end the whole window thread's loop.
        if (window != nullptr) {
            (void)Platform::PostMessage(window, WM_CLOSE, 0, 0);
        }
    }
    auto made = std::make_shared<DPSCToolBar>(partition, storage);
    // Published before the buttons are laid out, so a layout that looks the toolbar up through Get
    // already finds the new one.
    CurrentInstance<DPSCToolBar>::Set(made);
    made->ResetButtons();
    return made;
}

std::shared_ptr<DPSCToolBar> DPSCToolBar::Get() { return CurrentInstance<DPSCToolBar>::Get(); }

// Null when there is no partition or when it does not implement the interface; callers then use
// the built-in table and file names.
IDPCustimization* DPSCToolBar::Customisation() const { return dynamic_cast<IDPCustimization*>(partition_); }

// Without a partition the flags are 0, so no screen counts as locked and every button stays
// usable.
std::uint32_t DPSCToolBar::ScreenFlags(std::uint32_t screen) const
{
    return partition_ != nullptr ? partition_->GetFeatureFlagsFor(screen) : 0;
}

bool DPSCToolBar::Create()
{
    WNDCLASSEX windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ToolbarWndProc;
    windowClass.hCursor = Platform::LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = ClassName;
    // A second toolbar in this process finds the class registered by the first.
    (void)Platform::RegisterClassEx(windowClass);

    LONG width = 0;
    HWND owner = nullptr;
    {
        std::lock_guard lock(mutex_);
        // A live window is kept and reported as success. A handle whose window has since been
        // destroyed fails IsWindow, and a new window is made in its place.
        if (window_ != nullptr && Platform::IsWindow(window_)) {
            return true;
        }
        width = DPSCToolBarMetrics::Get().width;
        // Null until Place has found a grid window; the popup is then made without an owner.
        owner = target_;
    }
    // Must run without the lock: creation sends messages to ToolbarWndProc before it returns, and
    // that calls Window, which locks mutex_. Those messages get default handling, as window_ does
    // not hold the new handle yet.
    HWND window = Platform::CreateWindowEx(WS_EX_LAYERED | WS_EX_TOPMOST, ClassName, WindowTitle, WS_POPUP, 0, 0,
                                           width, CreateHeight, owner, nullptr, nullptr, nullptr);
    if (window == nullptr) {
        DebugPrintW("[DPSCToolBar::Create] the toolbar window was not created\n");
        return false;
    }
    auto tooltip = std::make_unique<ToolTipControl>(window, nullptr);
    {
        std::lock_guard lock(mutex_);
        window_ = window;
        // A control that got no window is dropped, which makes SetTooltips and TooltipWindow treat
        // the toolbar as having no tooltips.
        tooltip_ = tooltip->Window() != nullptr ? std::move(tooltip) : nullptr;
    }
    // The control is new and holds no tools, so there is nothing to delete first.
    SetTooltips(false);
    return true;
}

HWND DPSCToolBar::Window() const
{
    std::lock_guard lock(mutex_);
    return window_;
}

HWND DPSCToolBar::TooltipWindow() const
{
    std::lock_guard lock(mutex_);
    return tooltip_ ? tooltip_->Window() : nullptr;
}

void DPSCToolBar::TakeMetricsLocked()
{
    const DPSCToolBarMetrics metrics = DPSCToolBarMetrics::Get();
    width_ = metrics.width;
    height_ = metrics.height;
}

void DPSCToolBar::LayOut()
{
    std::uint32_t screen = 0;
    {
        std::lock_guard lock(mutex_);
        screen = screen_;
    }
    // The layout calls back into SetButtonRect and SetTooltips: not under the lock.
    if (IDPCustimization* customisation = Customisation()) {
        // Buttons the customisation does not set keep their earlier rectangles here; only
        // ResetButtons empties the map beforehand.
        customisation->LayoutToolbar(screen, this);
    } else {
        for (std::uint32_t id = 1; id <= ButtonCount; ++id) {
            const ButtonInfo& info = ButtonTable[id - 1];
            SetButtonRect(id, RECT{info.left, BuiltInTop, info.right, BuiltInBottom});
        }
    }
    std::lock_guard lock(mutex_);
    // Read after the layout, so that a size changed in the shared metrics while laying out is the
    // one kept.
    TakeMetricsLocked();
}

void DPSCToolBar::ResetButtons()
{
    {
        std::lock_guard lock(mutex_);
        buttons_.clear();
    }
    LayOut();
}

void DPSCToolBar::SetButtonRect(std::uint32_t button, const RECT& rect)
{
    std::lock_guard lock(mutex_);
    buttons_[button] = rect;
}

// Registers one tool per button over its current rectangle. Pass replace when the tools already
// exist, so that each is deleted before it is added again with its new rectangle and text.
void DPSCToolBar::SetTooltips(bool replace)
{
    HWND tooltip = nullptr;
    HWND window = nullptr;
    std::map<std::uint32_t, RECT> buttons;
    {
        std::lock_guard lock(mutex_);
        tooltip = tooltip_ ? tooltip_->Window() : nullptr;
        window = window_;
        buttons = buttons_;
    }
    if (tooltip == nullptr) {
        return;
    }
    // Sent outside the lock: the tooltip answers on the window thread.
    for (std::uint32_t tool = 0; tool < ButtonCount; ++tool) {
        const std::uint32_t id = tool + 1;
        // Has to outlive the messages below, which carry a pointer to its characters; SendMessage
        // returns only once they are handled.
        std::u16string text = Platform::Utf8ToUtf16(LoadResString(ButtonTable[tool].tooltip));
        TOOLINFOW info;
        info.cbSize = TooltipInfoSize;
        // The control subclasses the toolbar window to watch the mouse itself, so ToolbarWndProc
        // relays nothing to it.
        info.uFlags = TTF_SUBCLASS;
        info.hwnd = window;
        // Together with hwnd this identifies the tool, so deleting and adding must use the same
        // number. It is the button id less one: save, id 3, is tool 2.
        info.uId = tool;
        const auto found = buttons.find(id);
        // A button without a rectangle gets an empty one, which leaves its tooltip no area to
        // appear over.
        info.rect = found != buttons.end() ? found->second : RECT{};
        info.lpszText = text.data();
        if (replace) {
            (void)Platform::SendMessage(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
        (void)Platform::SendMessage(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
    (void)Platform::SendMessage(tooltip, TTM_ACTIVATE, TRUE, 0);
}

// Finds the grid window and work area of the toolbar's screen, settles the DPI, lays out again if
// that changed, then moves and shows the window. The new layout has to come before the position is
// worked out, because it may change the width.
void DPSCToolBar::Place()
{
    std::uint32_t screen = 0;
    {
        std::lock_guard lock(mutex_);
        screen = screen_;
    }
    HWND target = nullptr;
    RECT work{};
    const std::shared_ptr<IPartitionManager> current = CurrentPartitionManager();
    // Without a manager of this type target stays null and the work area all zero, the same as
    // when the screen has no grid window.
    if (auto* manager = dynamic_cast<PartitionMgr*>(current.get())) {
        for (const auto& [grid, index] : PartitionOverlay::GridWindows()) {
            if (index != screen) {
                continue;
            }
            if (const std::optional<DisplayArea> area = manager->DisplayAreaOf(index)) {
                target = grid;
                work = area->workArea;
                break;
            }
        }
    }
    // Without high-DPI art the toolbar stays at 96, so the plain names are used on every screen.
    std::uint32_t dpi = 96;
    if (HasHiDpiArt()) {
        dpi = target != nullptr ? Platform::GetDpiForWindow(target) : 0;
    }
    bool relayout = false;
    {
        std::lock_guard lock(mutex_);
        target_ = target;
        // Compared before dpi_ is overwritten, so that only a real change costs a new layout.
        relayout = dpi != dpi_;
        dpi_ = dpi;
    }
    // The built-in rectangles do not depend on the DPI, so only a customisation is asked again.
    if (relayout && Customisation() != nullptr) {
        LayOut();
    }
    HWND window = nullptr;
    LONG width = 0;
    LONG height = 0;
    {
        // With a width of 214 and a work area ending at 1920 and starting at 0, x is 1920 - 214 -
        // 10 = 1696 and y is 13. With no grid window the area is all zero and x becomes -224.
        std::lock_guard lock(mutex_);
        // Without a grid window the toolbar waits off the left edge.
        x_ = work.right - width_ - RightGap;
        y_ = work.top + TopGap;
        window = window_;
        width = width_;
        height = height_;
    }
    // Moved outside the lock: SetWindowPos sends messages to the window's own thread, whose
    // procedure needs the lock to answer.
    if (window != nullptr) {
        LONG x = 0;
        LONG y = 0;
        {
            std::lock_guard lock(mutex_);
            x = x_;
            y = y_;
        }
        (void)Platform::SetWindowPos(window, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
}

// The 200 % background stands for the whole high-DPI set: if it is missing, the 150 % art is not
// used either.
bool DPSCToolBar::HasHiDpiArt() const
{
    const std::string path = ResolvePartitionImage(storage_, "dp_background_200.png");
    return !path.empty() && Platform::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

std::string DPSCToolBar::BackgroundNameLocked() const
{
    std::string name;
    // Asked with mutex_ held, so the customisation must answer without calling back into the
    // toolbar's locking methods. The same holds for the button images and IsToolbarButtonShown.
    if (IDPCustimization* customisation = Customisation();
        customisation != nullptr && customisation->GetToolbarBackground(dpi_, name)) {
        return name;
    }
    return "dp_background" + DpiSuffix(dpi_) + ".png";
}

DPSCToolBar::ImageNames DPSCToolBar::ButtonImageNamesLocked(std::uint32_t button) const
{
    ImageNames names;
    if (IDPCustimization* customisation = Customisation();
        customisation != nullptr &&
        customisation->GetToolbarButtonImages(dpi_, button, names.normal, names.hover, names.pressed, names.disabled)) {
        return names;
    }
    // Keeps an unknown id from indexing outside the table.
    if (button < 1 || button > ButtonCount) {
        return names;
    }
    const std::string base = ButtonTable[button - 1].base;
    const std::string suffix = DpiSuffix(dpi_);
    // At 144 DPI the normal look of button 3 is dp_btn_save_off_150.png.
    names.normal = base + "_off" + suffix + ".png";
    names.hover = base + "_over" + suffix + ".png";
    names.pressed = base + "_down" + suffix + ".png";
    // The built-in art has no disabled picture of its own, so a locked button shows the hover one.
    names.disabled = names.hover;
    return names;
}

// The cache keeps ownership: callers must not dispose of the bitmap, and the pointer is good only
// until FreeImagesLocked runs.
GpBitmap* DPSCToolBar::LoadToolbarImageLocked(const std::string& name)
{
    if (const auto found = images_.find(name); found != images_.end()) {
        return found->second;
    }
    std::string path = ResolvePartitionImage(storage_, name);
    if (path.size() > PathLimit) {
        path.clear();
    }
    GpBitmap* bitmap = nullptr;
    // An empty path short-circuits the load. On failure the pointer is set to null explicitly, so
    // nothing depends on what the failed call left in it.
    if (path.empty() || GdipCreateBitmapFromFile(Platform::Utf8ToUtf16(path).c_str(), &bitmap) != Ok) {
        bitmap = nullptr;
    }
    // A file that could not be read is remembered as drawing nothing.
    images_[name] = bitmap;
    return bitmap;
}

// Draws the buttons onto the cached background and returns that same bitmap, which still belongs
// to the cache. Null means there is no background; if no graphics can be made for it, it comes
// back without new drawing.
GpBitmap* DPSCToolBar::ComposeLocked(std::uint32_t flags)
{
    GpBitmap* background = LoadToolbarImageLocked(BackgroundNameLocked());
    if (background == nullptr) {
        return nullptr;
    }
    GpGraphics* graphics = nullptr;
    if (GdipGetImageGraphicsContext(background, &graphics) != Ok) {
        return background;
    }
    IDPCustimization* customisation = Customisation();
    const std::uint32_t hot = hot_.load();
    for (std::uint32_t id = 1; id <= ButtonCount; ++id) {
        if (customisation != nullptr && !customisation->IsToolbarButtonShown(screen_, id)) {
            continue;
        }
        const auto rect = buttons_.find(id);
        if (rect == buttons_.end()) {
            continue;
        }
        const ImageNames names = ButtonImageNamesLocked(id);
        const std::string* pick = &names.normal;
        // The lock outranks hover and press, so on a locked screen remove and erase all keep the
        // disabled look under the cursor. Undo, save and exit are not affected.
        if ((id == Remove || id == EraseAll) && (flags & PartitionFeature::ScreenLocked) != 0) {
            pick = &names.disabled;
        } else if (hot == id) {
            // pressed_ belongs to the toolbar, not to one button: dragging with the mouse down
            // moves the pressed look to whichever button is hot.
            pick = pressed_ ? &names.pressed : &names.hover;
        }
        if (pick->empty()) {
            continue;
        }
        if (GpBitmap* image = LoadToolbarImageLocked(*pick)) {
            (void)GdipDrawImageI(graphics, image, rect->second.left, rect->second.top);
        }
    }
    (void)GdipDeleteGraphics(graphics);
    return background;
}

// Builds the picture in a memory bitmap and hands it to the layered window whole, which is why
// WM_PAINT draws nothing. Without a window it returns at once.
void DPSCToolBar::Redraw()
{
    HWND window = Window();
    if (window == nullptr) {
        return;
    }
    const LONG_PTR exStyle = Platform::GetWindowLongPtr(window, GWL_EXSTYLE);
    // UpdateLayeredWindow fails on a window that lacks this style, so it is put back if something
    // removed it.
    if ((exStyle & WS_EX_LAYERED) == 0) {
        (void)Platform::SetWindowLongPtr(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    }
    std::uint32_t screen = 0;
    {
        std::lock_guard lock(mutex_);
        screen = screen_;
    }
    // Asked before the lock is taken, since the partition is called for the answer.
    const std::uint32_t flags = ScreenFlags(screen);

    HDC screenDc = Platform::GetDC(nullptr);
    HDC memory = Platform::CreateCompatibleDC(screenDc);
    // As large as the screen, so it has room for the toolbar whatever its size; only the top-left
    // width by height part is drawn and shown.
    HBITMAP bitmap = Platform::CreateCompatibleBitmap(screenDc, Platform::GetDeviceCaps(screenDc, HORZRES),
                                                      Platform::GetDeviceCaps(screenDc, VERTRES));
    HGDIOBJ old = bitmap != nullptr ? Platform::SelectObject(memory, bitmap) : nullptr;
    LONG width = 0;
    LONG height = 0;
    {
        std::lock_guard lock(mutex_);
        width = width_;
        height = height_;
        GpGraphics* graphics = nullptr;
        if (bitmap != nullptr && GdipCreateFromHDC(memory, &graphics) == Ok) {
            if (GpBitmap* picture = ComposeLocked(flags)) {
                (void)GdipDrawImageRectRectI(graphics, picture, 0, 0, width, height, 0, 0, width, height, UnitPixel,
                                             nullptr, nullptr, nullptr);
            }
            (void)GdipDeleteGraphics(graphics);
        }
    }
    // The window's present place is passed back as the position, so the update changes the picture
    // without moving the toolbar.
    RECT placed{};
    (void)Platform::GetWindowRect(window, &placed);
    POINT position{placed.left, placed.top};
    SIZE size{width, height};
    POINT source{0, 0};
    BLENDFUNCTION blend;
    // Full constant alpha leaves transparency to the per-pixel alpha of the picture.
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    if (bitmap != nullptr &&
        !Platform::UpdateLayeredWindow(window, screenDc, &position, &size, memory, &source, ColourKey, &blend,
                                       ULW_ALPHA)) {
        DebugPrintW("[DPSCToolBar::Redraw] the layered window took no picture\n");
    }
    // GDI does not delete a bitmap that is still selected into a DC, so the old object goes back
    // first.
    if (old != nullptr) {
        (void)Platform::SelectObject(memory, old);
    }
    if (bitmap != nullptr) {
        (void)Platform::DeleteObject(bitmap);
    }
    (void)Platform::DeleteMemoryDC(memory);
    (void)Platform::ReleaseDC(nullptr, screenDc);
}

void DPSCToolBar::Show()
{
    // The window itself is made on the window thread, with the overlay windows.
    ResetButtons();
    {
        std::lock_guard lock(mutex_);
        state_ = Shown;
    }
    // Without a window the position, target and DPI are still recorded, and Redraw has nothing to
    // do.
    Place();
    Redraw();
    if (HWND window = Window()) {
        (void)Platform::ShowWindow(window, SW_SHOWNOACTIVATE);
    }
}

// Only the state and visibility change; screen, layout and cached images stay for the next Show.
void DPSCToolBar::Hide()
{
    HWND window = nullptr;
    {
        std::lock_guard lock(mutex_);
        state_ = Hidden;
        window = window_;
    }
    if (window != nullptr) {
        (void)Platform::ShowWindow(window, SW_HIDE);
    }
}

void DPSCToolBar::FollowScreen(std::uint32_t screen)
{
    bool follow = false;
    {
        std::lock_guard lock(mutex_);
        // The same screen again costs no redraw and keeps the image cache.
        if (screen == screen_) {
            return;
        }
        // The cached background has the old screen's buttons drawn into it; dropping it makes the
        // next Redraw load a fresh one.
        FreeImagesLocked();
        screen_ = screen;
        // While hidden only the screen number is recorded, and the next Show places the toolbar
        // there.
        follow = state_ == Shown;
    }
    if (follow) {
        Place();
        Redraw();
    }
}

void DPSCToolBar::FreeImages()
{
    std::lock_guard lock(mutex_);
    FreeImagesLocked();
}

void DPSCToolBar::FreeImagesLocked()
{
    for (auto& [name, bitmap] : images_) {
        if (bitmap != nullptr) {
            (void)GdipDisposeImage(bitmap);
        }
    }
    // Forgets failed loads too, so those files are tried again at the next drawing.
    images_.clear();
}

// Does not redraw; the caller does that when the answer is true.
bool DPSCToolBar::ClearHot() { return hot_.exchange(0) != 0; }

std::uint32_t DPSCToolBar::ButtonAtLocked(POINT relative) const
{
    // The map runs in ascending id, so the lowest id wins where rectangles overlap. In the
    // built-in layout 120,20 is remove, while 106,20 falls in the gap after undo and gives 0.
    for (const auto& [id, rect] : buttons_) {
        if (RectHolds(rect, relative)) {
            return id;
        }
    }
    return 0;
}

void DPSCToolBar::OnToolbarMouseMove(POINT point)
{
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        // With the toolbar at 1696,13 a cursor at 1780,30 becomes 84,17, which is undo in the
        // built-in layout.
        const std::uint32_t button = ButtonAtLocked(POINT{point.x - x_, point.y - y_});
        // The exchange yields the previous button, so moving about within one button does not
        // rebuild the picture.
        changed = hot_.exchange(button) != button;
    }
    if (changed) {
        Redraw();
    }
    (void)Platform::SetCursor(Platform::LoadCursor(nullptr, IDC_ARROW));
}

void DPSCToolBar::OnToolbarButtonDown(POINT point)
{
    {
        std::lock_guard lock(mutex_);
        // Set here as well, because a press need not follow a mouse move. A press outside the
        // buttons stores 0, and no button then looks pressed.
        hot_ = ButtonAtLocked(POINT{point.x - x_, point.y - y_});
        pressed_ = true;
    }
    Redraw();
}

void DPSCToolBar::OnToolbarButtonUp(POINT point)
{
    HWND target = nullptr;
    std::uint32_t button = 0;
    std::uint32_t screen = 0;
    {
        std::lock_guard lock(mutex_);
        // The release decides, whatever button the press was on.
        button = ButtonAtLocked(POINT{point.x - x_, point.y - y_});
        hot_ = button;
        // Taken in the same locked step as the hit test, so button, target and screen belong
        // together even if FollowScreen runs meanwhile.
        target = target_;
        screen = screen_;
    }
    if (button >= 1 && button <= ButtonCount) {
        const bool lockable = button == Remove || button == EraseAll;
        // The lock is asked again at the release, since the disabled look alone stops no click.
        // The command is posted, not sent, so the grid editor handles it after this returns: save
        // arrives as WM_COMMAND with 102.
        if (!lockable || (ScreenFlags(screen) & PartitionFeature::ScreenLocked) == 0) {
            (void)Platform::PostMessage(target, WM_COMMAND, ButtonTable[button - 1].command, 0);
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Cleared before the redraw, so the button under the cursor falls back to its hover look.
        pressed_ = false;
    }
    Redraw();
}

LRESULT DPSCToolBar::ToolbarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The shared pointer keeps the toolbar alive through this message even if CreateToolbar
    // replaces it meanwhile.
    std::shared_ptr<DPSCToolBar> toolbar = Get();
    // True for a replaced toolbar's window and for messages that arrive while Create is still
    // making the new one.
    if (!toolbar || toolbar->Window() != window) {
        return Platform::DefWindowProc(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_MOUSEMOVE:
        toolbar->OnToolbarMouseMove(CursorPoint());
        return 0;
    case WM_LBUTTONDOWN:
        toolbar->OnToolbarButtonDown(CursorPoint());
        return 0;
    case WM_LBUTTONUP:
        toolbar->OnToolbarButtonUp(CursorPoint());
        return 0;
    // Without validating the area Windows would go on sending WM_PAINT.
    case WM_PAINT: {
        // Drawn by Redraw only; the paint request is answered.
        (void)Platform::ValidateRect(window, nullptr);
        return 0;
    }
    default:
        return Platform::DefWindowProc(window, message, wParam, lParam);
    }
}

std::uint32_t DPSCToolBar::Screen() const
{
    std::lock_guard lock(mutex_);
    return screen_;
}

HWND DPSCToolBar::Target() const
{
    std::lock_guard lock(mutex_);
    return target_;
}

// Screen coordinates worked out by the last Place, 0,0 before it; x is negative if that found no
// grid window.
POINT DPSCToolBar::Position() const
{
    std::lock_guard lock(mutex_);
    return POINT{x_, y_};
}

SIZE DPSCToolBar::Size() const
{
    std::lock_guard lock(mutex_);
    return SIZE{width_, height_};
}

std::int32_t DPSCToolBar::GetState() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

std::uint32_t DPSCToolBar::Hot() const { return hot_.load(); }

bool DPSCToolBar::Pressed() const
{
    std::lock_guard lock(mutex_);
    return pressed_;
}

// 96 until Place finds otherwise; 0 when high-DPI art exists but the screen has no grid window.
std::uint32_t DPSCToolBar::Dpi() const
{
    std::lock_guard lock(mutex_);
    return dpi_;
}

std::map<std::uint32_t, RECT> DPSCToolBar::Buttons() const
{
    std::lock_guard lock(mutex_);
    return buttons_;
}

std::map<std::string, bool> DPSCToolBar::CachedImages() const
{
    std::lock_guard lock(mutex_);
    std::map<std::string, bool> names;
    for (const auto& [name, bitmap] : images_) {
        // False marks a file that was tried and could not be loaded.
        names[name] = bitmap != nullptr;
    }
    return names;
}

} // namespace Lumira
