/*
 * Adapts the base plug-in to one product line by overriding where layouts come from, which windows
 * may snap and how the editing toolbar and thumbnails look. Loading comes first:
 * LoadDisplayLayouts points the settings at this line's folder, fills grid slots 1 to 3 of each
 * screen and stores the screen's layout type through the base. After that, choosing a template
 * spreads it to every screen, and the latest choice is remembered in an atomic that SetLayoutType,
 * ShowGrids and the loader write. Storing, messages and events stay with the base, whose virtual
 * calls lead back into the overrides here.
 */
#include "Vistrel/partition/DPPlugin_Vistrel.h"

#include "Vistrel/partition/layout/BuiltInLayouts.h"
#include "Vistrel/partition/layout/LayoutTypes.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/windows/DPSCToolBarMetrics.h"
#include "Vistrel/partition/windows/IDPSCToolBar.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/system/AppRegistryValues.h"

#include "Platform/desktop/RectMath.h"
#include "Platform/desktop/Window.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/GdiplusDrawing.h"

#include <algorithm>
#include <array>

namespace Lumira {

namespace {

constexpr std::string_view TemplateTypeValue = "TemplateType";
constexpr std::size_t TitleLimit = 499;

} // namespace

DPPlugin_Vistrel::DPPlugin_Vistrel(IProduct* owner)
    : DesktopPartitonPlugin(owner), makerToolTitles_(GetNoSnapWindowTitles())
{
}

// Stops here, while this class's overrides still exist; once the base destructor runs, virtual
// calls no longer reach them. The base calls the same routine again, which then skips OnStop
// because the stopped flag is set.
DPPlugin_Vistrel::~DPPlugin_Vistrel() { StopBeforeDestruction(); }

std::uint32_t DPPlugin_Vistrel::GetFeatureFlags() { return PartitionFeature::ProductVariant; }

// The enabled flag counts only with the product adapter present; without it the base's
// OnSystemEvent drops window events even if the flag is on.
bool DPPlugin_Vistrel::IsEnabled() { return TestSystemInfo::HasProductAdapter() && EnabledFlag(); }

std::int32_t DPPlugin_Vistrel::SetLayoutType(std::uint32_t display, std::int32_t layoutType)
{
    if (!IsTemplateLayout(layoutType)) {
        return DesktopPartitonPlugin::SetLayoutType(display, layoutType);
    }
    // Remembered before the loop, so a listener woken by a screen's change already reads the new
    // type from GetCurrentTemplateType. The display argument plays no part for templates.
    currentTemplateType_.store(layoutType);
    std::vector<DisplayInfo> screens;
    if (Displays() != nullptr && Displays()->GetScreens(screens)) {
        for (const DisplayInfo& record : screens) {
            DesktopPartitonPlugin::SetLayoutType(Displays()->GetScreenNumber(record.displayId), layoutType);
        }
    }
    return layoutType;
}

void DPPlugin_Vistrel::ShowGrids(std::uint32_t display, std::int32_t templateIndex)
{
    if (templateIndex >= 1 && templateIndex <= 3) {
        // Index 1 maps to Template1 and index 3 to Template1 + 2; index 0, which ShowGridsDefault
        // passes, leaves the remembered template alone.
        currentTemplateType_.store(LayoutTypes::Template1 + templateIndex - 1);
    }
    DesktopPartitonPlugin::ShowGrids(display, templateIndex);
}

std::int32_t DPPlugin_Vistrel::GetCurrentTemplateType() { return currentTemplateType_.load(); }

bool DPPlugin_Vistrel::GetTemplateLayoutTypes(std::vector<std::int32_t>& types)
{
    types = {21, 22, 23, 24, 5, 6, 7, 8, 4, 3, 25, 26, 20, 0, 29, 30, 31};
    return true;
}

bool DPPlugin_Vistrel::GetDefaultGrid(std::uint32_t, DPRects& rects)
{
    // The list is input too: a single rectangle carries a layout type in its left field, so one
    // with left 5 asks for layout 5. It has to be read before the clear below. An empty or longer
    // list means the four columns.
    const std::int32_t type =
        rects.size() == 1 ? static_cast<std::int32_t>(Platform::TruncatedLong(rects[0].left)) : LayoutTypes::DefaultGrid;
    rects.clear();
    if (type != LayoutTypes::DefaultGrid) {
        GetBuiltInLayoutRects(type, rects);
    } else {
        rects = {{0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}};
    }
    return true;
}

bool DPPlugin_Vistrel::GetBuiltInLayoutRects(std::int32_t layoutType, DPRects& rects)
{
    return BuiltInLayouts::GetFullLayoutRects(layoutType, rects);
}

bool DPPlugin_Vistrel::GetStoredGridRects(std::uint32_t display, DPRects& rects, std::int32_t templateIndex)
{
    // Unlike the base there is no registry fallback: false tells LoadDisplayLayouts to seed the
    // slot from the template type.
    rects.clear();
    return Settings().LoadCustomGrid(ScreenOf(display), rects, templateIndex) && !rects.empty();
}

std::int32_t DPPlugin_Vistrel::GetTemplateType(std::uint32_t display)
{
    std::int32_t type = DefaultTemplateType;
    templateTypes_.Get(ScreenOf(display), type);
    return type;
}

void DPPlugin_Vistrel::LoadDisplayLayouts()
{
    templateTypes_.Clear();
    const std::string folder = DPSettings::DefaultDataFolder() + "\\NKVL";
    if (const auto host = Platform::MapWindowsPath(folder)) {
        static_cast<void>(Platform::CreateDirectoryChain(*host));
    }
    Settings().SetDataFolder(folder);
    std::vector<DisplayInfo> screens;
    IDisplay* displays = Displays();
    if (displays == nullptr || !displays->GetScreens(screens)) {
        return;
    }
    IStorage* storage = Storage();
    for (const DisplayInfo& record : screens) {
        const std::uint32_t screen = displays->GetScreenNumber(record.displayId);
        const std::int32_t type = ReadStoredLayoutType(screen);
        std::string identity;
        displays->GetDisplayUid(record, identity);
        const auto templateType = static_cast<std::int32_t>(
            storage != nullptr ? storage->GetDword(IStorage::UserHive, TemplateTypeValue, DefaultTemplateType, identity)
                               : DefaultTemplateType);
        templateTypes_.Set(screen, templateType);

        // SetTemplateRects saves the file whenever auto-save is on, so it is off while the three
        // slots are filled and one SaveFile afterwards writes them together.
        Settings().SetAutoSave(false);
        for (std::int32_t index = 1; index <= 3; ++index) {
            DPRects rects;
            if (GetStoredGridRects(screen, rects, index)) {
                Settings().SetCustomGrid(index, screen, rects);
            } else if (GetBuiltInLayoutRects(templateType, rects)) {
                // A slot without a stored grid starts as a copy of the built-in layout: type 4
                // puts the quadrants into it. The type is written back to storage only when a slot
                // was seeded this way.
                SetTemplateRects(screen, rects, index);
                templateTypes_.Set(screen, templateType);
                if (storage != nullptr) {
                    static_cast<void>(storage->SetDword(IStorage::UserHive, TemplateTypeValue,
                                                        static_cast<DWORD>(templateType), identity));
                }
            }
        }
        Settings().SetAutoSave(true);
        static_cast<void>(Settings().SaveFile(screen));

        // Comes after the slots are filled, since an accepted type raises the partition-changed
        // event and a listener may ask for the rectangles at once.
        StoreLayoutType(screen, type);
        if (IsTemplateLayout(type)) {
            currentTemplateType_.store(type);
        }
    }
    // The loop leaves the template of the last screen that had one; the current screen's template,
    // when it has one, takes precedence.
    const std::int32_t current = GetLayoutType(0);
    if (IsTemplateLayout(current)) {
        currentTemplateType_.store(current);
    }
}

bool DPPlugin_Vistrel::IsSnappableWindow(HWND window)
{
    // The base's classes and shell package; a process that cannot be read goes on to the title.
    if (!DesktopPartitonPlugin::IsSnappableWindow(window)) {
        return false;
    }
    std::string title = Platform::GetWindowText(window);
    if (title.size() > TitleLimit) {
        title.resize(TitleLimit);
    }
    if (title.empty()) {
        return true;
    }
    // Titles match whole and by case: "Microsoft Store" is refused, "Microsoft Store - Games" is
    // not.
    return title != "Form1" && title != "Microsoft Store" &&
           std::find(makerToolTitles_.begin(), makerToolTitles_.end(), title) == makerToolTitles_.end();
}

std::int32_t DPPlugin_Vistrel::GetBorderWidth() { return 8; }
std::int32_t DPPlugin_Vistrel::GetPadding() { return 2; }
std::int32_t DPPlugin_Vistrel::GetMargin() { return 6; }
std::uint8_t DPPlugin_Vistrel::GetPanelAlpha() { return 192; }
std::int32_t DPPlugin_Vistrel::GetEditHintTextId(std::uint32_t) { return EditHintTextId; }

std::uint32_t DPPlugin_Vistrel::GetThumbnailFillColor(std::uint32_t& argb) { return argb = 0xFF0085C3u; }
std::uint32_t DPPlugin_Vistrel::GetThumbnailFrameColor(std::uint32_t& argb) { return argb = 0xFF005177u; }
std::uint32_t DPPlugin_Vistrel::GetThumbnailCellColor(std::uint32_t& argb) { return argb = 0xFF005177u; }

void DPPlugin_Vistrel::DrawThumbnail(std::uint32_t screen, ThumbnailBitmap* bitmap, const std::vector<RECT>& zones)
{
    namespace Gp = Platform::Gdiplus;
    if (bitmap == nullptr || bitmap->image == nullptr) {
        return;
    }
    UINT width = 0;
    UINT height = 0;
    bitmap->status = Gp::GdipGetImageWidth(bitmap->image, &width);
    // Height is asked for only after the width succeeded, so the status keeps the first failure.
    if (bitmap->status == Gp::Ok) {
        bitmap->status = Gp::GdipGetImageHeight(bitmap->image, &height);
    }
    if (bitmap->status != Gp::Ok) {
        return;
    }
    Gp::GpGraphics* graphics = nullptr;
    if (Gp::GdipGetImageGraphicsContext(bitmap->image, &graphics) != Gp::Ok) {
        return;
    }
    const auto w = static_cast<INT>(width);
    const auto h = static_cast<INT>(height);
    const INT border = GetBorderWidth();
    const INT padding = GetPadding();
    const auto fillWith = [graphics](std::uint32_t argb, INT x, INT y, INT cx, INT cy) {
        Gp::GpSolidFill* brush = nullptr;
        if (Gp::GdipCreateSolidFill(argb, &brush) == Gp::Ok) {
            static_cast<void>(Gp::GdipFillRectangleI(graphics, brush, x, y, cx, cy));
            Gp::GdipDeleteBrush(brush);
        }
    };
    std::uint32_t colour = 0;
    fillWith(GetThumbnailFillColor(colour), padding, padding, w - 2 * padding, h - 2 * padding);
    // Zones are used as image pixels without scaling, and drawn only on a locked screen with
    // exactly three of them.
    if ((GetFeatureFlagsFor(screen) & PartitionFeature::ScreenLocked) != 0 && zones.size() == 3) {
        for (const RECT& zone : zones) {
            fillWith(GetThumbnailCellColor(colour), zone.left, zone.top, zone.right - zone.left,
                     zone.bottom - zone.top);
        }
    }
    Gp::GpPen* pen = nullptr;
    if (Gp::GdipCreatePen1(GetThumbnailFrameColor(colour), static_cast<Gp::REAL>(border / 2), Gp::UnitWorld, &pen) ==
        Gp::Ok) {
        // With border 8 and padding 2 the frame starts at 4 + 2 + 2 = 8 and is 16 pixels smaller
        // than the image: a width of 270 gives 8 to 262. The 4-pixel pen is centred on that line,
        // so its left side covers 6 to 10.
        const INT at = border / 2 + border / 4 + padding;
        static_cast<void>(Gp::GdipDrawRectangleI(graphics, pen, at, at, w - 2 * padding - border / 2 - border,
                                                 h - 2 * padding - border / 2 - border));
        Gp::GdipDeletePen(pen);
    }
    Gp::GdipDeleteGraphics(graphics);
}
void DPPlugin_Vistrel::LayoutToolbar(std::uint32_t, IDPSCToolBar* toolbar)
{
    if (toolbar == nullptr) {
        return;
    }
    DPSCToolBarMetrics metrics;
    metrics.width = 428;
    metrics.height = 80;
    metrics.buttonHeight = 60;
    metrics.buttonTopMargin = 17;
    DPSCToolBarMetrics::Set(metrics);
    const LONG top = metrics.buttonTopMargin;
    // The bottom is 17 + 60 = 77, inside the height of 80. Buttons are 60 wide and 10 apart in the
    // row, which ends at 416 and leaves 12 of the 428.
    const LONG bottom = top + metrics.buttonHeight;
    // Save stands apart on the left; the others follow in a row.
    toolbar->SetButtonRect(3, RECT{10, top, 70, bottom});
    toolbar->SetButtonRect(2, RECT{146, top, 206, bottom});
    toolbar->SetButtonRect(1, RECT{216, top, 276, bottom});
    toolbar->SetButtonRect(5, RECT{286, top, 346, bottom});
    toolbar->SetButtonRect(4, RECT{356, top, 416, bottom});
    toolbar->SetTooltips(true);
}
// The subtraction is unsigned, so button 0 wraps to the largest value and is refused along with 6
// and up.
bool DPPlugin_Vistrel::IsToolbarButtonShown(std::uint32_t, std::uint32_t button) { return button - 1 < 5; }

bool DPPlugin_Vistrel::GetItemSize(std::int32_t& width, std::int32_t& height)
{
    width = GetPadding() + 268;
    height = GetPadding() + 156;
    return true;
}

bool DPPlugin_Vistrel::GetToolbarBackground(std::uint32_t, std::string& name)
{
    name = "dp_background_200.png";
    return true;
}

bool DPPlugin_Vistrel::GetToolbarButtonImages(std::uint32_t, std::uint32_t button, std::string& normal,
                                              std::string& hover, std::string& pressed, std::string& disabled)
{
    static constexpr std::array<std::string_view, 5> Bases = {"dp_btn_remove", "dp_btn_undo", "dp_btn_save",
                                                              "dp_btn_exit", "dp_btn_eraseall"};
    // Button 0 wraps around here too; the four names stay untouched on refusal. Button 3 gets
    // "dp_btn_save_off_200.png" as its normal picture.
    if (button - 1 >= Bases.size()) {
        return false;
    }
    const std::string base(Bases[button - 1]);
    normal = base + "_off_200.png";
    hover = base + "_over_200.png";
    pressed = base + "_down_200.png";
    disabled = hover;
    return true;
}

} // namespace Lumira
