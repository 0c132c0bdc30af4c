/*
 * Checks that gamma ramps are written to and read from the right device, and that refused calls
 * change nothing. Records are built with a distinct value in each entry, then compared as ramps
 * with what the simulated platform holds. Writing and reading treat the device name differently: a
 * write reduces a monitor's name to its adapter, while a read takes the name as it stands.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/display/GammaRamps.h"

#include <gtest/gtest.h>

#include <vector>

namespace DisplayTesting {
namespace {

// A ramp record whose header and entries are all told apart.
std::vector<BYTE> RampRecord(WORD seed)
{
    // The filler 0xA5 remains in the header, where it differs from the 0x11 used for the read
    // buffer.
    std::vector<BYTE> record(kDriverRampRecordSize, 0xA5);
    for (std::size_t i = 0; i < 768; ++i) {
        // The last entry is the seed plus 767 * 61 = 46787, so with the small seeds used here no
        // value wraps and no two entries are equal.
        const auto value = static_cast<WORD>(seed + i * 61);
        record[kDriverRampHeader + 2 * i] = static_cast<BYTE>(value);
        record[kDriverRampHeader + 2 * i + 1] = static_cast<BYTE>(value >> 8);
    }
    return record;
}

Platform::GammaRamp RampOf(const std::vector<BYTE>& record)
{
    Platform::GammaRamp ramp{};
    for (std::size_t i = 0; i < 768; ++i) {
        // The entries lie channel after channel, 256 each and low byte first, so entry 300 is
        // channel 1, position 44.
        ramp[i / 256][i % 256] =
            static_cast<WORD>(record[kDriverRampHeader + 2 * i] | (record[kDriverRampHeader + 2 * i + 1] << 8));
    }
    return ramp;
}

class DisplayGammaTest : public DisplaySdkTest {
protected:
    FakeDisplay display_{kKindNvidia, 0x10001};
};

TEST_F(DisplayGammaTest, TheSetGoesToTheAdapterOfAMonitorNameAndToTheFirstDisplayWithoutOne)
{
    const struct {
        const char* name;
        const char* device;
    } cases[] = {
        {"\\\\.\\DISPLAY2\\Monitor0", "\\\\.\\DISPLAY2"},
        {"\\\\.\\DISPLAY3", "\\\\.\\DISPLAY3"},
        {"", "\\\\.\\DISPLAY1"},
    };
    WORD seed = 1;
    for (const auto& c : cases) {
        display_.SetDeviceName(c.name);
        // A new seed for each case, so a ramp left by another case cannot match.
        const auto record = RampRecord(seed++);
        ASSERT_TRUE(display_.SetGammaRamp(record.data(), kDriverRampRecordSize)) << c.name;
        EXPECT_EQ(Platform::LastGammaRamp(c.device), RampOf(record)) << c.name;
    }
}

TEST_F(DisplayGammaTest, TheReadUsesTheWholeNameAndLeavesTheHeader)
{
    display_.SetDeviceName("\\\\.\\DISPLAY2");
    const auto written = RampRecord(9);
    ASSERT_TRUE(display_.SetGammaRamp(written.data(), kDriverRampRecordSize));
    std::vector<BYTE> read(kDriverRampRecordSize, 0x11);
    ASSERT_TRUE(display_.GetGammaRamp(read.data(), kDriverRampRecordSize));
    EXPECT_EQ(RampOf(read), RampOf(written));
    // Had the read copied the header too, 0xA5 would stand here.
    EXPECT_EQ(std::vector<BYTE>(read.begin(), read.begin() + kDriverRampHeader), std::vector<BYTE>(kDriverRampHeader, 0x11));

    // A monitor's name has no device context of its own, and no name reads nothing.
    for (const char* name : {"\\\\.\\DISPLAY2\\Monitor0", ""}) {
        display_.SetDeviceName(name);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(display_.GetGammaRamp(read.data(), kDriverRampRecordSize)) << name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could Not Retrieve Device Context Of The Desktop Window");
    }
}

TEST_F(DisplayGammaTest, NoDeviceContextOrNoWholeRecordChangesNoRamp)
{
    display_.SetDeviceName("\\\\.\\DISPLAY2");
    const auto record = RampRecord(3);
    Platform::SetGammaDeviceAbsentForTest("\\\\.\\DISPLAY2", true);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(display_.SetGammaRamp(record.data(), kDriverRampRecordSize));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could Not Retrieve Device Context Of The Desktop Window");
    // The device has to be back before the next calls, or they would fail for its absence and not
    // for their size or null pointer.
    Platform::SetGammaDeviceAbsentForTest("\\\\.\\DISPLAY2", false);

    // One byte short of a whole record is already refused.
    EXPECT_FALSE(display_.SetGammaRamp(record.data(), kDriverRampRecordSize - 1));
    EXPECT_FALSE(display_.SetGammaRamp(nullptr, kDriverRampRecordSize));
    std::vector<BYTE> read(kDriverRampRecordSize - 1, 0);
    EXPECT_FALSE(display_.GetGammaRamp(read.data(), static_cast<DWORD>(read.size())));
    // A count of 0 shows that none of the refused calls reached the device, which still has its
    // identity ramp.
    EXPECT_EQ(Platform::GammaRampSetCount("\\\\.\\DISPLAY2"), 0u);
    EXPECT_EQ(Platform::LastGammaRamp("\\\\.\\DISPLAY2"), Platform::IdentityGammaRamp());
}

} // namespace
} // namespace DisplayTesting
