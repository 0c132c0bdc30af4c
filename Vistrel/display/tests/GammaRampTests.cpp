/*
 * Builds gamma ramps with GammaRamp and checks the table that the platform layer last received for
 * a display. Settings go in through the public fields or SetParameters, build or buildCompensated
 * computes and applies the table, and Applied reads it back for DISPLAY3. The numbers cover the
 * neutral ramp, brightness and contrast, clamping to 16 bits, and the colour presets.
 */
#include "Vistrel/display/GammaRamp.h"

#include "Platform/display/GammaRamps.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

class GammaRampTest : public Platform::Testing::PlatformTest {
protected:
    static Platform::GammaRamp Applied() { return *Platform::LastGammaRamp("\\\\.\\DISPLAY3"); }

    GammaRamp ramp_;

    void SetUp() override { ramp_.deviceName = u"\\\\.\\DISPLAY3"; }
};

TEST_F(GammaRampTest, DefaultsReproduceTheIdentity)
{
    ramp_.build();
    const auto applied = Applied();
    for (int v = 0; v < 256; ++v) {
        // The factor 257 spreads 0 to 255 over the full 16-bit range: 255 * 257 = 65535.
        EXPECT_EQ(applied[0][v], v * 257);
        EXPECT_EQ(applied[2][v], v * 257);
    }
    // Three channels of 256 two-byte entries make 1536 bytes; the count includes 4 more.
    EXPECT_EQ(ramp_.rampBlock.byteCount, 1540u);
}

TEST_F(GammaRampTest, BrightnessRaisesAndContrastScalesWithinSixteenBits)
{
    ramp_.brightness = 1.0;
    ramp_.build();
    EXPECT_EQ(Applied()[0][0], 16384);
    EXPECT_EQ(Applied()[0][255], 65535);
    ramp_.brightness = 0.5;
    ramp_.contrast = 1.0;
    ramp_.build();
    // Full contrast multiplies by 1.25: 128 * 257 = 32896 becomes 41120, while entry 255 would
    // pass 65535 and is clamped.
    EXPECT_EQ(Applied()[0][128], 41120);
    EXPECT_EQ(Applied()[0][255], 65535);
    ramp_.contrast = 0.0;
    ramp_.brightness = 0.0;
    ramp_.build();
    EXPECT_EQ(Applied()[0][0], 0);
}

struct PresetCase {
    int preset;
    double red, green, blue;
    double levels[3];
    double gains[3];
};

TEST_F(GammaRampTest, PresetsSetLevelsAndGains)
{
    // Preset 42 is not among the known IDs and leaves everything at 1; 12 takes the caller's
    // colours as levels and keeps the gains at 1.
    const PresetCase cases[] = {
        {8, 1, 1, 1, {211 / 256.0, 223 / 256.0, 1.0}, {211 / 256.0, 223 / 256.0, 1.0}},
        {3, 1, 1, 1, {1.0, 250 / 256.0, 205 / 256.0}, {1.0, 250 / 256.0, 205 / 256.0}},
        {42, 1, 1, 1, {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}},
        {12, 0.5, 0.5, 0.5, {0.5, 0.5, 0.5}, {1.0, 1.0, 1.0}},
    };
    for (const auto& c : cases) {
        GammaRamp ramp;
        ramp.SetParameters(GdiGammaSettings{0.5, 0.5, c.red, c.green, c.blue, c.preset});
        EXPECT_DOUBLE_EQ(ramp.redLevel, c.levels[0]) << c.preset;
        EXPECT_DOUBLE_EQ(ramp.greenLevel, c.levels[1]) << c.preset;
        EXPECT_DOUBLE_EQ(ramp.blueLevel, c.levels[2]) << c.preset;
        EXPECT_DOUBLE_EQ(ramp.redGain, c.gains[0]) << c.preset;
        EXPECT_DOUBLE_EQ(ramp.greenGain, c.gains[1]) << c.preset;
        EXPECT_DOUBLE_EQ(ramp.blueGain, c.gains[2]) << c.preset;
    }
}

TEST_F(GammaRampTest, OwnGainsBelowOneStepChangeLevelsOnly)
{
    ramp_.SetParameters(GdiGammaSettings{0.5, 0.5, 0.001, 0.001, 0.001, 11});
    EXPECT_EQ(ramp_.redLevel, 0.0);
    EXPECT_EQ(ramp_.redGain, 1.0);
}

TEST_F(GammaRampTest, CompensationLowersTheOffsetForOwnGains)
{
    ramp_.SetParameters(GdiGammaSettings{0.5, 0.5, 0.5, 0.5, 0.5, 12});
    ramp_.buildCompensated();
    // Offset 0 - 2 x 13107.2: entry 255 (65535) becomes 39321.
    EXPECT_EQ(Applied()[0][255], 39321);
    EXPECT_EQ(Applied()[0][0], 0);
    // For a preset from the table the compensated ramp must equal the plain one.
    GammaRamp table;
    table.deviceName = u"\\\\.\\DISPLAY3";
    table.SetParameters(GdiGammaSettings{0.5, 0.5, 1, 1, 1, 8});
    table.buildCompensated();
    const auto compensated = Applied();
    table.build();
    EXPECT_EQ(Applied(), compensated);
}

TEST_F(GammaRampTest, NoDeviceNoCall)
{
    GammaRamp nameless;
    nameless.brightness = 1.0;
    nameless.build();
    // Had the nameless ramp reached DISPLAY3, entry 0 would be 16384, as in the brightness test.
    EXPECT_EQ(Applied()[0][0], 0);
    nameless.deviceName = u"\\\\.\\DISPLAY9";
    nameless.build();
    EXPECT_EQ(Applied()[0][0], 0);
}

TEST_F(GammaRampTest, PresetIdsAreOneToTen)
{
    std::vector<std::int32_t> ids;
    EXPECT_TRUE(ramp_.GetPresetIds(ids));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    int rows = 0;
    // The table has seven rows for ten IDs and starts with preset 8, so a row is found by its
    // preset field and not by using the ID as an index.
    EXPECT_EQ(ramp_.GetModeTable(&rows)[0].preset, 8);
    EXPECT_EQ(rows, 7);
}

} // namespace
} // namespace Lumira
