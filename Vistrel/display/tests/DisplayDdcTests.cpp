/*
 * Checks the packets a display puts on the DDC bus, how it judges and retries the replies, and
 * which codes are kept off the bus. Most tests use a scripted driver that records what is sent and
 * plays back prepared replies; one uses the simulated monitor to check timing as well. The
 * display's record decides much of the outcome, since its DDC flag, EDID and capability text
 * select between sending, answering without traffic and writing to the registry. The power-table
 * tests build on the same fixture and add a registry key that receives the values.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/registry/Registry.h"
#include "Vistrel/display/RuntimeStrings.h"
#include "Vistrel/display/TraceLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace DisplayTesting {
namespace {

using namespace DisplayCache;
using Bytes = std::vector<BYTE>;

// Records every packet and answers each read with the next scripted reply.
class ScriptedDriver : public BusDriver {
public:
    BOOL SendCommand(CDisplay*, const BYTE* packet, DWORD length) override
    {
        packets.emplace_back(packet, packet + length);
        return TRUE;
    }
    BOOL GetData(CDisplay*, BYTE* buffer, DWORD length) override
    {
        // Counted before the queue is looked at, so failed reads are included in the number of
        // attempts.
        ++reads;
        if (replies.empty()) {
            return FALSE;
        }
        const Bytes reply = replies.front();
        // The last reply stays in the queue and answers all later reads, so a single bad reply in
        // a script stands for a monitor that keeps giving it.
        if (replies.size() > 1) {
            replies.pop_front();
        }
        // Clears the whole buffer first, so a short reply cannot be completed by bytes left from
        // an earlier attempt.
        std::fill(buffer, buffer + length, BYTE{0});
        std::copy_n(reply.begin(), std::min<std::size_t>(reply.size(), length), buffer);
        return TRUE;
    }
    std::vector<Bytes> packets;
    std::deque<Bytes> replies;
};

// Builds a feature reply with both numbers high byte first: maximum 100 and current 50 become 00
// 64 00 32 at offsets 6 to 9. The length byte 0x88 is 0x80 plus the eight bytes from 0x02 to the
// low byte of the current value.
Bytes VcpReply(BYTE result, BYTE code, unsigned maximum, unsigned current)
{
    return {0x6E, 0x88, 0x02, result, code, 0x00, static_cast<BYTE>(maximum >> 8), static_cast<BYTE>(maximum),
            static_cast<BYTE>(current >> 8), static_cast<BYTE>(current), 0x00};
}

bool MainTraceHas(const std::string& text)
{
    const auto lines = MainTrace()->Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

class DisplayDdcTest : public DisplaySdkTest {
protected:
    void SetUp() override
    {
        DisplaySdkTest::SetUp();
        display_ = ExternalDisplay(&driver_, 1);
        MarkSpeaking(1);
    }

    // getRange with the buffers of GetVCPFeature.
    BOOL Range(DWORD code)
    {
        // Set afresh on each call, because getRange takes the lengths by pointer and could change
        // them.
        DWORD requestLength = 10, replyLength = 12;
        return display_->getRange(code, &type_, &maximum_, &current_, request_, &requestLength, reply_, &replyLength);
    }

    ScriptedDriver driver_;
    std::shared_ptr<FakeDisplay> display_;
    // 7 is neither of the values these tests expect for an answer without traffic or a failure,
    // 0xFF and 0, so an untouched output can be told from a written one.
    DWORD type_ = 7, maximum_ = 7, current_ = 7;
    BYTE request_[300] = {};
    BYTE reply_[300] = {};
};

TEST_F(DisplayDdcTest, ACodeAbove255IsRefusedWithTheBuffersUntouched)
{
    std::fill(std::begin(request_), std::end(request_), BYTE{0xAA});
    std::fill(std::begin(reply_), std::end(reply_), BYTE{0xBB});
    // 256 is the first code that no longer fits the single code byte of a request; cut to a byte
    // it would ask for code 0.
    EXPECT_FALSE(Range(256));
    EXPECT_TRUE(MainTraceHas("Leaving getRange with Err Bad args\n"));
    EXPECT_EQ(type_, 7u);
    EXPECT_EQ(maximum_, 7u);
    EXPECT_TRUE(std::all_of(std::begin(request_), std::end(request_), [](BYTE b) { return b == 0xAA; }));
    EXPECT_TRUE(std::all_of(std::begin(reply_), std::end(reply_), [](BYTE b) { return b == 0xBB; }));
    EXPECT_TRUE(driver_.packets.empty());
    EXPECT_FALSE(display_->getRange(0x10, nullptr, &maximum_, &current_, request_, nullptr, reply_, nullptr));
}

TEST_F(DisplayDdcTest, UntilDdcIsConfirmedOnlyThePowerTableCodesGoOnTheBus)
{
    display_->SetDdcSupported(FALSE);
    // The call succeeds without traffic: type 0xFF with zero maximum and current is the answer for
    // a display whose DDC is not confirmed. The same 0xFF is put at offset 5 of the reply, where a
    // real reply carries its type.
    ASSERT_TRUE(Range(0x10));
    EXPECT_EQ(type_, 0xFFu);
    EXPECT_EQ(maximum_, 0u);
    EXPECT_EQ(current_, 0u);
    EXPECT_EQ(reply_[5], 0xFF);
    EXPECT_TRUE(driver_.packets.empty());
    EXPECT_EQ(driver_.reads, 0);

    driver_.replies = {VcpReply(0, 0xF0, 0x10, 0x02)};
    ASSERT_TRUE(Range(0xF0));
    ASSERT_EQ(driver_.packets.size(), 1u);
    // 0x82 is 0x80 plus the two bytes that follow, the read command 0x01 and the code.
    EXPECT_EQ(driver_.packets[0], (Bytes{0x51, 0x82, 0x01, 0xF0}));
    EXPECT_EQ(current_, 2u);
}

TEST_F(DisplayDdcTest, RepliesAreCheckedAndOnlyMalformedOnesRetried)
{
    // One script of replies with the expected result, number of reads and current value.
    struct Case {
        const char* name;
        std::deque<Bytes> replies;
        BOOL result;
        int reads;
        DWORD current;
    };
    // Its length byte 0x80 announces no data at all, so it counts as nothing to read yet and is
    // retried.
    const Bytes nullMessage{0x6E, 0x80, 0xBE};
    const Case cases[] = {
        {"good reply", {VcpReply(0, 0x10, 100, 50)}, TRUE, 1, 50},
        {"unsupported code", {VcpReply(1, 0x10, 100, 50)}, FALSE, 1, 0},
        {"null message then a reply", {nullMessage, VcpReply(0, 0x10, 100, 42)}, TRUE, 2, 42},
        {"Intel's nothing read", {Bytes{0x6F, 0xFF}, VcpReply(0, 0x10, 100, 43)}, TRUE, 2, 43},
        {"foreign echo every time", {VcpReply(0, 0x11, 100, 50)}, FALSE, 5, 0},
        {"wrong length byte", {Bytes{0x6E, 0x87, 0x02, 0x00, 0x10, 0, 0, 100, 0, 50}}, FALSE, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver_.replies = c.replies;
        // The driver is shared by all cases, so the count has to start again for each.
        driver_.reads = 0;
        EXPECT_EQ(Range(0x10), c.result);
        // A well-formed reply that reports an unsupported code is final after one read. Replies
        // with the wrong code or length are read again until the fifth attempt, and then the call
        // fails.
        EXPECT_EQ(driver_.reads, c.reads);
        EXPECT_EQ(current_, c.current);
        // A failed exchange sets the outputs to zero, unlike refused arguments, which leave them
        // alone.
        if (!c.result) {
            EXPECT_EQ(type_, 0u);
            EXPECT_EQ(maximum_, 0u);
        }
    }
}

TEST_F(DisplayDdcTest, AReplyShorterThanItsFieldsIsNoReply)
{
    // The caller's reply buffer holds 6 bytes: the maximum and current are never read from past it.
    driver_.replies = {VcpReply(0, 0x10, 100, 50)};
    // Six bytes cover offsets 0 to 5 and end just before the maximum at 6. The reply itself is
    // good, but it is cut short in the same way on each of the five attempts.
    DWORD requestLength = 4, replyLength = 6;
    EXPECT_FALSE(display_->getRange(0x10, &type_, &maximum_, &current_, request_, &requestLength, reply_, &replyLength));
    EXPECT_EQ(driver_.reads, 5);
}

TEST_F(DisplayDdcTest, SetVcpFeatureFillsThePacketAndSendsOnlyWhenDdcIsUsable)
{
    BYTE packet[16] = {};
    DWORD length = 0;
    ASSERT_TRUE(display_->SetVCPFeature(0x10, 0x0032, packet, &length));
    EXPECT_EQ(length, 6u);
    // 0x84 is 0x80 plus four bytes: the set command 0x03, the code, and the value high byte first,
    // so 0x0032 becomes 00 32.
    EXPECT_EQ(Bytes(packet, packet + 6), (Bytes{0x51, 0x84, 0x03, 0x10, 0x00, 0x32}));
    ASSERT_EQ(driver_.packets.size(), 1u);
    EXPECT_EQ(driver_.packets[0], (Bytes{0x51, 0x84, 0x03, 0x10, 0x00, 0x32}));

    // With the flag clear the packet is still built and the call still returns TRUE, but nothing
    // is sent. The caller cannot tell from the result whether the monitor got the value.
    Record(1)[kDdcFlag] = 0;
    // Wiped so that the bytes compared next must come from the second call.
    std::fill(std::begin(packet), std::end(packet), BYTE{0});
    EXPECT_TRUE(display_->SetVCPFeature(0x10, 0x0032, packet, &length));
    EXPECT_EQ(Bytes(packet, packet + 6), (Bytes{0x51, 0x84, 0x03, 0x10, 0x00, 0x32}));
    EXPECT_EQ(driver_.packets.size(), 1u);
}

TEST_F(DisplayDdcTest, TheReplyReaderNeedsTheDdcFlagAndTriesSixTimes)
{
    BYTE buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    DWORD length = sizeof buffer;
    Record(1)[kDdcFlag] = 0;
    // Success here does not mean that a reply arrived: the buffer keeps its old contents and the
    // bus is not read.
    EXPECT_TRUE(display_->GetVCPReply(buffer, &length));
    EXPECT_EQ(Bytes(buffer, buffer + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(driver_.reads, 0);
    // Remembers how many sleeps came before, so only those made by GetVCPPacked are compared.
    const auto sleepsBefore = TestClock().Sleeps().size();
    EXPECT_EQ(display_->GetVCPPacked(0x10), 0u);
    EXPECT_TRUE(driver_.packets.empty());
    const auto sleeps = TestClock().Sleeps();
    // The three waits of 40 ms take place even though no packet is sent.
    EXPECT_EQ(std::vector<Platform::Milliseconds>(sleeps.begin() + static_cast<long>(sleepsBefore), sleeps.end()),
              std::vector<Platform::Milliseconds>(3, Platform::Milliseconds(40)));

    Record(1)[kDdcFlag] = 1;
    ScriptedDriver silent; // answers every GetData with failure
    display_->SetDriver(&silent);
    EXPECT_FALSE(display_->ReceiveData(buffer, &length));
    // ReceiveData makes six attempts, one more than getRange.
    EXPECT_EQ(silent.reads, 6);
}

TEST_F(DisplayDdcTest, PackedReadGivesMaximumHighAndCurrentLow)
{
    driver_.replies = {VcpReply(0, 0xDF, 0xFFFF, 0x0202)};
    // The maximum fills the upper 16 bits and the current value the lower: 0xFFFF and 0x0202 give
    // 0xFFFF0202.
    EXPECT_EQ(display_->GetVCPPacked(0xDF), 0xFFFF0202u);
    EXPECT_EQ(driver_.packets.at(0), (Bytes{0x51, 0x82, 0x01, 0xDF}));
}

// The whole road to a simulated monitor: its read time decides which attempt succeeds.
TEST_F(DisplayDdcTest, OnTheSimulatedMonitorTheReadTimeDecidesTheAttempt)
{
    struct TimedBusDriver : BusDriver {
        BOOL GetData(CDisplay* display, BYTE* buffer, DWORD length) override
        {
            // Notes the time before passing the read on, so the entry shows when the attempt
            // began.
            readTimes.push_back(Platform::GetClock().TickCount64());
            return BusDriver::GetData(display, buffer, length);
        }
        std::vector<std::uint64_t> readTimes;
    };
    // Each pair is the monitor's delay and the time of the successful read, in milliseconds. A
    // delay of 0 is answered by the first read at 40; a delay of 20 takes a second read, at 80.
    for (const auto& [delay, answeredAfter] : {std::pair{0, 40u}, std::pair{20, 80u}}) {
        SCOPED_TRACE(delay);
        ASSERT_TRUE(Platform::UpdateCurrentMachine(
            [d = delay](Platform::SimulatedMachine& m) { m.FindMonitor("external")->ddc.delayMs = d; }));
        Platform::ResetDdcCiBus();
        TimedBusDriver bus;
        display_->SetDriver(&bus);
        const auto start = Platform::GetClock().TickCount64();
        ASSERT_TRUE(Range(0x10));
        EXPECT_EQ(current_, 70u);
        ASSERT_FALSE(bus.readTimes.empty());
        EXPECT_EQ(bus.readTimes.back() - start, answeredAfter);
        EXPECT_EQ(bus.readTimes.size(), delay == 0 ? 1u : 2u);
    }
}

TEST_F(DisplayDdcTest, TheGdiDisplayAnswersWithoutTrafficAndFailsToSend)
{
    CGdiApiDisplay gdi;
    gdi.SetDriver(&driver_);
    gdi.SetDisplayIndex(1);
    DWORD requestLength = 10, replyLength = 12;
    // An ordinary code gets the same answer without traffic as a display with unconfirmed DDC. The
    // power-table code 0xF0 goes on to the sending step, which fails here before the driver sees a
    // packet.
    ASSERT_TRUE(gdi.getRange(0x10, &type_, &maximum_, &current_, request_, &requestLength, reply_, &replyLength));
    EXPECT_EQ(type_, 0xFFu);
    EXPECT_FALSE(gdi.getRange(0xF0, &type_, &maximum_, &current_, request_, &requestLength, reply_, &replyLength));
    EXPECT_TRUE(MainTraceHas("SENDCOMMAND failed\n"));
    EXPECT_TRUE(driver_.packets.empty());
}

// A model of the "NRV" line whose monitor lists neither power-table code.
class PowerTableTest : public DisplayDdcTest {
protected:
    static constexpr const char* kPath = "Software\\Lumira\\PowerTables";

    void SetUp() override
    {
        DisplayDdcTest::SetUp();
        GetDisplayCache()->SetValid(true);
        BYTE* edid = Record(1) + kEdid;
        // The maker's letters are packed five bits each, with A as 1: N=14, R=18 and V=22 give
        // 0x3A56. The product code has its low byte first, so 34 12 reads as 1234 and the registry
        // value is named NRV1234.
        edid[8] = 0x3A; // N R V
        edid[9] = 0x56;
        edid[10] = 0x34;
        edid[11] = 0x12;
        const std::string caps = "(vcp(10 12 14(05 06)))";
        ASSERT_TRUE(display_->SetCapabilityString(caps.c_str(), static_cast<DWORD>(caps.size() + 1)));
        ASSERT_EQ(SetRuntimeString(4025, kPath), ERROR_SUCCESS);
        HKEY key = nullptr;
        // The key is created up front because Table() expects to open it even when no value was
        // stored.
        ASSERT_EQ(Platform::RegCreateKeyEx(HKEY_CURRENT_USER, kPath, &key), ERROR_SUCCESS);
        Platform::RegCloseKey(key);
    }

    // Returns the stored bytes at their real length. A missing value gives an empty result, which
    // differs from a table of zeros.
    Bytes Table()
    {
        HKEY key = nullptr;
        EXPECT_EQ(Platform::RegOpenKeyEx(HKEY_CURRENT_USER, kPath, &key), ERROR_SUCCESS);
        Bytes value(32, 0);
        DWORD size = static_cast<DWORD>(value.size());
        DWORD type = 0;
        if (Platform::RegQueryValueEx(key, "NRV1234", &type, value.data(), &size) != ERROR_SUCCESS) {
            size = 0;
        }
        Platform::RegCloseKey(key);
        value.resize(size);
        return value;
    }

    BOOL Set(DWORD code, DWORD value)
    {
        // Six bytes are exactly what SetVCPFeature fills in.
        BYTE packet[6];
        DWORD length = 0;
        return display_->SetVCPFeature(code, value, packet, &length);
    }
};

TEST_F(PowerTableTest, TheCodesLandInTheRegistryValueAndNothingGoesOnTheBus)
{
    // The value is split: the high byte 0x01 goes to byte 0 of the table, and the low byte 0x02
    // becomes the pointer, kept as runtime string 4026 for the next 0xF0.
    ASSERT_TRUE(Set(0xEF, 0x0102));
    Bytes expected(11, 0);
    expected[0] = 0x01;
    EXPECT_EQ(Table(), expected);
    char pointer[4] = {};
    GetRuntimeString(4026, pointer, sizeof pointer);
    EXPECT_STREQ(pointer, "\x02");

    ASSERT_TRUE(Set(0xF0, 0xABCD));
    // Pointer p selects bytes 2p-1 and 2p, so pointer 2 puts AB and CD at 3 and 4. Five such pairs
    // after byte 0 make up the 11 bytes.
    expected[3] = 0xAB;
    expected[4] = 0xCD;
    EXPECT_EQ(Table(), expected);
    EXPECT_TRUE(driver_.packets.empty());
}

TEST_F(PowerTableTest, APointerOutsideOneToFiveStoresNothing)
{
    ASSERT_TRUE(Set(0xEF, 0x0105));
    ASSERT_TRUE(Set(0xF0, 0x1111));
    const Bytes withFive = Table();
    // Pointer 5 is the last valid one and reaches the final two bytes, 9 and 10.
    EXPECT_EQ(withFive[9], 0x11);
    EXPECT_EQ(withFive[10], 0x11);
    for (const char* pointer : {"\x06", "", "\xFF"}) {
        SetRuntimeString(4026, pointer);
        // The call reports success although nothing is stored, so only the unchanged table shows
        // the refusal.
        EXPECT_TRUE(Set(0xF0, 0xABCD));
        EXPECT_EQ(Table(), withFive);
    }
    EXPECT_TRUE(driver_.packets.empty());
}

TEST_F(PowerTableTest, AMonitorListingBothCodesOrAnotherModelGetsThePacket)
{
    // Clearing also drops the EDID, the capability text and the speaking mark from SetUp, so each
    // is set again below.
    GetDisplayCache()->Clear();
    GetDisplayCache()->SetValid(true);
    MarkSpeaking(1);
    const std::string caps = "(vcp(10 EF F0))";
    ASSERT_TRUE(display_->SetCapabilityString(caps.c_str(), static_cast<DWORD>(caps.size() + 1)));
    BYTE* edid = Record(1) + kEdid;
    edid[8] = 0x3A;
    edid[9] = 0x56;
    // The model is still NRV, but its monitor lists both codes itself, so the value is sent to it
    // and not to the registry.
    ASSERT_TRUE(Set(0xEF, 0x0102));
    ASSERT_EQ(driver_.packets.size(), 1u);
    edid[9] = 0x57; // NRW
    Record(1)[kDdcFlag] = 0; // the power-table codes skip the DDC-usable test
    ASSERT_TRUE(Set(0xF0, 0x0102));
    EXPECT_EQ(driver_.packets.size(), 2u);
    EXPECT_TRUE(Table().empty());
}

} // namespace
} // namespace DisplayTesting
