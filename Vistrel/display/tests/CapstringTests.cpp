/*
 * Exercises the capability string from the bus to the display's cache record, using a simulated
 * monitor whose replies can be garbled, silenced or replaced. One group of tests reads the string
 * over DDC/CI and counts the packets sent, which shows retries and cache hits. Another puts a text
 * straight into the cache with Parse and checks the lists and fields that come out. The tests
 * share the fixture's one driver and one display, which owns record 1.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/machine/CurrentMachine.h"
#include "Vistrel/display/Capstring.h"
#include "Vistrel/display/DdcTiming.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace DisplayTesting {
namespace {

using namespace DisplayCache;

// 32 + 32 + 7 characters: segment 1 is whole, and the string does not end on it.
constexpr const char* kThreeSegments = "(prot(monitor)type(lcd)model(Q27q)vcp(10 12 14(05 08 0B))mccs_ver(2.2))";

class CapstringTest : public DisplaySdkTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since it creates the display system whose cache record
        // is filled in below. Record 1 must match the index given to the display, or the set-up
        // would describe a different display.
        DisplaySdkTest::SetUp();
        display_ = ExternalDisplay(&driver_, 1);
        MarkSpeaking(1);
        WriteU32(Record(1), kPort, 0x10001);
        GetDisplayCache()->SetValid(true);
    }

    static void ChangeMonitor(const std::function<void(Platform::MachineDdc&)>& change)
    {
        // The monitor belongs to the simulated machine, so changes go through its update call. A
        // failed ASSERT in a helper like this one leaves only the helper, and the calling test
        // carries on.
        ASSERT_TRUE(Platform::UpdateCurrentMachine(
            [&](Platform::SimulatedMachine& m) { change(m.FindMonitor("external")->ddc); }));
    }

    static void Capabilities(std::string text, int badSegment = -1)
    {
        ChangeMonitor([&](Platform::MachineDdc& ddc) {
            ddc.capabilities = text;
            ddc.badChecksumSegment = badSegment;
        });
    }

    void Parse(const std::string& text)
    {
        // The size passed on includes the terminating null. Caching the text first lets a test
        // parse any string without changing the monitor.
        ASSERT_TRUE(GetCapstring()->setCapsToCache(display_.get(), text.c_str(), static_cast<DWORD>(text.size() + 1)));
        ASSERT_TRUE(GetCapstring()->ParseCapString(display_.get()));
    }

    std::vector<std::pair<std::uint32_t, std::vector<int>>> Entries(bool discrete)
    {
        std::vector<std::pair<std::uint32_t, std::vector<int>>> list;
        // The counts take no display while the entries do, so call this after parsing for
        // display_.
        const int count = discrete ? GetCapstring()->DiscreteCount() : GetCapstring()->ContinuousCount();
        for (int i = 0; i < count; ++i) {
            const VcpEntry e = discrete ? GetCapstring()->GetDiscreteVcpEntry(display_.get(), i)
                                        : GetCapstring()->GetContinuousVcpEntry(display_.get(), i);
            std::vector<int> values;
            for (int v : e.values) {
                if (v) {
                    values.push_back(v);
                }
            }
            list.emplace_back(e.code, values);
        }
        return list;
    }

    std::string Cached() { return ReadText(Record(1), kCapsString); }

    // Declared before display_, which points at it: members are destroyed in reverse order, so the
    // driver outlives the fixture's hold on the display.
    BusDriver driver_;
    std::shared_ptr<FakeDisplay> display_;
};

TEST_F(CapstringTest, ReadsTheMonitorsStringInSegmentsAndCachesIt)
{
    const std::string expected = Platform::CurrentMachine()->FindMonitor("external")->ddc.capabilities;
    char buffer[1024] = {};
    DWORD length = sizeof buffer;
    ASSERT_TRUE(GetCapstring()->getCaps(display_.get(), buffer, &length));
    EXPECT_EQ(std::string(buffer, length), expected);
    EXPECT_EQ(Cached(), expected);
    // The cached length counts the terminating null, while the length handed to the caller above
    // does not.
    EXPECT_EQ(ReadU32(Record(1), kCapsLength), expected.size() + 1);
    const int sent = driver_.sent;
    // The first call overwrote length with the string's length, so it must be set to the buffer
    // size again.
    length = sizeof buffer;
    ASSERT_TRUE(GetCapstring()->getCaps(display_.get(), buffer, &length));
    EXPECT_EQ(driver_.sent, sent); // served from the cache
}

TEST_F(CapstringTest, AnEmptyFirstSegmentCachesTheEmptyString)
{
    Capabilities("");
    char buffer[64];
    DWORD length = sizeof buffer;
    ASSERT_TRUE(GetCapstring()->getCaps(display_.get(), buffer, &length));
    EXPECT_EQ(Record(1)[kCapsCached], 1);
    // An empty string still has length 1, its terminating null. That tells it apart from a failed
    // read, which leaves the length at 0 and the cached flag clear.
    EXPECT_EQ(ReadU32(Record(1), kCapsLength), 1u);
    EXPECT_EQ(Cached(), "");
}

TEST_F(CapstringTest, ABadChecksumSegmentIsReadTwiceAndTheStringIsRight)
{
    const std::string text = kThreeSegments;
    Capabilities(text, 1);
    char buffer[1024] = {};
    DWORD length = sizeof buffer;
    ASSERT_TRUE(GetCapstring()->getCaps(display_.get(), buffer, &length));
    EXPECT_EQ(Cached(), text);
    const int segments = 3; // then the end
    // One bad checksum costs exactly one extra request: 1 + 3 + 1 + 1 = 6 packets for this string.
    EXPECT_EQ(driver_.sent, 1 + segments + 1 + 1); // the probe, each segment, the bad one again, the end
}

TEST_F(CapstringTest, ASegmentThatKeepsFailingEndsTheReadAndNothingIsCached)
{
    Capabilities(kThreeSegments);
    ChangeMonitor([](Platform::MachineDdc& ddc) { ddc.silentSegment = 1; });
    char buffer[1024] = {};
    DWORD length = sizeof buffer;
    EXPECT_FALSE(display_->GetCapabilityString(buffer, &length));
    // The probe, segment 0, then segment 1 for every try but the last number.
    EXPECT_EQ(driver_.sent, 1 + 1 + (DdcTiming::kSegmentTries - 1));
    EXPECT_EQ(Record(1)[kCapsCached], 0);
    EXPECT_EQ(ReadU32(Record(1), kCapsLength), 0u);
    EXPECT_EQ(Cached(), "");
    // On failure the caller's length keeps the buffer size that went in.
    EXPECT_EQ(length, sizeof buffer);
    EXPECT_EQ(buffer[0], '\0'); // segment 0 was read, but nothing reaches the caller
}

// Segment 1 is read in rounds of two, and a round whose two replies are equal ends the reading.
// With 3 garbled replies the rounds are a/b, c/true and true/true, which makes 6 requests. If no
// round agrees, the first read of the last round is taken.
struct RoundsCase {
    const char* name;
    int garbledReplies; // of segment 1, whose checksum is always wrong
    int requests;       // of segment 1
    std::string text;   // the string cached
};

void PrintTo(const RoundsCase& c, std::ostream* os) { *os << c.name; }

std::string WithFirstOfSegmentOne(char c)
{
    std::string text = kThreeSegments;
    // A segment carries 32 characters, so index 32 is the first one of segment 1, the character
    // that differs in a garbled reply.
    text[32] = c;
    return text;
}

// The fixture already descends from a test class, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class CapstringRoundsTest : public CapstringTest, public ::testing::WithParamInterface<RoundsCase> {};

TEST_P(CapstringRoundsTest, ASegmentWithAWrongChecksumIsTakenWhenTwoReadsAgree)
{
    const RoundsCase& c = GetParam();
    Capabilities(kThreeSegments, 1);
    ChangeMonitor([&](Platform::MachineDdc& ddc) { ddc.garbledReplies = c.garbledReplies; });
    char buffer[1024] = {};
    DWORD length = sizeof buffer;
    ASSERT_TRUE(display_->GetCapabilityString(buffer, &length));
    EXPECT_EQ(std::string(buffer), c.text);
    EXPECT_EQ(Cached(), c.text);
    // Only segment 1 is repeated. The agreeing case sends 1 + 1 + 6 + 1 + 1 = 10 packets.
    EXPECT_EQ(driver_.sent, 1 + 1 + c.requests + 1 + 1); // the probe, segments 0 to 2, the end
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CapstringRoundsTest,
    ::testing::Values(// 'a' 'b', then 'c' and the true one, then the true one twice.
                      RoundsCase{"TheThirdRoundAgrees", 3, 6, kThreeSegments},
                      // Never two alike: the tenth round's first read, the nineteenth reply ('s').
                      RoundsCase{"NoRoundAgrees", 2 * DdcTiming::kSegmentRounds, 2 * DdcTiming::kSegmentRounds,
                                 WithFirstOfSegmentOne(static_cast<char>('a' + 2 * (DdcTiming::kSegmentRounds - 1)))},
                      // Only the tenth round's second read is true: its first is still taken.
                      RoundsCase{"TheLastSecondReadIsTrue", 2 * DdcTiming::kSegmentRounds - 1,
                                 2 * DdcTiming::kSegmentRounds,
                                 WithFirstOfSegmentOne(static_cast<char>('a' + 2 * (DdcTiming::kSegmentRounds - 1)))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CapstringTest, ASilentMonitorGivesNoStringAndSpendsAnAttempt)
{
    ASSERT_TRUE(Platform::UpdateCurrentMachine(
        [](Platform::SimulatedMachine& m) { m.FindMonitor("external")->ddc.noReply = true; }));
    EXPECT_FALSE(GetCapstring()->ParseCapString(display_.get()));
    EXPECT_EQ(ReadU32(Record(1), kCapsAttempts), 1u);
    // The second and third failures use up the remaining attempts. The packet count is taken only
    // after them, so that the fourth call can be shown to send nothing.
    EXPECT_FALSE(GetCapstring()->ParseCapString(display_.get()));
    EXPECT_FALSE(GetCapstring()->ParseCapString(display_.get()));
    const int sent = driver_.sent;
    EXPECT_FALSE(GetCapstring()->ParseCapString(display_.get()));
    EXPECT_EQ(driver_.sent, sent); // three attempts spent: the monitor is not asked again
}

TEST_F(CapstringTest, AStringPastTheBufferIsNotCached)
{
    // The text is 5 + 1100 + 2 = 1107 characters long, more than the 1024 bytes of the buffer.
    Capabilities("(vcp(" + std::string(1100, '1') + "))");
    char buffer[1024];
    DWORD length = sizeof buffer;
    EXPECT_FALSE(GetCapstring()->getCaps(display_.get(), buffer, &length));
    EXPECT_EQ(Record(1)[kCapsCached], 0);
}

TEST_F(CapstringTest, ControlCodesWithAndWithoutValueLists)
{
    Parse("(vcp(10 12 14(05 08 0B) 60(01 03 11)))");
    using Codes = std::vector<std::pair<std::uint32_t, std::vector<int>>>;
    EXPECT_EQ(Entries(false), (Codes{{0x10, {}}, {0x12, {}}}));
    EXPECT_EQ(Entries(true), (Codes{{0x14, {5, 8, 11}}, {0x60, {1, 3, 17}}}));
    EXPECT_EQ(GetCapstring()->GetContinuousVcpEntry(display_.get(), 0).continuous, 1u);
}

TEST_F(CapstringTest, LowerCaseHexIsNotRead)
{
    using Codes = std::vector<std::pair<std::uint32_t, std::vector<int>>>;
    Parse("(vcp(af 10))");
    EXPECT_EQ(Entries(false), (Codes{{0x10, {}}}));
    Parse("(vcp(1a))");
    EXPECT_EQ(Entries(false), (Codes{{0x10, {}}}));
    Parse("(vcp(00 10))");
    EXPECT_TRUE(GetCapstring()->CodeZeroSeen(display_.get()));
}

TEST_F(CapstringTest, TextFieldsWithDefaultsAndWidths)
{
    Parse("(prot(monitor)type(lcd)model(" + std::string(40, 'M') + ")mswhql(1)(vcp(10))");
    EXPECT_EQ(ReadText(Record(1), kProtocol), "monitor");
    EXPECT_EQ(ReadText(Record(1), kType), "lcd");
    // The parser returns all 40 characters of the model; the record keeps the first 19.
    EXPECT_EQ(ReadText(Record(1), kModel), std::string(19, 'M'));
    EXPECT_EQ(ReadText(Record(1), kMccsVersion), "n/a");
    EXPECT_EQ(ReadText(Record(1), kMpuVersion), "n/a");
    EXPECT_EQ(ReadText(Record(1), kWhql), "1");
    EXPECT_EQ(Record(1)[kCapsParsed], 1);
}

TEST_F(CapstringTest, ListsStopAtTheirLimits)
{
    std::string codes;
    for (int i = 0; i < 300; ++i) {
        char code[4];
        // The codes run from 10 to EF and then start over, so 00 never appears. Two digits, a
        // space and the null fill the four bytes exactly. With 300 codes the list is overfilled by
        // 45.
        std::snprintf(code, sizeof code, "%02X ", 0x10 + i % 0xE0);
        codes += code;
    }
    std::string values;
    for (int i = 0; i < 40; ++i) {
        values += "01 ";
    }
    Parse("(vcp(" + codes + "14(" + values + ")))");
    EXPECT_EQ(GetCapstring()->ContinuousCount(), 255);
    // Nothing of the record past the continuous list was touched.
    const std::uint8_t* after = Record(1) + kContinuousList + kVcpEntries * kVcpEntrySize;
    // A 256th entry would be written right here, behind the last place of the list.
    EXPECT_TRUE(std::all_of(after, after + 64, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(Record(2)[0], 0);
}

TEST_F(CapstringTest, AMissingCloseIsAppendedAndABinaryBlockIsSkipped)
{
    using Codes = std::vector<std::pair<std::uint32_t, std::vector<int>>>;
    // Two closing brackets are missing, that of the vcp section and the outermost one, and the
    // value list is still complete.
    Parse("(vcp(10 14(01 02)");
    EXPECT_EQ(Entries(true), (Codes{{0x14, {1, 2}}}));
    Parse("(model(X)bin(005(ABCDE))vcp(12))");
    EXPECT_EQ(Entries(false), (Codes{{0x12, {}}}));
    // The block claims 999 characters but two are left. The list holds only 0x16, so the 0x12 of
    // the parse before is gone.
    Parse("(vcp(16)bin(999(AB");
    EXPECT_EQ(Entries(false), (Codes{{0x16, {}}}));
}

TEST_F(CapstringTest, AnIndexPastTheRecordsIsRefused)
{
    display_->SetDisplayIndex(9);
    char buffer[16];
    DWORD length = sizeof buffer;
    EXPECT_FALSE(GetCapstring()->getCaps(display_.get(), buffer, &length));
    EXPECT_FALSE(GetCapstring()->ParseCapString(display_.get()));
    // A refused lookup returns an entry with code 0, which is no listed code, so callers can tell
    // it from a real one.
    EXPECT_EQ(GetCapstring()->GetDiscreteVcpEntry(display_.get(), 0).code, 0u);
    EXPECT_EQ(GetCapstring()->GetDiscreteVcpEntry(display_.get(), 255).code, 0u);
}

TEST_F(CapstringTest, CodeHundredSixteenFillsTheCapabilityArea)
{
    char buffer[8];
    DWORD length = sizeof buffer;
    // The call returns -3, yet it has the side effect tested here: the monitor's string is read
    // and parsed into the record, from which model and version are then checked.
    EXPECT_EQ(GetDisplayCache()->GetDisplayInfo(display_.get(), 116, buffer, &length), -3);
    EXPECT_EQ(ReadText(Record(1), kModel), "Q27q");
    EXPECT_EQ(ReadText(Record(1), kMccsVersion), "2.2");
}

} // namespace
} // namespace DisplayTesting
