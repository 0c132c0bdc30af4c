/*
 * Drives a DdcChannel against a recording driver and the test clock, checking settle times,
 * version polling, the support decision and the capability list. The fixture installs the driver
 * as the shared one before a test builds its channel, because construction already asks the
 * monitor for its version and capabilities. Tests therefore script the driver's replies first,
 * then construct, and judge the result by the recorded calls, their time stamps and the sleeps.
 */
#include "Vistrel/plugins/ddc/DdcChannel.h"

#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/plugins/ddc/ISdkAPI.h"
#include "Vistrel/plugins/ddc/tests/RecordingDriver.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

constexpr std::uint32_t D = 0x10001;

using Testing::RecordingDriver;

class DdcChannelTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { SetSharedDriver(&driver_); }
    // The shared pointer is cleared while driver_ is still alive, so it never outlasts the
    // fixture's driver.
    void TearDown() override { SetSharedDriver(nullptr); }

    RecordingDriver driver_;
};

TEST_F(DdcChannelTest, ACommandSoonAfterTheLastWaitsTheRestOfTheSettleTime)
{
    DdcChannel channel(nullptr, D);
    std::int32_t minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(channel.GetVCPFeature(0x10, minimum, maximum, current));
    TestClock().Advance(Platform::Milliseconds(30));
    const auto sleepsBefore = TestClock().Sleeps().size();
    const std::uint64_t asked = driver_.Now();
    ASSERT_TRUE(channel.SetVCPFeature(0x10, 60));
    ASSERT_EQ(TestClock().Sleeps().size(), sleepsBefore + 1);
    // The settle time is 100 ms and 30 have already passed since the read, so 70 remain.
    EXPECT_EQ(TestClock().Sleeps().back(), Platform::Milliseconds(70));
    // The write is stamped after the wait, which shows that the sleep came before the command and
    // not behind it.
    EXPECT_EQ(driver_.calls.back().at, asked + 70);
}

// A driver that starts only when told to, counting how often it was asked.
struct StartingDriver : RecordingDriver {
    bool starts = false;
    int starting = 0;
    bool Initialize() override
    {
        ++starting;
        return starts;
    }
};

TEST_F(DdcChannelTest, AUseOfTheDriverThatCouldNotStartIsGivenBack)
{
    DdcChannel channel(nullptr, D);
    StartingDriver driver;
    SetSharedDriver(&driver);
    EXPECT_FALSE(channel.SetVCPFeature(0x10, 60));
    // A failed start must still drop the user count to 0; otherwise the next command would not be
    // the first user and would not try to start the driver again.
    EXPECT_EQ(DriverUserCount().load(), 0);
    driver.starts = true;
    EXPECT_TRUE(channel.SetVCPFeature(0x10, 60));
    EXPECT_EQ(driver.starting, 2); // the next first user started it again
    EXPECT_EQ(DriverUserCount().load(), 0);
}

TEST_F(DdcChannelTest, AfterAnInputSwitchTheNextCommandPollsTheVersionFirst)
{
    DdcChannel channel(nullptr, D);
    // Writing 0x60 is what makes the next command poll; the replies scripted below are set
    // afterwards, so they belong to those polls.
    ASSERT_TRUE(channel.SetVCPFeature(0x60, 0x11));
    // The monitor stays silent for two polls, then answers.
    driver_.versions = {0, 0, 0x0201};
    driver_.calls.clear();
    std::int32_t minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(channel.GetVCPFeature(0x10, minimum, maximum, current));

    // Three polls and the read itself: a version of 0 counts as silence, so 0, 0 and 0x0201 take
    // three calls, spaced 100 ms apart.
    ASSERT_EQ(driver_.calls.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(driver_.calls[i].code, VcpCode::VcpVersion);
    }
    EXPECT_EQ(driver_.calls[1].at - driver_.calls[0].at, 100u);
    EXPECT_EQ(driver_.calls[2].at - driver_.calls[1].at, 100u);
    EXPECT_EQ(driver_.calls[3].code, 0x10);
}

TEST_F(DdcChannelTest, OnlyResetsInputAndAutoSetupPollFirst)
{
    // The using declarations make the base constructor and GetSettleTime callable from the test.
    struct Probe : DdcChannel {
        using DdcChannel::DdcChannel;
        using DdcChannel::GetSettleTime;
    } channel(nullptr, D);
    for (const std::int32_t code : {0x04, 0x08, 0x1E, 0x60}) {
        // A result of -1 asks for polling instead of a fixed wait. The same codes with the second
        // argument false get the ordinary 100 ms.
        EXPECT_EQ(channel.GetSettleTime(code, true, 0), -1) << code;
        EXPECT_EQ(channel.GetSettleTime(code, false, 0), 100) << code;
    }
    EXPECT_EQ(channel.GetSettleTime(0x10, true, 0), 100);
}

struct VersionCase {
    std::int32_t reply;
    bool supported;
};

class DdcVersionTest : public DdcChannelTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(DdcVersionTest, VersionRangeDecidesSupport)
{
    driver_.versions = {GetParam().reply};
    DdcChannel channel(nullptr, D);
    EXPECT_EQ(channel.IsSupported(), GetParam().supported);
    EXPECT_EQ(channel.GetSupportedValues(0x10, nullptr), GetParam().supported);
}

// The cases sit on both edges of the supported range: 0x0100 and 0x03FF are in, 0x00FF and 0x0400
// just outside.
INSTANTIATE_TEST_SUITE_P(Replies, DdcVersionTest,
                         ::testing::Values(VersionCase{0x0100, true}, VersionCase{0x03FF, true},
                                           VersionCase{0x00FF, false}, VersionCase{0x0400, false}));

TEST_F(DdcChannelTest, ASilentMonitorIsRetriedAfterARestartOfTheDriver)
{
    // Three silent replies use up the first round; the fourth is reached only after the driver has
    // been re-enumerated once.
    driver_.versions = {0, 0, 0, 0x0201};
    DdcChannel channel(nullptr, D);
    EXPECT_EQ(driver_.reenumerations, 1);
    EXPECT_TRUE(channel.IsSupported());
}

TEST_F(DdcChannelTest, WithoutAVcpListTheChannelIsNotSupportedButKeepsTheModel)
{
    driver_.capabilities = "prot(monitor)model(ABC";
    DdcChannel channel(nullptr, D);
    EXPECT_FALSE(channel.IsSupported());
    EXPECT_EQ(channel.GetModel(), "ABC");
}

TEST_F(DdcChannelTest, CapabilitiesAreAskedTenTimesAtMost)
{
    driver_.capabilitiesFail = true;
    DdcChannel channel(nullptr, D);
    int asked = 0;
    for (const auto& call : driver_.calls) {
        // The comparison adds 1 for each capability request and 0 for other calls.
        asked += call.kind == 'c';
    }
    EXPECT_EQ(asked, 10);
    EXPECT_FALSE(channel.IsSupported());
}

TEST_F(DdcChannelTest, PermittedValuesAreListed)
{
    driver_.capabilities = "vcp(14(05 08 0B) 60(0F 11) DF)";
    DdcChannel channel(nullptr, D);
    std::vector<std::int32_t> values;
    ASSERT_TRUE(channel.GetSupportedValues(0x14, &values));
    EXPECT_EQ(values, (std::vector<std::int32_t>{5, 8, 11}));
    EXPECT_TRUE(channel.IsValueSupported(0x60, 0x11));
    EXPECT_FALSE(channel.IsValueSupported(0x60, 0x12));
    // A code missing from the list answers false, and a null vector is accepted when only the
    // answer matters.
    EXPECT_FALSE(channel.GetSupportedValues(0x10, nullptr));
}

} // namespace
} // namespace Lumira
