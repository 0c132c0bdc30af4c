/*
 * Checks the colour calculation first on blocks built by hand, then on a simulated output whose
 * pipeline is set through the control library. The hand-built cases cover each block kind, the
 * order of blocks, clamping and the choice of tetrahedron, with expected values that can be worked
 * out on paper. The last test goes the whole way: it loads the library, sets an inverting 3D LUT
 * and compares the shown colour and a small frame before and after.
 */
#include "Platform/vendor/igcl/IgclShownColour.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace Platform::Igcl {
namespace {

// A 3D LUT of `n` points a side from `map`, red index outermost.
IgclBlockState Cube(std::uint32_t n, const std::function<Colour(double, double, double)>& map)
{
    // The side needs at least 2 points, because the grid coordinates are divided by n - 1.
    IgclBlockState block{kBlockTypeThreeDLut, n, {}};
    for (std::uint32_t r = 0; r < n; ++r) {
        for (std::uint32_t g = 0; g < n; ++g) {
            for (std::uint32_t b = 0; b < n; ++b) {
                // Blue varies fastest, matching the index (r * n + g) * n + b of the
                // interpolation: with n = 2, the point r = 1, g = 0, b = 1 is entry 5.
                const Colour c = map(r / double(n - 1), g / double(n - 1), b / double(n - 1));
                block.values.insert(block.values.end(), c.begin(), c.end());
            }
        }
    }
    return block;
}

void ExpectColour(const Colour& actual, const Colour& expected)
{
    // A small tolerance, since values such as 0.1 have no exact binary form.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(actual[c], expected[c], 1e-9) << "channel " << c;
    }
}

TEST(IgclShownColour, EachBlockKindActsOnTheColourInPipelineOrder)
{
    // Samples at 0, 0.5 and 1 for each channel: red and green are halved, blue is kept. An input
    // of 0.75 falls midway between the last two, 0.25 + 0.5 * 0.25 = 0.375.
    const IgclBlockState halve{kBlockTypeOneDLut, 3, {0, 0.25, 0.5, 0, 0.25, 0.5, 0, 0.5, 1}};
    // Six offsets, then rows that exchange red and blue. The offsets of 1 would push the result to
    // the clamp if they were applied.
    const IgclBlockState swap{kBlockTypeMatrix, 0, {1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0}};
    const IgclBlockState unset{kBlockTypeThreeDLut, 17, {}};
    // The two mixed cases differ only in order. Halving first gives {0.1, 0.2, 0.6} and then {0.6,
    // 0.2, 0.1}; swapping first gives {0.6, 0.4, 0.2} and then {0.3, 0.2, 0.2}. In the clamped
    // case 1.6 becomes 1 and -0.5 becomes 0.
    const struct {
        const char* name;
        std::vector<IgclBlockState> blocks;
        Colour in;
        Colour out;
    } cases[] = {
        {"no blocks", {}, {0.2, 0.4, 0.6}, {0.2, 0.4, 0.6}},
        {"a 3D LUT never set", {unset}, {0.2, 0.4, 0.6}, {0.2, 0.4, 0.6}},
        {"a 1D LUT between its samples", {halve}, {0.2, 0.75, 0.6}, {0.1, 0.375, 0.6}},
        {"a matrix, its offsets left out", {swap}, {0.2, 0.4, 0.6}, {0.6, 0.4, 0.2}},
        {"1D, then matrix", {halve, swap}, {0.2, 0.4, 0.6}, {0.6, 0.2, 0.1}},
        {"matrix, then 1D", {swap, halve}, {0.2, 0.4, 0.6}, {0.3, 0.2, 0.2}},
        {"values are clamped", {IgclBlockState{kBlockTypeMatrix, 0, {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, -1, 0, 0, 0, 1}}},
         {0.8, 0.5, 0.3}, {1.0, 0.0, 0.3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectColour(IgclShownColour(c.blocks).Show(c.in), c.out);
    }
}

TEST(IgclShownColour, AThreeDimensionalTableIsInterpolatedTetrahedrally)
{
    // Only the far corner is lit: tetrahedral interpolation gives the smallest
    // fraction, where trilinear would give the product of all three.
    const IgclShownColour corner({Cube(2, [](double r, double g, double b) { return Colour{r * g * b, r, 1 - b}; })});
    // Blue has the largest fraction, then red, then green, so the far corner is weighted by
    // green's 0.25; the product would be 0.09375.
    ExpectColour(corner.Show({0.5, 0.25, 0.75}), {0.25, 0.5, 0.25});
    // Another order, green, blue, red, which takes a different branch and leaves red's 0.1 as the
    // weight.
    ExpectColour(corner.Show({0.1, 0.9, 0.6}), {0.1, 0.1, 0.4});
    // On grid points the table's own entries.
    const IgclShownColour squares({Cube(5, [](double r, double g, double b) { return Colour{r * r, g * g, b}; })});
    // Five points are 0.25 apart, so these inputs land on indices 2, 3 and 1 with no fraction:
    // 0.75 squared is 0.5625.
    ExpectColour(squares.Show({0.5, 0.75, 0.25}), {0.25, 0.5625, 0.25});
}

// A suite of its own name, as GoogleTest does not allow TEST and TEST_F to share one.
class IgclShownOutputTest : public Testing::PlatformTest {};

TEST_F(IgclShownOutputTest, AnOutputShowsWhatWasSetOnItsBlocks)
{
    SimulatedMachine machine;
    auto& intel = Simulators::AddAdapter(machine, Simulators::MakeAdapter("i", "Intel", 0x8086, 0x9A49, 0));
    intel.outputs = {Simulators::MakeOutput(1, RECT{0, 0, 10, 10}, Simulators::MakeMonitor("m", "NVK", 1, "M"))};
    intel.outputs[0].colorPipeline = {{1, 4}, {2, 2}};
    ASSERT_TRUE(SetCurrentMachine(machine));
    InstallIgclLibrary();
    EXPECT_FALSE(IgclShownColour::Of("\\\\.\\DISPLAY9"));
    // Neither block has been set yet, so the colour comes through unchanged.
    ExpectColour(IgclShownColour::Of("\\\\.\\DISPLAY1")->Show({0.3, 0.5, 0.9}), {0.3, 0.5, 0.9});

    HMODULE module = LoadLibrary("ControlLib.dll", LoadScope::SystemFolder);
    ApiHandle api = nullptr;
    InitArgs args;
    ASSERT_EQ(reinterpret_cast<InitFn>(GetProcAddress(module, "ctlInit"))(&args, &api), kSuccess);
    DeviceHandle device = nullptr;
    std::uint32_t count = 1;
    ASSERT_EQ(reinterpret_cast<EnumerateDevicesFn>(GetProcAddress(module, "ctlEnumerateDevices"))(api, &count, &device), kSuccess);
    OutputHandle output = nullptr;
    ASSERT_EQ(reinterpret_cast<EnumerateDisplayOutputsFn>(GetProcAddress(module, "ctlEnumerateDisplayOutputs"))(device, &count, &output),
              kSuccess);
    // Inverts every channel.
    std::vector<ThreeDLutColor> inverted;
    // Red is the outer loop and blue the inner one, the order in which the table is read.
    for (int r = 0; r < 2; ++r) {
        for (int g = 0; g < 2; ++g) {
            for (int b = 0; b < 2; ++b) {
                inverted.push_back({1.0 - r, 1.0 - g, 1.0 - b});
            }
        }
    }
    PixelBlock block;
    // Ids count from 1 along the pipeline, so this is the 3D LUT of 2 points declared above.
    block.BlockId = 2;
    block.BlockType = kBlockTypeThreeDLut;
    block.Config.ThreeDLut.NumSamplesPerChannel = 2;
    block.Config.ThreeDLut.pSampleValues = inverted.data();
    PipeSetConfig set;
    set.NumBlocks = 1;
    set.pBlockConfigs = &block;
    set.Flags = 1;
    ASSERT_EQ(reinterpret_cast<PixelTransformationSetConfigFn>(GetProcAddress(module, "ctlPixelTransformationSetConfig"))(output, &set),
              kSuccess);
    // The state is fetched again because an object made before the set holds a copy of the old
    // pipeline.
    ExpectColour(IgclShownColour::Of("\\\\.\\DISPLAY1")->Show({0.3, 0.5, 0.9}), {0.7, 0.5, 0.1});

    // Two pixels. 128 becomes 127 because 1 - 128/255 is 127/255.
    const std::uint8_t frame[] = {0, 128, 255, 255, 255, 0};
    std::uint8_t out[6] = {};
    IgclShownColour::Of("\\\\.\\DISPLAY1")->ShowFrame(frame, out, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6), (std::vector<std::uint8_t>{255, 127, 0, 0, 0, 255}));
}

} // namespace
} // namespace Platform::Igcl
