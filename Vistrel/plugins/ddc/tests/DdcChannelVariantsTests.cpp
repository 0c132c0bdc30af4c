/*
 * Checks how the monitor-specific channels change what is sent: extra commands, longer waits,
 * retries, dropped brightness writes and codes redirected elsewhere. Each test builds its channel
 * through Make with a capability text, since the listed codes and the model steer the behaviour,
 * and then compares the commands the recording driver saw. Time is read from the driver's call
 * stamps and the test clock's sleeps. Replies or failures meant for a command are scripted after
 * Make; those meant for construction are set before it.
 */
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/plugins/ddc/DdcChannel_NorvikAIO.h"
#include "Vistrel/plugins/ddc/DdcChannel_Pellin.h"
#include "Vistrel/plugins/ddc/DdcChannel_Quaro.h"
#include "Vistrel/plugins/ddc/DdcChannel_Tazmir.h"
#include "Vistrel/plugins/ddc/tests/RecordingDriver.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Lumira {
namespace {

constexpr std::uint32_t D = 0x10001;

using Testing::RecordingDriver;

struct Sent {
    std::int32_t code;
    std::int32_t value;
    // The defaulted comparison lets whole vectors of writes be checked with one EXPECT_EQ.
    friend bool operator==(const Sent&, const Sent&) = default;
};

class DdcChannelVariantsTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { SetSharedDriver(&driver_); }
    void TearDown() override { SetSharedDriver(nullptr); }

    template <class Channel>
    std::unique_ptr<Channel> Make(std::string capabilities)
    {
        // The text has to be in place before the constructor runs, because the channel asks for
        // its capabilities there. Clear then removes the calls made during construction, leaving
        // only those of the test.
        driver_.capabilities = std::move(capabilities);
        auto channel = std::make_unique<Channel>(nullptr, D);
        driver_.Clear();
        return channel;
    }

    std::vector<Sent> Writes()
    {
        std::vector<Sent> sent;
        for (const auto& call : driver_.Calls()) {
            // Writes are the calls of kind 's'; reads and capability requests are left out, so
            // expected lists hold nothing but what was set.
            if (call.kind == 's') {
                sent.push_back({call.code, call.value});
            }
        }
        return sent;
    }

    // Gaps between consecutive version polls.
    std::vector<std::uint64_t> PollGaps()
    {
        std::vector<std::uint64_t> gaps;
        // Zero stands for no earlier poll, so the first poll opens no gap: polls at 5000, 6000 and
        // 7000 give 1000 and 1000.
        std::uint64_t last = 0;
        for (const auto& call : driver_.Calls()) {
            if (call.kind == 'g' && call.code == VcpCode::VcpVersion) {
                if (last != 0) {
                    gaps.push_back(call.at - last);
                }
                last = call.at;
            }
        }
        return gaps;
    }

    static bool Read(IDdcChannel& channel, std::int32_t code, std::int32_t& maximum, std::int32_t& current)
    {
        // The minimum is dropped, as the tests using this helper judge only the maximum and the
        // current value.
        std::int32_t minimum = -1;
        return channel.GetVCPFeature(code, minimum, maximum, current);
    }

    RecordingDriver driver_;
};

struct ModeWriteCase {
    const char* name;
    const char* capabilities;
    std::int32_t value;
    std::vector<Sent> sent;
};

// Runs a write to 0xDC with different capability texts and values; sent is the exact list of
// commands expected, in order.
class DisplayModeWriteTest : public DdcChannelVariantsTest, public ::testing::WithParamInterface<ModeWriteCase> {};

TEST_P(DisplayModeWriteTest, ModeSixCarriesItsHighByteToTheSideCodeWhenListed)
{
    auto channel = Make<DdcChannel_NorvikAIO>(GetParam().capabilities);
    // The value is split when its low byte is 6: 0x0306 sends 6 to 0xDC and the high byte 3 to
    // 0xEE. The second command goes out only if the text lists 0xEE, and 0x0307 is sent whole as
    // one command.
    EXPECT_TRUE(channel->SetVCPFeature(0xDC, GetParam().value));
    EXPECT_EQ(Writes(), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayModeWriteTest,
    ::testing::Values(ModeWriteCase{"SideCodeListed", "vcp(10 DC EE DF)", 0x0306, {{0xDC, 6}, {0xEE, 3}}},
                      ModeWriteCase{"OtherModeIsOneCommand", "vcp(10 DC EE DF)", 0x0307, {{0xDC, 0x0307}}},
                      ModeWriteCase{"SideCodeNotListed", "vcp(10 DC DF)", 0x0306, {{0xDC, 6}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DdcChannelVariantsTest, AfterModeSixTheSideCodeWaitsForTheMonitorPollingOnceASecond)
{
    auto channel = Make<DdcChannel_NorvikAIO>("vcp(10 DC EE DF)");
    // Two silent polls and one answer, used up between the two writes of the single call below.
    driver_.versions = {0, 0, 0x0201};
    ASSERT_TRUE(channel->SetVCPFeature(0xDC, 0x0306));

    const auto calls = driver_.Calls();
    // The mode write, three version polls and the side code make five calls, so index 3 is the
    // poll that was answered.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls.front().code, 0xDC);
    EXPECT_EQ(calls.back().code, 0xEE);
    EXPECT_EQ(PollGaps(), (std::vector<std::uint64_t>{1000, 1000}));
    // The answer does not release the side code at once; another 1000 ms pass before it is sent.
    EXPECT_EQ(calls.back().at - calls[3].at, 1000u);
}

struct SettleCase {
    const char* name;
    std::int32_t code;
    // Gap between the polls of the version before the next command; none when empty.
    std::vector<std::uint64_t> gaps;
    // The number of version polls expected before the next command; gaps holds one element fewer
    // when there are any.
    std::size_t polls;
};

class SettleAfterWriteTest : public DdcChannelVariantsTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(SettleAfterWriteTest, TheNextCommandWaitsAsTheWrittenCodeAsks)
{
    auto channel = Make<DdcChannel_NorvikAIO>("vcp(10 12 DC 60 DF)");
    // The write comes first, and only its effect on the following read is measured, so the replies
    // are scripted and the calls cleared after it.
    ASSERT_TRUE(channel->SetVCPFeature(GetParam().code, 7));
    driver_.versions = {0, 0x0201};
    driver_.Clear();
    const auto sleepsBefore = TestClock().Sleeps().size();
    std::int32_t maximum = 0, current = 0;
    ASSERT_TRUE(Read(*channel, 0x12, maximum, current));

    std::size_t polls = 0;
    for (const auto& call : driver_.Calls()) {
        polls += call.code == VcpCode::VcpVersion;
    }
    EXPECT_EQ(polls, GetParam().polls);
    EXPECT_EQ(PollGaps(), GetParam().gaps);
    // Without polling the wait must be one plain sleep of the full 100 ms, as the test does not
    // move the clock between the write and the read.
    if (GetParam().polls == 0) {
        ASSERT_EQ(TestClock().Sleeps().size(), sleepsBefore + 1);
        EXPECT_EQ(TestClock().Sleeps().back(), Platform::Milliseconds(100));
    }
}

// Both polling cases see one silent reply and one answer, hence two polls and one gap: 1000 ms
// after the display mode, 100 ms after the input source. Brightness only waits.
INSTANTIATE_TEST_SUITE_P(Cases, SettleAfterWriteTest,
                         ::testing::Values(SettleCase{"DisplayMode", 0xDC, {1000}, 2},
                                           SettleCase{"InputSource", 0x60, {100}, 2},
                                           SettleCase{"Brightness", 0x10, {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RetryCase {
    const char* name;
    // Runs after the channel is built and after one failing write has been set, so a case may
    // override that count or change the driver's kind.
    std::function<void(RecordingDriver&)> arrange;
    std::int32_t code;
    std::size_t writes;
    int reenumerations;
};

class FailedWriteTest : public DdcChannelVariantsTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(FailedWriteTest, IsSentOnceMoreOnlyAfterTheDriverReenumeratedAndAlwaysAnswersTrue)
{
    auto channel = Make<DdcChannel_NorvikAIO>("vcp(10 12 DF)");
    // Counted from here, so that a re-enumeration during construction would not be mistaken for
    // one caused by the write.
    const int before = driver_.reenumerations;
    driver_.failingWrites = 1;
    GetParam().arrange(driver_);
    // The answer is true even when both attempts fail; only the recorded writes and
    // re-enumerations tell the cases apart.
    EXPECT_TRUE(channel->SetVCPFeature(GetParam().code, 30));
    EXPECT_EQ(Writes().size(), GetParam().writes);
    EXPECT_EQ(driver_.reenumerations - before, GetParam().reenumerations);
}

// A second write needs a listed code and the driver's default kind. 0x60 is not in the list, and
// kind 1 rules the retry out for 0x10 too, so both stop at one write without a re-enumeration.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedWriteTest,
    ::testing::Values(RetryCase{"ListedCode", [](RecordingDriver&) {}, 0x10, 2, 1},
                      RetryCase{"BothAttemptsFail", [](RecordingDriver& d) { d.failingWrites = 2; }, 0x10, 2, 1},
                      RetryCase{"UnlistedCode", [](RecordingDriver&) {}, 0x60, 1, 0},
                      RetryCase{"OtherDriverKind", [](RecordingDriver& d) { d.kind = 1; }, 0x10, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DdcChannelVariantsTest, AFailedWriteOnAChannelWithoutDdcIsNotRetried)
{
    // The version never gets an answer, so the channel is built as unsupported although its text
    // lists 0x10.
    driver_.versions = {0};
    auto channel = Make<DdcChannel_NorvikAIO>("vcp(10 DF)");
    ASSERT_FALSE(channel->IsSupported());
    const int before = driver_.reenumerations;
    EXPECT_TRUE(channel->SetVCPFeature(0x10, 30));
    EXPECT_EQ(Writes().size(), 1u);
    EXPECT_EQ(driver_.reenumerations, before);
}

TEST_F(DdcChannelVariantsTest, AFailedReadOfAListedCodeIsReadOnceMore)
{
    auto channel = Make<DdcChannel_NorvikAIO>("vcp(10 12 DF)");
    driver_.values[0x12] = {100, 55};
    driver_.failingReads = 1;
    std::int32_t maximum = 0, current = 0;
    ASSERT_TRUE(Read(*channel, 0x12, maximum, current));
    EXPECT_EQ(current, 55);
    // One failure means one re-enumeration and one more read, and that second read delivers the
    // 55.
    EXPECT_EQ(driver_.reenumerations, 1);

    // Two failures use up the read and its single retry, raising the count from 1 to 2. The failed
    // read of the unlisted 0x60 is not repeated, so the count stays at 2 to the end.
    driver_.failingReads = 2;
    EXPECT_FALSE(Read(*channel, 0x12, maximum, current));
    driver_.failingReads = 1;
    EXPECT_FALSE(Read(*channel, 0x60, maximum, current));
    EXPECT_EQ(driver_.reenumerations, 2);
}

struct PresetCase {
    const char* name;
    const char* capabilities;
    bool listed;
    std::vector<std::int32_t> values;
};

class PellinPresetTest : public DdcChannelVariantsTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(PellinPresetTest, APellinModelWithoutTheColourPresetReportsPresetEleven)
{
    // The channel type is the same for all cases; the model in the capability text is what brings
    // in the extra preset.
    auto channel = Make<DdcChannel_NorvikAIO>(GetParam().capabilities);
    // The 99 shows that the result replaces what the vector held instead of being added to it.
    std::vector<std::int32_t> values{99};
    EXPECT_EQ(channel->GetSupportedValues(0x14, &values), GetParam().listed);
    if (GetParam().listed) {
        EXPECT_EQ(values, GetParam().values);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PellinPresetTest,
    ::testing::Values(PresetCase{"PellinWithoutPreset", "model(Pellin 24)vcp(10 DF)", true, {11}},
                      PresetCase{"PellinListingPresets", "model(Pellin 24)vcp(10 14(05 08) DF)", true, {5, 8}},
                      PresetCase{"OtherModel", "model(Varlo)vcp(10 DF)", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuaroCase {
    const char* name;
    // Brings the channel into a display mode before brightness is written; its own commands are
    // cleared before the check.
    std::function<void(DdcChannel_Quaro&)> before;
    bool brightnessSent;
};

class QuaroBrightnessTest : public DdcChannelVariantsTest, public ::testing::WithParamInterface<QuaroCase> {};

TEST_P(QuaroBrightnessTest, BrightnessIsDroppedInTheFixedDisplayModes)
{
    auto channel = Make<DdcChannel_Quaro>("vcp(10 DC DF)");
    GetParam().before(*channel);
    driver_.Clear();
    // A dropped brightness write still answers true, so the caller sees no failure; only the
    // recorded commands show that nothing was sent.
    EXPECT_TRUE(channel->SetVCPFeature(0x10, 50));
    EXPECT_EQ(Writes() == (std::vector<Sent>{{0x10, 50}}), GetParam().brightnessSent);
}

// The whole mode value decides, not its low byte: after 0x0306 brightness is sent, while a plain
// 6, written and read back, blocks it. With no mode seen yet, brightness goes out as usual.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuaroBrightnessTest,
    ::testing::Values(QuaroCase{"NoModeSeen", [](DdcChannel_Quaro&) {}, true},
                      QuaroCase{"ModeSevenWritten", [](DdcChannel_Quaro& c) { EXPECT_TRUE(c.SetVCPFeature(0xDC, 7)); }, false},
                      QuaroCase{"ModeSixWithHighByte", [](DdcChannel_Quaro& c) { EXPECT_TRUE(c.SetVCPFeature(0xDC, 0x0306)); },
                                true},
                      QuaroCase{"ModeNineRead",
                                [](DdcChannel_Quaro& c) {
                                    std::int32_t minimum = 0, maximum = 0, current = 0;
                                    EXPECT_TRUE(c.SetVCPFeature(0xDC, 9));
                                    EXPECT_TRUE(c.SetVCPFeature(0xDC, 13));
                                    EXPECT_TRUE(c.GetVCPFeature(0xDC, minimum, maximum, current));
                                },
                                true},
                      QuaroCase{"ModeSixReadBack",
                                [](DdcChannel_Quaro& c) {
                                    std::int32_t minimum = 0, maximum = 0, current = 0;
                                    EXPECT_TRUE(c.SetVCPFeature(0xDC, 0x0306));
                                    EXPECT_TRUE(c.SetVCPFeature(0xDC, 6));
                                    EXPECT_TRUE(c.GetVCPFeature(0xDC, minimum, maximum, current));
                                },
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DdcChannelVariantsTest, QuaroRemembersTheWholeModeValue)
{
    auto channel = Make<DdcChannel_Quaro>("vcp(10 DC DF)");
    // Before a mode has been written or read, -1 marks it as unknown.
    EXPECT_EQ(channel->LastDisplayMode(), -1);
    EXPECT_TRUE(channel->SetVCPFeature(0xDC, 0x0306));
    // 0x0306 is 3 * 256 + 6 = 774, so the high byte is remembered too.
    EXPECT_EQ(channel->LastDisplayMode(), 774);
}

TEST_F(DdcChannelVariantsTest, PellinAnswersItsPresetWithoutTheMonitor)
{
    auto channel = Make<DdcChannel_Pellin>("vcp(E5 DF)");
    // Unplugged only now, because construction still needs the monitor's replies.
    driver_.unplugged = true;
    std::int32_t minimum = -1, maximum = -1, current = -1;
    ASSERT_TRUE(channel->GetVCPFeature(0x14, minimum, maximum, current));
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 11);
    EXPECT_EQ(current, 11);
    EXPECT_TRUE(channel->SetVCPFeature(0x14, 5));
    // Neither the read nor the accepted write of preset 5 may reach the driver; the channel
    // answers both by itself.
    EXPECT_TRUE(driver_.Calls().empty());
}

TEST_F(DdcChannelVariantsTest, PellinBrightnessIsTheBacklightCode)
{
    auto channel = Make<DdcChannel_Pellin>("vcp(E5 DF)");
    // The monitor reports a maximum of 0 here, yet the channel must answer 100 for brightness.
    driver_.values[0xE5] = {0, 30};
    std::int32_t maximum = 0, current = 0;
    ASSERT_TRUE(Read(*channel, 0x10, maximum, current));
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(current, 30);
    EXPECT_TRUE(channel->SetVCPFeature(0x10, 60));
    // The value 60 passes unscaled, and 0x10 itself is never sent.
    EXPECT_EQ(Writes(), (std::vector<Sent>{{0xE5, 60}}));
    std::vector<std::int32_t> values;
    EXPECT_TRUE(channel->GetSupportedValues(0x10, &values));
    // The same vector is used for both codes, so it has to end up with the preset 11 and nothing
    // left from the call before.
    EXPECT_TRUE(channel->GetSupportedValues(0x14, &values));
    EXPECT_EQ(values, (std::vector<std::int32_t>{11}));
    EXPECT_FALSE(channel->GetSupportedValues(0x12, &values));
}

struct TazmirCase {
    const char* name;
    const char* capabilities;
    // The code expected to carry brightness: 0xE5 when the monitor lists it, otherwise 0x10
    // itself.
    std::int32_t road;
};

class TazmirBrightnessTest : public DdcChannelVariantsTest, public ::testing::WithParamInterface<TazmirCase> {};

TEST_P(TazmirBrightnessTest, BrightnessGoesWhereTheMonitorKeepsIt)
{
    auto channel = Make<DdcChannel_Tazmir>(GetParam().capabilities);
    // Only the expected code is given the value 42, so reading it back shows which code was asked.
    // The scripted maximum of 0 must come out as 100 on either route.
    driver_.values[GetParam().road] = {0, 42};
    std::int32_t maximum = 0, current = 0;
    ASSERT_TRUE(Read(*channel, 0x10, maximum, current));
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(current, 42);
    EXPECT_TRUE(channel->SetVCPFeature(0x10, 60));
    // Exactly one read and one write, both on the expected code; a probe of the other one would
    // show up here.
    EXPECT_EQ(driver_.Codes('g'), (std::vector<std::int32_t>{GetParam().road}));
    EXPECT_EQ(Writes(), (std::vector<Sent>{{GetParam().road, 60}}));
    EXPECT_TRUE(channel->GetSupportedValues(0x10, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Cases, TazmirBrightnessTest,
                         ::testing::Values(TazmirCase{"BacklightListed", "vcp(10 E5 DF)", 0xE5},
                                           TazmirCase{"BacklightNotListed", "vcp(10 DF)", 0x10}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Lumira
