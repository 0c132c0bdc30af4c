/*
 * Checks what a product variant of the plug-in answers about its look: where toolbar buttons go,
 * which image files they use, its sizes and colours, and the pixels of its thumbnails. The fixture
 * owns one plug-in and calls it mostly through its customisation interface, while a recording
 * toolbar stands in for the real window. Toolbar metrics belong to the process, not to a toolbar,
 * so a layout stays visible through them until the process state is reset. The thumbnail tests add
 * a real bitmap to the same fixture and read single pixels back from it.
 */
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/windows/DPSCToolBarMetrics.h"
#include "Vistrel/partition/windows/IDPSCToolBar.h"

#include "Vistrel/core/detection/TestSystemInfo.h"

#include "Simulators/machine/MachineBuilders.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/gdiplus/GdiplusImages.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Lumira {
namespace {

// Keeps the calls instead of drawing. The vector shows their order and any button placed twice,
// which the map would hide because it holds the last rectangle for a button.
class RecordingToolbar : public IDPSCToolBar {
public:
    void SetButtonRect(std::uint32_t button, const RECT& rect) override
    {
        order.push_back(button);
        rects[button] = rect;
    }
    void SetTooltips(bool enable) override
    {
        tooltipsSet = enable;
        // A count taken at the moment of the call: 5 means that five rectangles had arrived before
        // the tooltips were set, 0 would mean the tooltips came first.
        buttonsWhenTooltipsSet = order.size();
    }

    std::vector<std::uint32_t> order;
    std::map<std::uint32_t, RECT> rects;
    bool tooltipsSet = false;
    std::size_t buttonsWhenTooltipsSet = 0;
};

class VariantCustomisationTest : public Platform::Testing::PlatformTest {
protected:
    // The body runs before plugin_ is destroyed, since members go after it. TestSystemInfo is
    // reached through static calls, so its state would otherwise outlive the test.
    ~VariantCustomisationTest() override { TestSystemInfo::ResetForTest(); }

    DPPlugin_Vistrel plugin_{nullptr};
    IDPCustimization& custom_ = plugin_;
};

TEST_F(VariantCustomisationTest, TheToolbarIsLaidOutWideWithSaveApartThenItsTooltipsSetAgain)
{
    RecordingToolbar toolbar;
    custom_.LayoutToolbar(1, &toolbar);
    EXPECT_EQ(toolbar.order, (std::vector<std::uint32_t>{3, 2, 1, 5, 4}));
    // Buttons are 60 pixels square and stand 10 apart, except after button 3: it ends at 70 and
    // button 2 begins at 146, a gap of 76. From there each left edge is 70 further on: 146, 216,
    // 286, 356.
    const std::map<std::uint32_t, RECT> expected = {{3, {10, 17, 70, 77}},
                                                    {2, {146, 17, 206, 77}},
                                                    {1, {216, 17, 276, 77}},
                                                    {5, {286, 17, 346, 77}},
                                                    {4, {356, 17, 416, 77}}};
    EXPECT_EQ(toolbar.rects, expected);
    EXPECT_TRUE(toolbar.tooltipsSet);
    EXPECT_EQ(toolbar.buttonsWhenTooltipsSet, 5u); // over the new rectangles
    const DPSCToolBarMetrics metrics = DPSCToolBarMetrics::Get();
    // The last button ends at 416, which leaves 12 pixels to the right edge; 17 + 60 = 77 leaves 3
    // below. Both sizes are twice the 214 x 40 that the next test finds after a reset.
    EXPECT_EQ(metrics.width, 428);
    EXPECT_EQ(metrics.height, 80);
    EXPECT_EQ(metrics.buttonHeight, 60);
    EXPECT_EQ(metrics.buttonTopMargin, 17);
}

TEST_F(VariantCustomisationTest, WithoutAToolbarNothingChangesAndTheResetRestoresTheDefaults)
{
    custom_.LayoutToolbar(1, nullptr);
    // Holds only if the metrics are at their defaults when the test starts, because they are
    // shared by the whole process.
    EXPECT_EQ(DPSCToolBarMetrics::Get().width, DPSCToolBarMetrics::DefaultWidth);

    RecordingToolbar toolbar;
    custom_.LayoutToolbar(1, &toolbar);
    // As a new process would find it: the plug-in's threads have ended (a
    // reset under a running one takes its window, so its stop never reaches it).
    plugin_.Stop();
    Platform::ResetProcessState();
    const DPSCToolBarMetrics metrics = DPSCToolBarMetrics::Get();
    EXPECT_EQ(metrics.width, 214);
    EXPECT_EQ(metrics.height, 40);
    // No button height is known until a toolbar has been laid out; the 60 set by the layout above
    // must be gone.
    EXPECT_EQ(metrics.buttonHeight, 0);
}

TEST_F(VariantCustomisationTest, TheButtonArtIsAlwaysTheLargestAndUnknownButtonsHaveNone)
{
    std::string background;
    // The first argument is 96 here and 120 for the buttons below, yet the names end in _200 both
    // times.
    ASSERT_TRUE(custom_.GetToolbarBackground(96, background));
    EXPECT_EQ(background, "dp_background_200.png");

    const struct {
        std::uint32_t button;
        const char* base;
    } buttons[] = {{1, "dp_btn_remove"}, {2, "dp_btn_undo"}, {3, "dp_btn_save"}, {4, "dp_btn_exit"},
                   {5, "dp_btn_eraseall"}};
    for (const auto& b : buttons) {
        std::string normal, hover, pressed, disabled;
        ASSERT_TRUE(custom_.GetToolbarButtonImages(120, b.button, normal, hover, pressed, disabled)) << b.button;
        EXPECT_EQ(normal, std::string(b.base) + "_off_200.png");
        EXPECT_EQ(hover, std::string(b.base) + "_over_200.png");
        EXPECT_EQ(pressed, std::string(b.base) + "_down_200.png");
        // There is no picture of its own for a disabled button: it shares the hover one.
        EXPECT_EQ(disabled, hover);
        EXPECT_TRUE(custom_.IsToolbarButtonShown(1, b.button));
    }
    // The values just outside 1 to 5, and the largest one, which a signed comparison would take
    // for -1 and so for less than 6.
    for (const std::uint32_t button : {0u, 6u, 0xFFFFFFFFu}) {
        std::string normal, hover, pressed, disabled;
        EXPECT_FALSE(custom_.GetToolbarButtonImages(96, button, normal, hover, pressed, disabled)) << button;
        EXPECT_TRUE(normal.empty());
        EXPECT_FALSE(custom_.IsToolbarButtonShown(1, button)) << button;
    }
}

TEST_F(VariantCustomisationTest, SizesAndColoursOfTheProductLine)
{
    EXPECT_EQ(custom_.GetBorderWidth(), 8);
    EXPECT_EQ(custom_.GetPadding(), 2);
    EXPECT_EQ(custom_.GetMargin(), 6);
    EXPECT_EQ(custom_.GetPanelAlpha(), 192);
    EXPECT_EQ(custom_.GetEditHintTextId(1), 186);
    std::int32_t width = 0;
    std::int32_t height = 0;
    ASSERT_TRUE(custom_.GetItemSize(width, height));
    EXPECT_EQ(width, 270);
    EXPECT_EQ(height, 158);
    std::uint32_t fill = 0, frame = 0, cell = 0;
    // The getter gives the colour twice, as its result and through the reference, and both must
    // agree. The value is ARGB: 0xFF is full opacity, then red 0x00, green 0x85 and blue 0xC3.
    EXPECT_EQ(plugin_.GetThumbnailFillColor(fill), 0xFF0085C3u);
    EXPECT_EQ(fill, 0xFF0085C3u);
    EXPECT_EQ(plugin_.GetThumbnailFrameColor(frame), 0xFF005177u);
    EXPECT_EQ(plugin_.GetThumbnailCellColor(cell), 0xFF005177u);
    EXPECT_EQ(cell, 0xFF005177u);
}

// A variant whose screens show their cells in the pictures too.
class CellPicturesVariant : public DPPlugin_Vistrel {
public:
    CellPicturesVariant() : DPPlugin_Vistrel(nullptr) {}
    // The plug-in's threads call the override: they stop before it goes.
    ~CellPicturesVariant() override { StopBeforeDestruction(); }
    // The argument is ignored, so every screen gets these flags, among them the bit that the
    // three-zone test needs for its cells.
    std::uint32_t GetFeatureFlagsFor(std::uint32_t) override { return PartitionFeature::ProductVariant | PartitionFeature::ScreenLocked; }
};

class ThumbnailTest : public VariantCustomisationTest {
protected:
    // The same 270 x 158 that GetItemSize reports for this variant.
    static constexpr INT Width = 270;
    static constexpr INT Height = 158;
    static constexpr std::uint32_t Fill = 0xFF0085C3;
    static constexpr std::uint32_t Frame = 0xFF005177;

    // Google Test's ASSERT macros cannot be used in a constructor, hence EXPECT. The tests rely on
    // a new bitmap being all zero: a pixel that reads 0 has not been drawn on.
    ThumbnailTest() { EXPECT_EQ(Platform::Gdiplus::GdipCreateBitmapFromScan0(Width, Height, &bitmap_.image), 0); }
    ~ThumbnailTest() override { Platform::Gdiplus::GdipDisposeImage(bitmap_.image); }

    // A failed read also returns 0, the value of an untouched pixel; the EXPECT inside tells the
    // two apart.
    std::uint32_t Pixel(INT x, INT y)
    {
        std::uint32_t argb = 0;
        EXPECT_EQ(Platform::Gdiplus::GdipBitmapGetPixel(bitmap_.image, x, y, &argb), 0) << x << "," << y;
        return argb;
    }

    ThumbnailBitmap bitmap_;
};

TEST_F(ThumbnailTest, TheScreenPictureIsFilledInsideItsPaddingAndFramedByAFourPixelPen)
{
    custom_.DrawThumbnail(1, &bitmap_, {});
    EXPECT_EQ(bitmap_.status, 0);
    // With a padding of 2, x 0 and 1 stay 0 and x 2 is the first filled column; on the right 267
    // is filled and 268 is not. The points at x 4 and 12 lie on either side of the frame's left
    // edge and show that the pen is no wider than expected.
    const struct {
        INT x;
        INT y;
        std::uint32_t argb;
    } pixels[] = {
        {0, 0, 0},          {1, Height / 2, 0},           {Width - 2, Height / 2, 0}, {Width / 2, Height - 1, 0},
        {2, 2, Fill},       {Width - 3, Height - 3, Fill}, {4, Height / 2, Fill},      {Width / 2, Height / 2, Fill},
        {12, Height / 2, Fill}, {Width - 12, 30, Fill},
        // The frame's edges lie on x 8 and w - 8, y 8 and h - 8, two pixels either side.
        {8, Height / 2, Frame}, {7, 40, Frame},             {Width - 8, Height / 2, Frame},
        {Width / 2, 8, Frame},  {Width / 2, Height - 8, Frame}, {Width / 2, 9, Frame},
    };
    for (const auto& p : pixels) {
        EXPECT_EQ(Pixel(p.x, p.y), p.argb) << p.x << "," << p.y;
    }
}

TEST_F(ThumbnailTest, ThreeZonesAreFilledOnlyWhereTheScreensFlagsAskForCells)
{
    // Three columns with gaps of 10 pixels: x 50 is in the first, x 210 in the third and x 95 in
    // the gap between the first two.
    const std::vector<RECT> zones = {{20, 20, 90, 140}, {100, 20, 170, 140}, {180, 20, 250, 140}};
    custom_.DrawThumbnail(1, &bitmap_, zones);
    EXPECT_EQ(Pixel(50, 80), Fill); // this product line's flags lack the cell bit

    CellPicturesVariant cells;
    cells.DrawThumbnail(1, &bitmap_, zones);
    // Frame serves as the cell colour too, as both are 0xFF005177.
    EXPECT_EQ(Pixel(50, 80), Frame);
    EXPECT_EQ(Pixel(210, 30), Frame);
    EXPECT_EQ(Pixel(95, 80), Fill); // between two zones

    ThumbnailBitmap other;
    ASSERT_EQ(Platform::Gdiplus::GdipCreateBitmapFromScan0(Width, Height, &other.image), 0);
    cells.DrawThumbnail(1, &other, {zones[0], zones[1]});
    // Pixel reads the fixture's bitmap, so this shows that drawing on `other` left the earlier
    // picture alone; `other` has to be read directly.
    EXPECT_EQ(Pixel(50, 80), Frame);
    std::uint32_t argb = 0;
    ASSERT_EQ(Platform::Gdiplus::GdipBitmapGetPixel(other.image, 50, 80, &argb), 0);
    EXPECT_EQ(argb, Fill); // two zones are no cell picture
    Platform::Gdiplus::GdipDisposeImage(other.image);
}

TEST_F(ThumbnailTest, NothingIsDrawnWithoutABitmap)
{
    custom_.DrawThumbnail(1, nullptr, {});
    // Here the structure exists but no image was made for it. That must count as nothing to do,
    // not as a failure, so its status stays 0.
    ThumbnailBitmap empty;
    custom_.DrawThumbnail(1, &empty, {});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(Pixel(Width / 2, Height / 2), 0u);
}

// The machine simulator's product adapter is what the variant's switch needs.
TEST_F(VariantCustomisationTest, TheProductAdapterOfTheSimulatedMachineSwitchesPartitioningOn)
{
    ASSERT_TRUE(Platform::SetCurrentMachine(Platform::SimulatedMachine::Default()));
    EXPECT_FALSE(TestSystemInfo::HasProductAdapter());

    Platform::SimulatedMachine machine = Platform::SimulatedMachine::Default();
    ASSERT_TRUE(Simulators::GiveProductAdapter(machine));
    // The adapter was already looked for on the first machine and not found; the answer has to
    // follow the change of machine.
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    EXPECT_TRUE(TestSystemInfo::HasProductAdapter());
    plugin_.SetEnabled(true);
    EXPECT_TRUE(plugin_.IsEnabled());

    // A machine the adapter cannot be given to: the builder reports it by its result.
    Platform::SimulatedMachine without = Simulators::MakeTwoMonitorMachine();
    EXPECT_FALSE(Simulators::GiveProductAdapter(without));
}

} // namespace
} // namespace Lumira
