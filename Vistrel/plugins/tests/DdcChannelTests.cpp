/*
 * Runs DdcChannel against a driver double on the test clock and checks its pacing, version polling
 * and capabilities handling. The fixture makes the double the shared driver before a test body
 * runs, so a channel built there talks to it. Constructing a channel already questions the
 * monitor, so tests set the replies first and clear the call log when they care only about later
 * commands. Delays are read from the clock's sleeps and from the time stored with each call.
 */
#include "Vistrel/plugins/DdcChannel.h"

#include "Vistrel/plugins/ISdkAPI.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <deque>

namespace Lumira {
namespace {

constexpr std::uint32_t D = 0x10001;

// A driver whose monitor answers the version read with the queued values
// (the last one for ever), and records every call with its time.
class RecordingDriver : public ISdkAPI {
public:
    struct Call {
        char kind; // 'g' read, 's' write, 'c' capabilities
        std::int32_t code;
        std::uint64_t at;
    };

    // A queued 0 plays a silent monitor, because GetVCP reports failure for it. The queue must not
    // be empty, since front() is read without a check.
    std::deque<std::int32_t> versions{0x0201};
    std::string capabilities = "model(XYZ)vcp(10 12 DF)";
    // Makes GetCapabilities return false although the text is still filled in, so the return value
    // alone decides.
    bool capabilitiesFail = false;
    std::vector<Call> calls;
    int reenumerations = 0;

    bool Initialize() override { return true; }
    bool Uninitialize() override { return true; }
    bool SetVCP(std::uint32_t, std::int32_t code, std::int32_t) override
    {
        Record('s', code);
        return true;
    }
    bool GetVCP(std::uint32_t, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                std::int32_t& current) override
    {
        Record('g', code);
        minimum = 0;
        maximum = 0xFFFF;
        // Codes other than the version read 40, so those reads always succeed. With {0, 0x0201}
        // the first version read fails, and later ones give 0x0201 because the last entry is not
        // popped.
        current = code == VcpVersionCode ? versions.front() : 40;
        if (code == VcpVersionCode && versions.size() > 1) {
            versions.pop_front();
        }
        return current != 0;
    }
    bool GetVCPs(std::uint32_t, std::intptr_t, std::intptr_t) override { return false; }
    bool SetVCPs(std::uint32_t, std::intptr_t, std::intptr_t) override { return false; }
    bool GetCapabilities(std::uint32_t, std::string& text) override
    {
        Record('c', 0);
        text = capabilities;
        return !capabilitiesFail;
    }
    bool GetDriverInfo(std::uint32_t, SdkDriverInfo&) override { return true; }
    bool Reenumerate() override
    {
        ++reenumerations;
        return true;
    }
    bool HasMonitors() override { return true; }

    std::uint64_t Now() const { return Platform::GetClock().TickCount64(); }
    // Stamped when the driver is entered, after any sleep of the channel, so the difference
    // between two stamps shows the wait between two commands.
    void Record(char kind, std::int32_t code) { calls.push_back({kind, code, Now()}); }
};

class DdcChannelTest : public Platform::Testing::PlatformTest {
protected:
    // The channel gets the driver as a plain shared pointer while the fixture keeps ownership;
    // TearDown takes the pointer back before driver_ is destroyed.
    void SetUp() override { SetSharedDriver(&driver_); }
    void TearDown() override { SetSharedDriver(nullptr); }

    RecordingDriver driver_;
};

TEST_F(DdcChannelTest, ACommandSoonAfterTheLastWaitsTheRestOfTheSettleTime)
{
    DdcChannel channel(nullptr, D);
    std::int32_t minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(channel.GetVCPFeature(0x10, minimum, maximum, current));
    // 30 of the 100 ms settle time pass here, which leaves 70 for the channel to sleep before the
    // write.
    TestClock().Advance(Platform::Milliseconds(30));
    const auto sleepsBefore = TestClock().Sleeps().size();
    const std::uint64_t asked = driver_.Now();
    ASSERT_TRUE(channel.SetVCPFeature(0x10, 60));
    ASSERT_EQ(TestClock().Sleeps().size(), sleepsBefore + 1);
    EXPECT_EQ(TestClock().Sleeps().back(), Platform::Milliseconds(70));
    // The write reached the driver only after the sleep, not before it.
    EXPECT_EQ(driver_.calls.back().at, asked + 70);
}

TEST_F(DdcChannelTest, AfterAnInputSwitchTheNextCommandPollsTheVersionFirst)
{
    DdcChannel channel(nullptr, D);
    ASSERT_TRUE(channel.SetVCPFeature(0x60, 0x11));
    // The monitor stays silent for two polls, then answers.
    driver_.versions = {0, 0, 0x0201};
    // Drops the calls of the constructor and of the switch itself, so index 0 below is the first
    // poll.
    driver_.calls.clear();
    std::int32_t minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(channel.GetVCPFeature(0x10, minimum, maximum, current));

    // Three version polls, two silent and one answered, then the requested read. The polls are 100
    // ms apart.
    ASSERT_EQ(driver_.calls.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(driver_.calls[i].code, VcpVersionCode);
    }
    EXPECT_EQ(driver_.calls[1].at - driver_.calls[0].at, 100u);
    EXPECT_EQ(driver_.calls[2].at - driver_.calls[1].at, 100u);
    EXPECT_EQ(driver_.calls[3].code, 0x10);
}

TEST_F(DdcChannelTest, OnlyResetsInputAndAutoSetupPollFirst)
{
    // Inherits the constructors and makes GetSettleTime callable from the test.
    struct Probe : DdcChannel {
        using DdcChannel::DdcChannel;
        using DdcChannel::GetSettleTime;
    } channel(nullptr, D);
    for (const std::int32_t code : {0x04, 0x08, 0x1E, 0x60}) {
        // -1 is not a duration but the mark for polling the version before the next command. These
        // codes give it only when the second argument is true; otherwise they have the ordinary
        // 100 ms.
        EXPECT_EQ(channel.GetSettleTime(code, true, 0), -1) << code;
        EXPECT_EQ(channel.GetSettleTime(code, false, 0), 100) << code;
    }
    EXPECT_EQ(channel.GetSettleTime(0x10, true, 0), 100);
}

struct VersionCase {
    std::int32_t reply;
    bool supported;
};

// Joins the fixture with the parameter, so the driver double is installed for each reply tested.
class DdcVersionTest : public DdcChannelTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(DdcVersionTest, VersionRangeDecidesSupport)
{
    // A single entry is repeated without end, so retries in the constructor see the same reply.
    driver_.versions = {GetParam().reply};
    DdcChannel channel(nullptr, D);
    EXPECT_EQ(channel.IsSupported(), GetParam().supported);
    // With a null list the call only tells whether the code is supported. The default capabilities
    // contain 10, so the version alone changes this result.
    EXPECT_EQ(channel.GetSupportedValues(0x10, nullptr), GetParam().supported);
}

// Both edges of the accepted range, 0x0100 to 0x03FF, and the nearest value outside each.
INSTANTIATE_TEST_SUITE_P(Replies, DdcVersionTest,
                         ::testing::Values(VersionCase{0x0100, true}, VersionCase{0x03FF, true},
                                           VersionCase{0x00FF, false}, VersionCase{0x0400, false}));

TEST_F(DdcChannelTest, ASilentMonitorIsRetriedAfterARestartOfTheDriver)
{
    // Three reads fail before the fourth gives a usable version. The restart is counted right
    // after construction, so it happens there and not in IsSupported.
    driver_.versions = {0, 0, 0, 0x0201};
    DdcChannel channel(nullptr, D);
    EXPECT_EQ(driver_.reenumerations, 1);
    EXPECT_TRUE(channel.IsSupported());
}

TEST_F(DdcChannelTest, WithoutAVcpListTheChannelIsNotSupportedButKeepsTheModel)
{
    // The model group has no closing bracket and is read up to the end of the text. There is no
    // vcp group, which is what makes the channel unsupported.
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
        // The comparison adds 1 for a capabilities call and 0 for the version reads kept in the
        // same log.
        asked += call.kind == 'c';
    }
    EXPECT_EQ(asked, 10);
    EXPECT_FALSE(channel.IsSupported());
}

TEST_F(DdcChannelTest, PermittedValuesAreListed)
{
    // Codes and values are hexadecimal, so 0B is listed as 11. A code without brackets, such as
    // DF, is named without a value list.
    driver_.capabilities = "vcp(14(05 08 0B) 60(0F 11) DF)";
    DdcChannel channel(nullptr, D);
    std::vector<std::int32_t> values;
    ASSERT_TRUE(channel.GetSupportedValues(0x14, &values));
    EXPECT_EQ(values, (std::vector<std::int32_t>{5, 8, 11}));
    EXPECT_TRUE(channel.IsValueSupported(0x60, 0x11));
    EXPECT_FALSE(channel.IsValueSupported(0x60, 0x12));
    // 10 does not occur in this text, so the code itself is unsupported.
    EXPECT_FALSE(channel.GetSupportedValues(0x10, nullptr));
}

} // namespace
} // namespace Lumira
