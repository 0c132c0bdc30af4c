/*
 * Checks which pipeline block the two control-library drivers read or write, and with which
 * values, on the simulated machine. Writes are observed through IgclSetLog, so a refused write is
 * proved by an empty log as well as by the answer. The fixture enumerates on the first call of
 * First, which is why tests that need another pipeline change the machine before it. Block ids in
 * the expectations count pipeline positions from 1, and sizes are passed in bytes.
 */
#include "Vistrel/display/intel_igcl/tests/IgclTestSupport.h"

#include "Vistrel/display/intel_igcl/PartialSaturation.h"

namespace DisplayTesting {
namespace {

using namespace Platform::Igcl;

// A table of n samples per channel, interleaved, distinct from the identity.
std::vector<double> Ramp(std::uint32_t n)
{
    std::vector<double> lut(static_cast<std::size_t>(n) * 3);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The channels end at 0.5, 0.25 and 1, so swapped channels or a wrong layout show in the
        // last samples. n must be at least 2.
        lut[3 * i] = 0.5 * i / (n - 1);
        lut[3 * i + 1] = 0.25 * i / (n - 1);
        lut[3 * i + 2] = 1.0 * i / (n - 1);
    }
    return lut;
}

template <class Driver>
class PipelineTest : public IgclTest {
protected:
    // Enumerates once per test, then only looks the display up. The id is that of the first output
    // of the first adapter, and at() throws if enumeration did not produce it.
    CDisplay* First()
    {
        if (!enumerated_) {
            EXPECT_TRUE(driver_.EnumerateDisplays());
            enumerated_ = true;
        }
        return Displays().at(0x00010001);
    }
    Driver driver_;
    bool enumerated_ = false;
};

using IgclColorTest = PipelineTest<CIntelControl10Driver>;
using Igcl06ColorTest = PipelineTest<CIntelControl06Driver>;

TEST_F(IgclColorTest, TableSizesComeFromTheFirstBlocks)
{
    DWORD size = 0;
    ASSERT_TRUE(driver_.Get1DLutSize(First(), &size));
    // The 1D size counts the values of all three channels, 1024 x 3, while the 3D size counts
    // entries, 17 x 17 x 17.
    EXPECT_EQ(size, 3072u);
    ASSERT_TRUE(driver_.Get3DLutSize(First(), &size));
    EXPECT_EQ(size, 4913u);
}

TEST_F(IgclColorTest, AGammaWriteGoesToTheSecondTableOfTheRunAndAReadComesFromTheFirst)
{
    const auto lut = Ramp(1024);
    ASSERT_TRUE(driver_.SetDisplayGamma(First(), lut.data(), static_cast<DWORD>(lut.size() * 8)));
    const auto sets = IgclSetLog();
    ASSERT_EQ(sets.size(), 1u);
    // The run is 1D table, matrix with offsets, 1D table, 3x3, 3D table, so its second 1D table is
    // block 3.
    EXPECT_EQ(sets[0].blockId, 3u);
    EXPECT_EQ(sets[0].flags, 0u);
    // Channel after channel in the library's form.
    EXPECT_DOUBLE_EQ(sets[0].values[1023], 0.5);
    // Ramp interleaves its channels, but the logged values hold 1024 of the first, then 1024 of
    // the second, then the third.
    EXPECT_DOUBLE_EQ(sets[0].values[1024 + 1023], 0.25);
    EXPECT_DOUBLE_EQ(sets[0].values[2048 + 512], 512.0 / 1023);

    // Filled with -1, which no table here contains, so an entry the read skipped could not pass
    // for a sample.
    std::vector<double> read(3072, -1.0);
    ASSERT_TRUE(driver_.GetDisplayGamma(First(), read.data(), static_cast<DWORD>(read.size() * 8)));
    // The first table is still the identity, interleaved.
    EXPECT_DOUBLE_EQ(read[3 * 1023], 1.0);
    EXPECT_DOUBLE_EQ(read[3 * 1023 + 1], 1.0);
    EXPECT_DOUBLE_EQ(read[3 * 10 + 2], 10.0 / 1023);
}

TEST_F(Igcl06ColorTest, VersionSixWritesTheFirstTable)
{
    const auto lut = Ramp(1024);
    ASSERT_TRUE(driver_.SetDisplayGamma(First(), lut.data(), static_cast<DWORD>(lut.size() * 8)));
    ASSERT_EQ(IgclSetLog().size(), 1u);
    EXPECT_EQ(IgclSetLog()[0].blockId, 1u);
    std::vector<double> read(3072);
    ASSERT_TRUE(driver_.GetDisplayGamma(First(), read.data(), static_cast<DWORD>(read.size() * 8)));
    // Version six reads and writes the same block, so the ramp comes back exactly, still
    // interleaved.
    EXPECT_EQ(read, lut);
}

TEST_F(IgclColorTest, WithoutARunTheFirstTableIsWritten)
{
    // Has to come before First, whose single enumeration must see the changed pipeline.
    Machine([](Platform::SimulatedMachine& m) {
        m.FindOutput("\\\\.\\DISPLAY1")->colorPipeline = {{3, 0}, {1, 256}, {3, 0}, {1, 256}, {2, 9}};
    });
    const auto lut = Ramp(256);
    ASSERT_TRUE(driver_.SetDisplayGamma(First(), lut.data(), static_cast<DWORD>(lut.size() * 8)));
    // No matrix with offsets stands between the 1D tables here, so this is not the run and the
    // write falls to the first 1D table, at position 2.
    EXPECT_EQ(IgclSetLog().back().blockId, 2u);
}

struct TableCase {
    const char* name;
    std::uint32_t lutSamples;
    std::uint32_t side;
};

TEST_F(IgclColorTest, TablesTheBuffersCannotHoldAreRefused)
{
    // Gamma of more than 4096 samples per channel, or a caller's table shorter than 3N.
    Machine([](Platform::SimulatedMachine& m) {
        // 5000 samples are too many to write but fit the room for reads; 9000 are too many for
        // both. The third display keeps its 1024.
        m.FindOutput("\\\\.\\DISPLAY1")->colorPipeline = RunPipeline(5000);
        m.FindOutput("\\\\.\\DISPLAY2")->colorPipeline = RunPipeline(9000);
    });
    CDisplay* wide = First();
    const auto lut = Ramp(5000);
    EXPECT_FALSE(driver_.SetDisplayGamma(wide, lut.data(), static_cast<DWORD>(lut.size() * 8)));
    CDisplay* fits = Displays().at(0x00010002);
    // One sample per channel short: 3069 values where the block needs 3072.
    const auto shortTable = Ramp(1023);
    EXPECT_FALSE(driver_.SetDisplayGamma(fits, shortTable.data(), static_cast<DWORD>(shortTable.size() * 8)));
    EXPECT_TRUE(IgclSetLog().empty());

    // A read of more samples than the 8192 room.
    std::vector<double> read(27000);
    // The buffer holds all 27000 values of 9000 samples, so the refusal comes from the 8192 limit
    // and not from the caller's size.
    EXPECT_FALSE(driver_.GetDisplayGamma(Displays().at(0x00020001), read.data(), static_cast<DWORD>(read.size() * 8)));
    EXPECT_TRUE(driver_.GetDisplayGamma(wide, read.data(), static_cast<DWORD>(read.size() * 8)));

    // A 3D table below N^3 x 24 bytes.
    std::vector<ThreeDLutColor> table(4913, ThreeDLutColor{0.5, 0.5, 0.5});
    // One byte below 117912, the size of 4913 entries of three doubles. The same call with the
    // full size then succeeds.
    EXPECT_FALSE(driver_.Set3DLut(fits, table.data(), 4913 * 24 - 1));
    EXPECT_TRUE(IgclSetLog().empty());
    ASSERT_TRUE(driver_.Set3DLut(fits, table.data(), 4913 * 24));
    EXPECT_EQ(IgclSetLog().back().flags, 1u);
    EXPECT_EQ(IgclSetLog().back().blockId, 5u);
    EXPECT_DOUBLE_EQ(IgclSetLog().back().values[3 * 4912 + 2], 0.5);
}

TEST_F(IgclColorTest, WritesAnswerWhatTheLibraryAnswered)
{
    CDisplay* display = First();
    // Only the set entry is made to fail, so the FALSE answers below come from the write itself.
    SetIgclEntryResultForTest("ctlPixelTransformationSetConfig", 0x40000020);
    const auto lut = Ramp(1024);
    EXPECT_FALSE(driver_.SetDisplayGamma(display, lut.data(), static_cast<DWORD>(lut.size() * 8)));
    std::vector<ThreeDLutColor> table(4913);
    EXPECT_FALSE(driver_.Set3DLut(display, table.data(), static_cast<DWORD>(table.size() * 24)));
    // Weights of 1 give the identity table, which is still written and so still meets the
    // library's error.
    const SaturationWeights weights{1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(driver_.SetSaturation3DLut(display, weights.data(), sizeof weights));
    PixelBlock matrix;
    matrix.Config.Matrix.Matrix[0][0] = matrix.Config.Matrix.Matrix[1][1] = matrix.Config.Matrix.Matrix[2][2] = 1.0;
    EXPECT_FALSE(driver_.SetDisplayGamut(display, &matrix, sizeof matrix));

    // The same arguments succeed once the entry answers success, which rules them out as the cause
    // of the failures above.
    SetIgclEntryResultForTest("ctlPixelTransformationSetConfig", kSuccess);
    EXPECT_TRUE(driver_.SetSaturation3DLut(display, weights.data(), sizeof weights));
    EXPECT_TRUE(driver_.SetDisplayGamut(display, &matrix, sizeof matrix));
    // The plain matrix goes to the 3x3 at position 4, not to the matrix with offsets at position
    // 2.
    EXPECT_EQ(IgclSetLog().back().blockId, 4u);
}

TEST_F(IgclColorTest, AnOutputWithoutPipelineBlocksWritesNothingAndSaysSo)
{
    Machine([](Platform::SimulatedMachine& m) { m.FindOutput("\\\\.\\DISPLAY2")->colorPipeline.clear(); });
    First(); // the other outputs set the driver's pipeline flags
    // An output without blocks is still listed as a display; the lack shows only when a colour
    // call is made.
    CDisplay* bare = Displays().at(0x00020001);
    std::vector<ThreeDLutColor> table(4913);
    EXPECT_FALSE(driver_.Set3DLut(bare, table.data(), static_cast<DWORD>(table.size() * 24)));
    const SaturationWeights weights{0.5, 1, 1, 1, 1, 1};
    EXPECT_FALSE(driver_.SetSaturation3DLut(bare, weights.data(), sizeof weights));
    DWORD size = 0;
    EXPECT_FALSE(driver_.Get1DLutSize(bare, &size));
    EXPECT_TRUE(IgclSetLog().empty());
    EXPECT_TRUE(SdkLogHas("returned number of blocks as 0"));
}

TEST_F(IgclColorTest, TheMatrixWriteKeepsTheCoefficientsAndTheOffsets)
{
    PixelBlock block;
    block.Config.Matrix.PreOffsets[0] = 0.1;
    block.Config.Matrix.PostOffsets[2] = 0.2;
    for (int i = 0; i < 9; ++i) {
        (&block.Config.Matrix.Matrix[0][0])[i] = i + 1;
    }
    ASSERT_TRUE(driver_.SetDisplayGamut(First(), &block, sizeof block));
    const auto values = IgclSetLog().back().values;
    // The logged values are three offsets applied before, three applied after, then nine
    // coefficients row by row. Index 5 is therefore PostOffsets[2], and index 14 is the last
    // coefficient.
    EXPECT_DOUBLE_EQ(values[0], 0.1);
    EXPECT_DOUBLE_EQ(values[5], 0.2);
    EXPECT_DOUBLE_EQ(values[6 + 8], 9.0);
    EXPECT_DOUBLE_EQ(driver_.LastMatrix()[4], 5.0);
    // A block one byte short is refused outright.
    EXPECT_FALSE(driver_.SetDisplayGamut(First(), &block, sizeof block - 1));
}

} // namespace
} // namespace DisplayTesting
