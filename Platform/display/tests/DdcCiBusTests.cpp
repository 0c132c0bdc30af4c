/*
 * Drives the simulated DDC/CI bus with hand-built packets and checks the raw reply bytes. A
 * typical test changes the external monitor's record, sends a request, moves the test clock on and
 * reads the reply; no test sleeps for real. The bus and the machine record are two views of one
 * monitor: a knob set in the record shapes the next replies, and a value sent over the bus shows
 * up in the record. Since timing is part of what is tested, moving an Advance or adding a write
 * can change what a later step sees.
 */
#include "Platform/display/DdcCiBus.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <vector>

namespace Platform {
namespace {

class DdcCiBusTest : public Testing::PlatformTest {
protected:
    void SetUp() override { ResetDdcCiBus(); }
    void TearDown() override { ResetDdcCiBus(); }

    // Dereferences the lookup unchecked, so the machine must have this target. It has to be the
    // monitor whose record is called "external", because tests set knobs there and watch them
    // here.
    DdcTarget External() { return *FindDdcTarget("\\\\.\\DISPLAY3\\Monitor0"); }

    // Frames a body as host address, length with the top bit set, body, checksum. The write
    // address seeds the checksum without being in the packet: {0x01, 0x10} gives length byte 0x82
    // and five bytes in all.
    static std::vector<BYTE> Packet(std::vector<BYTE> body)
    {
        std::vector<BYTE> packet{kDdcHostAddress, static_cast<BYTE>(0x80 | body.size())};
        packet.insert(packet.end(), body.begin(), body.end());
        packet.push_back(DdcChecksum(kDdcWriteAddress, packet));
        return packet;
    }

    // An empty result means the read failed; a refused write also fails the test. The 60 ms step
    // covers the default 40 ms reply time plus up to 20 ms of delayMs. EXPECT is used because
    // ASSERT cannot return from a function with a result.
    std::vector<BYTE> Ask(std::vector<BYTE> body, std::size_t room = 40)
    {
        EXPECT_TRUE(DdcCiWrite(External(), kDdcWriteAddress, Packet(std::move(body))));
        TestClock().Advance(Milliseconds(60));
        std::vector<BYTE> reply(room);
        if (!DdcCiRead(External(), kDdcReadAddress, reply)) {
            return {};
        }
        return reply;
    }

    static void ChangeExternal(const std::function<void(MachineDdc&)>& change)
    {
        ASSERT_TRUE(UpdateCurrentMachine([&](SimulatedMachine& m) { change(m.FindMonitor("external")->ddc); }));
    }
};

TEST_F(DdcCiBusTest, GetVcpAnswersTypeMaximumAndCurrentWithTheReplyChecksum)
{
    const auto reply = Ask({0x01, 0xDF});
    ASSERT_EQ(reply.size(), 40u);
    EXPECT_EQ(reply[0], 0x6E);
    EXPECT_EQ(reply[1], 0x88);
    EXPECT_EQ(reply[2], 0x02);
    EXPECT_EQ(reply[3], 0x00);
    EXPECT_EQ(reply[4], 0xDF);
    // Length byte 0x88 announces eight bytes, at 2 to 9, so the checksum sits at 10 and covers the
    // ten before it. The current value is the last pair, high byte first.
    EXPECT_EQ((reply[8] << 8) | reply[9], 0x0202);
    EXPECT_EQ(DdcChecksum(kDdcReplyChecksumSeed, std::span<const BYTE>(reply).first(10)), reply[10]);
}

TEST_F(DdcCiBusTest, AfterAnInputSwitchTheMonitorIsSilentForItsRecoveryTime)
{
    ChangeExternal([](MachineDdc& d) { d.recoveryMs = 1000; });
    ASSERT_TRUE(DdcCiWrite(External(), kDdcWriteAddress, Packet({0x03, 0x60, 0x00, 0x11})));
    // Gets past the 50 ms in which a set command blocks further writes. Ask's request is then
    // taken, and its missing reply comes from the recovery time.
    TestClock().Advance(Milliseconds(50));
    EXPECT_TRUE(Ask({0x01, 0xDF}).empty());
    // A value sent meanwhile is not taken.
    ASSERT_TRUE(DdcCiWrite(External(), kDdcWriteAddress, Packet({0x03, 0x10, 0x00, 0x07})));
    TestClock().Advance(Milliseconds(1000));
    EXPECT_FALSE(Ask({0x01, 0xDF}).empty());
    const auto brightness = Ask({0x01, 0x10});
    ASSERT_FALSE(brightness.empty());
    EXPECT_NE((brightness[8] << 8) | brightness[9], 7);
}

TEST_F(DdcCiBusTest, OrdinaryWritesNeedNoRecovery)
{
    // Same recovery time as in the input switch test, but a write to 0x10 does not start it: the
    // new value is readable after the usual 50 ms.
    ChangeExternal([](MachineDdc& d) { d.recoveryMs = 1000; });
    ASSERT_TRUE(DdcCiWrite(External(), kDdcWriteAddress, Packet({0x03, 0x10, 0x00, 0x07})));
    TestClock().Advance(Milliseconds(50));
    const auto reply = Ask({0x01, 0x10});
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ((reply[8] << 8) | reply[9], 7);
}

TEST_F(DdcCiBusTest, AnUnknownCodeAnswersResultOne)
{
    EXPECT_EQ(Ask({0x01, 0x77})[3], 0x01);
}

TEST_F(DdcCiBusTest, AReplyReadBeforeTheReadTimeIsTheNullMessage)
{
    struct Case {
        const char* name;
        int delayMs;
        int readyAt;
    };
    // The reply is due 40 ms after the request plus delayMs, so 0 gives 40 and 20 gives 60.
    // Reading 1 ms early and then on time pins the exact limit.
    for (const Case c : {Case{"default monitor", 0, 40}, Case{"slower monitor", 20, 60}}) {
        SCOPED_TRACE(c.name);
        ChangeExternal([&](MachineDdc& d) { d.delayMs = c.delayMs; });
        ASSERT_TRUE(DdcCiWrite(External(), kDdcWriteAddress, Packet({0x01, 0x10})));
        std::vector<BYTE> reply(12);
        TestClock().Advance(Milliseconds(c.readyAt - 1));
        ASSERT_TRUE(DdcCiRead(External(), kDdcReadAddress, reply));
        // The early read succeeds with a message of length zero, whose checksum is 0x50 ^ 0x6E ^
        // 0x80 = 0xBE. It does not use up the pending reply, which the next read still gets.
        EXPECT_EQ(reply, (std::vector<BYTE>{0x6E, 0x80, 0xBE, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        TestClock().Advance(Milliseconds(1));
        ASSERT_TRUE(DdcCiRead(External(), kDdcReadAddress, reply));
        EXPECT_EQ(reply[1], 0x88);
        EXPECT_EQ(reply[4], 0x10);
    }
}

TEST_F(DdcCiBusTest, AfterASetVcpTheMonitorTakesNoCommandForItsWriteTime)
{
    ASSERT_TRUE(DdcCiWrite(External(), kDdcWriteAddress, Packet({0x03, 0x10, 0x00, 0x2A})));
    TestClock().Advance(Milliseconds(49));
    EXPECT_FALSE(DdcCiWrite(External(), kDdcWriteAddress, Packet({0x01, 0x10})));
    EXPECT_FALSE(DdcCiWrite(External(), kDdcWriteAddress, Packet({0x03, 0x10, 0x00, 0x2B})));
    // The refused write of 0x2B left no trace: the record still holds 0x2A = 42 from the first
    // one.
    EXPECT_EQ(CurrentMachine()->FindMonitor("external")->ddc.FindControl(0x10)->current, 42);
    TestClock().Advance(Milliseconds(1));
    EXPECT_EQ((Ask({0x01, 0x10})[9]), 42);
}

TEST_F(DdcCiBusTest, ResultCodeAndForeignEchoKnobs)
{
    ChangeExternal([](MachineDdc& d) { d.resultCode = 1; });
    auto reply = Ask({0x01, 0x10});
    EXPECT_EQ(reply[3], 0x01);
    EXPECT_EQ(reply[4], 0x10);
    ChangeExternal([](MachineDdc& d) { d.resultCode = 0; d.foreignEcho = true; });
    reply = Ask({0x01, 0x10});
    EXPECT_EQ(reply[3], 0x00);
    // Only the echoed code is wrong; result and checksum are good, so a caller can notice this
    // reply only by comparing the code.
    EXPECT_NE(reply[4], 0x10);
    EXPECT_EQ(DdcChecksum(kDdcReplyChecksumSeed, std::span<const BYTE>(reply).first(10)), reply[10]);
}

TEST_F(DdcCiBusTest, MalformedWritesAreRefused)
{
    auto bad = Packet({0x01, 0x10});
    bad.back() ^= 1;
    EXPECT_FALSE(DdcCiWrite(External(), kDdcWriteAddress, bad));
    EXPECT_FALSE(DdcCiWrite(External(), 0x6C, Packet({0x01, 0x10})));
    auto shortPacket = Packet({0x01, 0x10});
    shortPacket.pop_back();
    EXPECT_FALSE(DdcCiWrite(External(), kDdcWriteAddress, shortPacket));
    std::vector<BYTE> reply(12);
    // None of the three writes was taken, so no reply is pending. The read then fails outright
    // instead of giving the null message.
    EXPECT_FALSE(DdcCiRead(External(), kDdcReadAddress, reply));
}

TEST_F(DdcCiBusTest, CapabilitySegmentsEndWithAnEmptySegment)
{
    const std::string expected = CurrentMachine()->FindMonitor("external")->ddc.capabilities;
    std::string text;
    unsigned offset = 0;
    // The bound ends the loop even if the empty segment never comes.
    for (int guard = 0; guard < 100; ++guard) {
        const auto reply = Ask({0xF3, static_cast<BYTE>(offset >> 8), static_cast<BYTE>(offset)});
        ASSERT_EQ(reply[2], 0xE3);
        ASSERT_EQ((reply[3] << 8) | reply[4], static_cast<int>(offset));
        // The length counts the opcode and two offset bytes before the text. A full segment has
        // 35, hence 32 characters at 5 to 36 and the checksum at 37; a length of 3 carries no text
        // and marks the end.
        const int length = reply[1] & 0x7F;
        ASSERT_EQ(DdcChecksum(kDdcReplyChecksumSeed, std::span<const BYTE>(reply).first(length + 2)), reply[length + 2]);
        if (length == 3) {
            break;
        }
        text.append(reply.begin() + 5, reply.begin() + 2 + length);
        offset += length - 3;
    }
    EXPECT_EQ(text, expected);
}

TEST_F(DdcCiBusTest, KnobsBreakTheRepliesTheySay)
{
    ChangeExternal([](MachineDdc& d) { d.badChecksumSegment = 1; d.wrongOffset = false; });
    auto first = Ask({0xF3, 0, 0});
    // Segments count from 0 in steps of 32 characters, so offset 32 is segment 1, the one the knob
    // breaks.
    auto second = Ask({0xF3, 0, 32});
    EXPECT_EQ(DdcChecksum(kDdcReplyChecksumSeed, std::span<const BYTE>(first).first(37)), first[37]);
    EXPECT_NE(DdcChecksum(kDdcReplyChecksumSeed, std::span<const BYTE>(second).first(37)), second[37]);

    ChangeExternal([](MachineDdc& d) { d.wrongOffset = true; });
    EXPECT_EQ(Ask({0xF3, 0, 32})[4], 33);

    ChangeExternal([](MachineDdc& d) { d.noReply = true; });
    EXPECT_TRUE(Ask({0x01, 0x10}).empty());
}

TEST_F(DdcCiBusTest, AGarbledSegmentChangesItsFirstCharacterOnEachOfItsFirstReplies)
{
    const std::string text = "(prot(monitor)type(lcd)model(Q27q)vcp(10 12 14(05 08 0B))mccs_ver(2.2))";
    ChangeExternal([&](MachineDdc& d) {
        d.capabilities = text;
        d.badChecksumSegment = 1;
        d.garbledReplies = 2;
    });
    auto characters = [](const std::vector<BYTE>& reply) { return std::string(reply.begin() + 5, reply.begin() + 37); };
    EXPECT_EQ(characters(Ask({0xF3, 0, 0})), text.substr(0, 32)); // another segment is never garbled
    // Offset 32 is the 'q' of "Q27q". It arrives as 'a', then 'b', and correctly from the third
    // reply on, as garbledReplies is 2.
    EXPECT_EQ(characters(Ask({0xF3, 0, 32})), 'a' + text.substr(33, 31));
    EXPECT_EQ(characters(Ask({0xF3, 0, 32})), 'b' + text.substr(33, 31));
    EXPECT_EQ(characters(Ask({0xF3, 0, 32})), text.substr(32, 32));
}

TEST_F(DdcCiBusTest, ASilentSegmentTakesItsRequestAndNeverAnswers)
{
    ChangeExternal([](MachineDdc& d) { d.silentSegment = 1; });
    EXPECT_FALSE(Ask({0xF3, 0, 0}).empty());
    EXPECT_TRUE(Ask({0xF3, 0, 32}).empty()); // Ask checks that the request was taken
    // Offset 40 still lies in segment 1 (40 / 32 = 1), so it is silent too; 64 starts segment 2.
    EXPECT_TRUE(Ask({0xF3, 0, 40}).empty());
    EXPECT_FALSE(Ask({0xF3, 0, 64}).empty());
}

TEST_F(DdcCiBusTest, SetVcpChangesTheMachineWithinTheMaximum)
{
    // Asks for 0x0100 = 256, and the record ends at 100.
    ASSERT_TRUE(DdcCiWrite(External(), kDdcWriteAddress, Packet({0x03, 0x10, 0x01, 0x00})));
    EXPECT_EQ(CurrentMachine()->FindMonitor("external")->ddc.FindControl(0x10)->current, 100);
    TestClock().Advance(Milliseconds(50));
    ASSERT_TRUE(DdcCiWrite(External(), kDdcWriteAddress, Packet({0x03, 0x10, 0x00, 0x2A})));
    EXPECT_EQ(CurrentMachine()->FindMonitor("external")->ddc.FindControl(0x10)->current, 42);
}

TEST_F(DdcCiBusTest, TableReadGivesTheSerialText)
{
    const auto reply = Ask({0xE2, 0xA0, 0, 0});
    EXPECT_EQ(reply[2], 0xE4);
    // Framed like a capability segment: ten characters plus three leading bytes make a length of
    // 13.
    EXPECT_EQ(std::string(reply.begin() + 5, reply.begin() + 2 + (reply[1] & 0x7F)), "NVK0101010");
}

TEST_F(DdcCiBusTest, TheBuiltInPanelDoesNotSpeakAndUnknownNamesAreNoTarget)
{
    const auto panel = FindDdcTarget("\\\\.\\DISPLAY1");
    ASSERT_TRUE(panel);
    // The panel is found as a target, yet it refuses the write itself, unlike a silent monitor,
    // which takes the request and fails the read.
    EXPECT_FALSE(DdcCiWrite(*panel, kDdcWriteAddress, Packet({0x01, 0x10})));
    EXPECT_FALSE(FindDdcTarget("\\\\.\\DISPLAY2\\Monitor0"));
    EXPECT_FALSE(FindDdcTarget("\\\\.\\DISPLAY3\\Monitor1"));
    EXPECT_FALSE(FindDdcTarget("\\\\.\\DISPLAY3\\Monitorx"));
}

} // namespace
} // namespace Platform
