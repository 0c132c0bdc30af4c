/*
 * Checks gamma ramps set through device contexts. Each display device keeps its own last ramp and
 * a count of sets, and starts with the identity ramp. The state is also read from
 * display/gamma.json, where unusable content falls back to identity.
 */
#include "Platform/display/GammaRamps.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Platform {
namespace {

class GammaRampsTest : public Testing::PlatformTest {
protected:
    // A destructor runs even when an assertion ends the test early.
    ~GammaRampsTest() override { ResetGammaForTest(); }
};

// Gives a ramp that cannot be mistaken for identity: 257 becomes 128 and 65535 becomes 32767.
GammaRamp Halved()
{
    GammaRamp ramp = IdentityGammaRamp();
    for (auto& channel : ramp) {
        for (auto& entry : channel) {
            entry = static_cast<WORD>(entry / 2);
        }
    }
    return ramp;
}

TEST_F(GammaRampsTest, EverySourceStartsWithTheIdentityRamp)
{
    const auto ramp = LastGammaRamp("\\\\.\\DISPLAY1");
    ASSERT_TRUE(ramp.has_value());
    // Identity climbs in steps of 257, so entry 255 is 255 * 257 = 65535.
    EXPECT_EQ((*ramp)[0][1], 257);
    EXPECT_EQ((*ramp)[2][255], 65535);
    EXPECT_EQ(GammaRampSetCount("\\\\.\\DISPLAY1"), 0u);
}

TEST_F(GammaRampsTest, ASetRampIsTheDevicesLastRampAndOnlyThatDevices)
{
    // Device names match regardless of case, and the context reports the upper-case form.
    HDC dc = CreateDC("DISPLAY", "\\\\.\\display2");
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(DeviceNameOfDC(dc), "\\\\.\\DISPLAY2");
    ASSERT_TRUE(SetDeviceGammaRamp(dc, Halved()));
    GammaRamp read{};
    ASSERT_TRUE(GetDeviceGammaRamp(dc, read));
    EXPECT_EQ(read, Halved());
    EXPECT_EQ(*LastGammaRamp("\\\\.\\DISPLAY1"), IdentityGammaRamp());
    EXPECT_EQ(GammaRampSetCount("\\\\.\\DISPLAY2"), 1u);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(SetDeviceGammaRamp(dc, Halved()));
}

TEST_F(GammaRampsTest, UnknownAbsentAndRefusedDevicesFail)
{
    EXPECT_EQ(CreateDC("DISPLAY", "\\\\.\\DISPLAY9"), nullptr);
    SetGammaDeviceAbsentForTest("\\\\.\\DISPLAY1", true);
    EXPECT_EQ(CreateDC("DISPLAY", "\\\\.\\DISPLAY1"), nullptr);
    HDC dc = CreateDC("DISPLAY", "\\\\.\\DISPLAY2");
    // Refusal strikes when the ramp is set, after the context was opened, and must leave the last
    // ramp as it was.
    SetGammaRefusedForTest("\\\\.\\DISPLAY2", true);
    EXPECT_FALSE(SetDeviceGammaRamp(dc, Halved()));
    EXPECT_EQ(*LastGammaRamp("\\\\.\\DISPLAY2"), IdentityGammaRamp());
}

TEST_F(GammaRampsTest, ACorruptRampFileReadsAsIdentity)
{
    std::filesystem::create_directories(Root() / "display");
    // The ramp has one channel of two entries, where three channels of 256 are needed.
    std::ofstream(Root() / "display" / "gamma.json") << R"({"\\\\.\\DISPLAY1":{"ramp":[[1,2]],"count":1}})";
    EXPECT_EQ(*LastGammaRamp("\\\\.\\DISPLAY1"), IdentityGammaRamp());
}

} // namespace
} // namespace Platform
