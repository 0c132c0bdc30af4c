/*
 * Checks the DDC part of the Intel driver against simulated monitors, mostly by reading a log of
 * numbered interface calls. In that log 44 writes and 43 reads an I2C block, 13 opens and 14
 * closes an MCCS handle, 15 asks for a code's maximum and type and 16 for its current value; 43
 * also carries the MCCS lists of codes and values. A test that wants the shared handle table
 * creates it before its first call of Driver(), which makes and loads the driver once.
 * IsDdcVerified tells which road the driver took: 0 for raw I2C, 1 for the MCCS methods.
 */
#include "Vistrel/display/intel_cui/IntelDDCDriver.h"
#include "Vistrel/display/intel_cui/IntelDisplay.h"
#include "Vistrel/display/intel_cui/tests/CuiTestSupport.h"

#include "Platform/registry/Registry.h"
#include "Platform/shm/FileMapping.h"

#include <gtest/gtest.h>

namespace CuiTesting {
namespace {

namespace Cui = Platform::Cui;

class IntelDDCDriverTest : public CuiDriverTest {
protected:
    void SetUp() override
    {
        CuiDriverTest::SetUp();
        // The monitor's own text says version 2.1 but lists no code DF, so a string generated by
        // the driver (version 1.0) can be told from one read off the monitor.
        ChangeMonitor("a", [](Platform::MachineMonitor& m) { m.ddc.capabilities = "(vcp(10 60(0F 11))mccs_ver(2.1))"; });
    }

    // The driver, loaded; made after the test's shared table exists or not.
    CIntelDDCDriver& Driver()
    {
        // Loading makes interface calls of its own, so the log is cleared afterwards and the tests
        // count only what they cause. EXPECT is used because a fatal ASSERT cannot stand in a
        // function that returns a value.
        if (!driver_) {
            driver_ = std::make_unique<CIntelDDCDriver>();
            EXPECT_TRUE(driver_->LoadLib());
            Cui::ClearCuiCallLog();
        }
        return *driver_;
    }
    CDisplay* First() { return Display(0x00010001); }

    // Raw DDC/CI fails, so the driver runs through the MCCS methods; the first
    // display's record is enumerated and speaking, the cache valid.
    void EnterMccsMode()
    {
        // The capability reader's probe names no code in its reply buffer, so
        // through the MCCS methods the monitor's code 00 answers it.
        ChangeMonitor("a", [](Platform::MachineMonitor& m) { m.ddc.controls.push_back({0x00, 0, 0, 0}); });
        // Only the I2C kind of call 43 is made to fail; the MCCS kind of the same call still
        // answers, which is what the driver falls back on.
        Cui::SetCuiAnswer(43, static_cast<HRESULT>(0x80004005), Cui::Kind::I2C);
        // A failed ASSERT here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(Driver().CheckDdcSupport(First()));
        ASSERT_EQ(Driver().IsDdcVerified(), 1u);
        MarkSpeaking(First()->GetDisplayIndex());
        GetDisplayCache()->SetValid(true);
    }
    DWORD FirstMonitorId() { return Cui::CuiMonitorId("\\\\.\\DISPLAY1", 0); }

    std::unique_ptr<CIntelDDCDriver> driver_;
};

// A framed packet starts with the source byte 0x51. The driver moves that byte into the second
// address field and appends the checksum itself.
TEST_F(IntelDDCDriverTest, ARawSendIsOneFramedTransferWithTheChecksum)
{
    const BYTE packet[] = {0x51, 0x82, 0x01, 0xDF};
    ASSERT_TRUE(Driver().SendCommand(First(), packet, sizeof packet));
    const auto writes = Cui::CuiCallsOf(44, Cui::Kind::I2C);
    ASSERT_EQ(writes.size(), 1u);
    const BYTE* block = writes[0].block.data();
    EXPECT_EQ(Cui::GetU32(block, Cui::I2CBlock::kMonitorId), FirstMonitorId());
    EXPECT_EQ(Cui::GetU32(block, Cui::I2CBlock::kOperation), 2u);
    // The length counts the three bytes after 0x51 and leaves out the checksum, although the data
    // area holds four bytes.
    EXPECT_EQ(Cui::GetU32(block, Cui::I2CBlock::kLength), 3u);
    EXPECT_EQ(Cui::GetU32(block, Cui::I2CBlock::kAddress), 0x6Eu);
    EXPECT_EQ(Cui::GetU32(block, Cui::I2CBlock::kSecondAddress), 0x51u);
    EXPECT_EQ(Cui::GetU32(block, Cui::I2CBlock::kOne), 1u);
    EXPECT_EQ(block[Cui::I2CBlock::kFlag], 2);
    const std::vector<BYTE> data(block + Cui::I2CBlock::kData, block + Cui::I2CBlock::kData + 4);
    // The checksum covers the destination and source bytes too: 6E ^ 51 ^ 82 ^ 01 ^ DF gives 63.
    EXPECT_EQ(data, (std::vector<BYTE>{0x82, 0x01, 0xDF, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0xDF}));

    // The monitor took the request: its reply is read back from the host read address.
    BYTE reply[12] = {0x6F};
    // Byte 0 of the buffer is an input as well: it carries the read address 0x6F and comes back as
    // the reply's first byte, 0x6E.
    ASSERT_TRUE(Driver().GetData(First(), reply, sizeof reply));
    EXPECT_EQ(reply[0], 0x6E);
    EXPECT_EQ(reply[4], 0xDF);
    EXPECT_EQ(reply[8], 2); // MCCS 2.1
}

// Here the caller supplies the whole frame. The first byte becomes the address, the other five go
// out as data with the source byte and checksum among them, and no second address is set.
TEST_F(IntelDDCDriverTest, UnframedBytesGoOutAsTheyAre)
{
    const BYTE packet[] = {0x6E, 0x51, 0x82, 0x01, 0x10, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0x10};
    ASSERT_TRUE(Driver().SendCommandNoCrc(First(), packet, sizeof packet));
    const auto writes = Cui::CuiCallsOf(44, Cui::Kind::I2C);
    ASSERT_EQ(writes.size(), 1u);
    const BYTE* block = writes[0].block.data();
    EXPECT_EQ(Cui::GetU32(block, Cui::I2CBlock::kLength), 5u);
    EXPECT_EQ(Cui::GetU32(block, Cui::I2CBlock::kAddress), 0x6Eu);
    EXPECT_EQ(Cui::GetU32(block, Cui::I2CBlock::kSecondAddress), 0u);
    EXPECT_EQ(block[Cui::I2CBlock::kFlag], 1);
    EXPECT_EQ(block[Cui::I2CBlock::kData], 0x51);
}

// Two limits are tried: 512 bytes for a packet and 128 for one transfer. The unframed 130 bytes
// fail the second one, since 129 remain after the address. A refusal must come before any
// interface call, hence the empty log.
TEST_F(IntelDDCDriverTest, PacketsLongerThanTheirAreasAreRefusedUnsent)
{
    std::vector<BYTE> packet(513, 0x01);
    packet[0] = 0x51;
    EXPECT_FALSE(Driver().SendCommand(First(), packet.data(), 513));
    EXPECT_FALSE(Driver().SendCommand(First(), packet.data(), 129)); // 128 after the source byte, plus the checksum
    EXPECT_FALSE(Driver().SendCommandNoCrc(First(), packet.data(), 130));
    BYTE reply[129] = {0x6F};
    EXPECT_FALSE(Driver().GetData(First(), reply, sizeof reply));
    EXPECT_TRUE(Cui::CuiCallLog().empty());
    // 127 bytes after the source byte plus the checksum make exactly 128. The bytes form no real
    // request, so the result is ignored.
    static_cast<void>(Driver().SendCommand(First(), packet.data(), 128)); // the call log tells the largest transfer goes out
    EXPECT_EQ(Cui::CuiCallsOf(44, Cui::Kind::I2C).size(), 1u);
}

// 0xC9 is included as a neighbour of 0xC8, to show that the two codes are picked singly and not as
// part of a range.
TEST_F(IntelDDCDriverTest, CodesAcAndC8TakeOperationTypeThree)
{
    const struct {
        BYTE code;
        DWORD type;
    } cases[] = {{0xAC, 3}, {0xC8, 3}, {0x10, 2}, {0xDF, 2}, {0xC9, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        Cui::ClearCuiCallLog();
        DWORD type = 9, current = 9, maximum = 9;
        static_cast<void>(Driver().GetRange(First(), static_cast<DWORD>(c.code), &type, &current, &maximum)); // the call log below tells
        const auto reads = Cui::CuiCallsOf(15);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].args[1], c.code);
        EXPECT_EQ(reads[0].args[2], c.type);
    }
}

TEST_F(IntelDDCDriverTest, RangeReadsMaximumTypeAndCurrentOverItsOwnHandle)
{
    DWORD type = 9, current = 0, maximum = 0;
    ASSERT_TRUE(Driver().GetRange(First(), DWORD{0x10}, &type, &current, &maximum));
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(current, 50u);
    EXPECT_EQ(maximum, 100u);
    EXPECT_EQ(Cui::CuiCallsOf(13).size(), 1u);
    EXPECT_EQ(Cui::CuiCallsOf(14).size(), 1u); // no shared table: closed again
    EXPECT_EQ(Cui::CuiOpenMccsHandles(), 0u);

    // The maximum and type come from call 15, so a failure of call 16 strikes halfway. The handle
    // must still be closed on that path.
    Cui::SetCuiAnswer(16, static_cast<HRESULT>(0x80004005));
    EXPECT_FALSE(Driver().GetRange(First(), DWORD{0x10}, &type, &current, &maximum));
    EXPECT_EQ(maximum, 100u); // what was read before the failure
    // It held 50 from the successful read, so the 0 shows that a failed call overwrites the
    // caller's old value.
    EXPECT_EQ(current, 0u);
    EXPECT_EQ(Cui::CuiOpenMccsHandles(), 0u);
}

TEST_F(IntelDDCDriverTest, WithTheSharedTableASecondOpenGivesTheCachedHandle)
{
    // 40 bytes are the ten 4-byte entries. The test's own mapping also keeps the table alive after
    // the driver is gone, so it can be read at the end.
    auto mapping = Platform::FileMapping::Create(CIntelEnumDriver::kMccsCacheName, 40);
    ASSERT_TRUE(mapping);
    EXPECT_EQ(Driver().MccsUsers(), 1u);
    DWORD first = 0, second = 0;
    ASSERT_TRUE(Driver().OpenMccs(1, &first));
    ASSERT_TRUE(Driver().OpenMccs(1, &second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(Cui::CuiCallsOf(13).size(), 1u);
    // An unforced close of a shared handle answers FALSE and closes nothing, because other users
    // may hold the same handle.
    EXPECT_FALSE(Driver().CloseMccs(1, first, false));
    EXPECT_EQ(Cui::CuiOpenMccsHandles(), 1u);

    // A range read reuses it and leaves it open.
    DWORD type, current, maximum;
    ASSERT_TRUE(Driver().GetRange(First(), DWORD{0x10}, &type, &current, &maximum));
    EXPECT_EQ(Cui::CuiCallsOf(13).size(), 1u);
    EXPECT_EQ(Cui::CuiOpenMccsHandles(), 1u);

    driver_.reset(); // the last user force-closes what it sees
    EXPECT_EQ(Cui::CuiOpenMccsHandles(), 0u);
    const auto view = mapping->Map(Platform::ViewAccess::Read, 0, 40);
    EXPECT_EQ(Cui::GetU32(view.Bytes(), 0), 0u);
    // Display n's handle is entry n + 1, so display 1 is entry 2, at byte 8. The closed handle
    // must be wiped or a later user would pick it up.
    EXPECT_EQ(Cui::GetU32(view.Bytes(), 8), 0u);
}

TEST_F(IntelDDCDriverTest, ARawRetryReadsFromTheHostReadAddressAgain)
{
    // The first read answers without bytes: the reply buffer holds zeros afterwards.
    Cui::SetCuiAnswer(43, S_OK, Cui::Kind::I2C, 1);
    ASSERT_TRUE(Driver().CheckDdcSupport(First()));
    EXPECT_EQ(Driver().IsDdcVerified(), 0u); // the second raw try passed
    const auto reads = Cui::CuiCallsOf(43, Cui::Kind::I2C);
    ASSERT_EQ(reads.size(), 2u);
    // The first try left zeros in the buffer, and its byte 0 names the read address; unless 0x6F
    // is put back before the retry, the read would go to address 0. The request is sent again as
    // well.
    EXPECT_EQ(Cui::GetU32(reads[1].block.data(), Cui::I2CBlock::kAddress), 0x6Fu);
    EXPECT_EQ(Cui::CuiCallsOf(44, Cui::Kind::I2C).size(), 2u);
}

TEST_F(IntelDDCDriverTest, DisplayNumbersPastTheSharedTableAreNeverKeptOpen)
{
    // Seven more monitors on top of the three already there make ten displays.
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& m) {
        auto& output = m.adapters[0].outputs[1];
        for (int i = 0; i < 7; ++i) {
            output.monitors.push_back(SpeakingMonitor("extra" + std::to_string(i), static_cast<std::uint16_t>(0x2000 + i)));
        }
    }));
    auto mapping = Platform::FileMapping::Create(CIntelEnumDriver::kMccsCacheName, 40);
    ASSERT_TRUE(mapping);
    ASSERT_EQ(Driver().MonitorIds().size(), 10u);
    // Display 8 uses the last entry, 9. Display 9 would need entry 10, which the table does not
    // have, so its handle stays private and even an unforced close really closes it.
    for (DWORD number : {9u, 10u}) {
        SCOPED_TRACE(number);
        DWORD handle = 0;
        ASSERT_TRUE(Driver().OpenMccs(number, &handle));
        EXPECT_TRUE(Driver().CloseMccs(number, handle, false));
        EXPECT_EQ(Cui::CuiOpenMccsHandles(), 0u);
    }
    const auto view = mapping->Map(Platform::ViewAccess::Read, 0, 40);
    EXPECT_EQ(Cui::GetU32(view.Bytes(), 0), 1u);
    for (std::size_t entry = 1; entry < 10; ++entry) {
        EXPECT_EQ(Cui::GetU32(view.Bytes(), entry * 4), 0u);
    }
}

// In this mode a get request fetches the value at once and stores it; the next read turns the
// stored entry into a DDC/CI reply and removes it.
TEST_F(IntelDDCDriverTest, InMccsModeAGetVcpThenReadGivesTheSyntheticReplyAndLeavesNoEntry)
{
    Cui::SetCuiAnswer(43, static_cast<HRESULT>(0x80004005), Cui::Kind::I2C); // raw reads fail
    ASSERT_TRUE(Driver().CheckDdcSupport(First()));
    EXPECT_EQ(Driver().IsDdcVerified(), 1u);
    EXPECT_TRUE(First()->IsDdcSupported());
    EXPECT_EQ(Record(First()->GetDisplayIndex())[DisplayCache::kDdcFlag], 1);

    const BYTE request[] = {0x51, 0x82, 0x01, 0x10};
    ASSERT_TRUE(Driver().SendCommand(First(), request, sizeof request));
    Cui::ClearCuiCallLog();
    // The caller names the wanted code in byte 3, while the reply carries it in byte 4.
    BYTE reply[12] = {0x6F, 0x00, 0x00, 0x10};
    ASSERT_TRUE(Driver().GetData(First(), reply, sizeof reply));
    // After the code come the type, then the maximum and the current value, high byte first: 00 64
    // is 100 and 00 32 is 50.
    EXPECT_EQ(std::vector<BYTE>(reply, reply + 10),
              (std::vector<BYTE>{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 100, 0x00, 50}));
    EXPECT_TRUE(Cui::CuiCallsOf(15).empty()); // answered from the entry

    BYTE again[12] = {0x6F, 0x00, 0x00, 0x10};
    ASSERT_TRUE(Driver().GetData(First(), again, sizeof again));
    EXPECT_EQ(Cui::CuiCallsOf(15).size(), 1u); // the entry was gone: the driver is asked

    // A set request goes as a value; one without both value bytes sends nothing.
    const BYTE set[] = {0x51, 0x84, 0x03, 0x10, 0x00, 0x1E};
    ASSERT_TRUE(Driver().SendCommand(First(), set, sizeof set));
    EXPECT_EQ(Platform::CurrentMachine()->FindMonitor("a")->ddc.FindControl(0x10)->current, 30);
    // Five bytes cut off the low value byte, so the request is refused instead of setting a
    // half-known value.
    EXPECT_FALSE(Driver().SendCommand(First(), set, 5));
    const BYTE capabilities[] = {0x51, 0x83, 0xF3, 0x00, 0x00};
    EXPECT_FALSE(Driver().SendCommand(First(), capabilities, sizeof capabilities));
}

TEST_F(IntelDDCDriverTest, TheCapabilityStringIsGeneratedFromTheSupportedCodes)
{
    std::string text;
    ASSERT_TRUE(Driver().GenerateCapString(1, &text));
    EXPECT_EQ(text, "VCP(10() 60(0F 11 ) ) mccs_ver(1.0)");
    DWORD size = 0;
    ASSERT_TRUE(Driver().GetCapStringSize(First(), &size));
    // The size leaves out the terminator: the text has 35 characters, so a buffer of 35 is refused
    // below and 36 would be needed.
    EXPECT_EQ(size, text.size());
    Cui::ClearCuiCallLog();
    char copy[64];
    ASSERT_TRUE(Driver().GetCapString(First(), copy, sizeof copy));
    EXPECT_EQ(text, copy);
    EXPECT_TRUE(Cui::CuiCallLog().empty()); // cached
    EXPECT_FALSE(Driver().GetCapString(First(), copy, static_cast<DWORD>(text.size())));

    // The version code's current value names the MCCS version.
    ChangeMonitor("c", [](Platform::MachineMonitor& m) { m.ddc.capabilities = "(vcp(10 DF))"; });
    // With DF in the list the version is taken from the monitor; without it the text says 1.0.
    ASSERT_TRUE(Driver().GenerateCapString(3, &text));
    EXPECT_EQ(text, "VCP(10() DF() ) mccs_ver(2.1)");
}

TEST_F(IntelDDCDriverTest, InMccsModeTheDisplaysCapabilityStringIsTheDriversOwn)
{
    EnterMccsMode();
    const std::string expected = "VCP(10() 60(0F 11 ) ) mccs_ver(1.0)";
    char text[1024] = {};
    DWORD size = sizeof text;
    ASSERT_TRUE(First()->GetCapabilityString(text, &size));
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(size, sizeof text); // this road leaves the length as it was
    const std::uint8_t* record = Record(First()->GetDisplayIndex());
    EXPECT_EQ(DisplayCache::ReadText(record, DisplayCache::kCapsString), expected);
    // Unlike the driver's size, the record's length counts the terminator: 35 + 1 = 36.
    EXPECT_EQ(DisplayCache::ReadU32(record, DisplayCache::kCapsLength), expected.size() + 1);
    // The lists come from the driver's string.
    std::int32_t values[32] = {};
    DWORD valuesSize = sizeof values;
    ASSERT_TRUE(First()->GetDiscreteValues(0x60, values, &valuesSize));
    EXPECT_EQ(std::vector<std::int32_t>(values, values + 3), (std::vector<std::int32_t>{0x0F, 0x11, 0}));
}

TEST_F(IntelDDCDriverTest, InMccsModeADriversStringPastTheRecordIsNoString)
{
    EnterMccsMode();
    std::vector<DWORD> many(255);
    for (DWORD i = 0; i < 255; ++i) {
        many[i] = i;
    }
    Cui::SetCuiCodeAnswers({{many}, {many}}); // one list for the size asked here, one for the read
    DWORD built = 0;
    ASSERT_TRUE(Driver().GetCapStringSize(First(), &built));
    // Even with no values each code takes five characters, as in "10() ", so 255 codes need at
    // least 1275. Such a text must be refused whole, not cut, since a cut list would look
    // complete.
    ASSERT_GT(built, DisplayCache::kCapsString.width);
    char text[1024] = {};
    DWORD size = sizeof text;
    EXPECT_FALSE(First()->GetCapabilityString(text, &size));
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(Record(First()->GetDisplayIndex())[DisplayCache::kCapsCached], 0);
}

TEST_F(IntelDDCDriverTest, CountsPastTheBlocksArraysAreCutToThem)
{
    std::vector<DWORD> many(255);
    for (DWORD i = 0; i < 255; ++i) {
        many[i] = i;
    }
    // The list claims 4000 codes but holds 255, and each value list claims 400. Trusting those
    // counts would read past the blocks' arrays.
    Cui::SetCuiCodeAnswers({{many, 0, 4000}});
    Cui::SetCuiValueCount(400);
    std::string text;
    ASSERT_TRUE(Driver().GenerateCapString(1, &text));
    EXPECT_EQ(Cui::CuiCallsOf(43, Cui::Kind::Mccs).size(), 1u + 1u + 255u); // codes, version, values of each
    // Fifteen value slots: each code lists fifteen values.
    const auto open = text.find("10(");
    ASSERT_NE(open, std::string::npos);
    const auto close = text.find(')', open);
    // Each value prints as two hex digits and a space; subtracting 3 skips the "10(" before them,
    // so 45 characters mean 15 values.
    EXPECT_EQ((close - open - 3) / 3, 15u);
}

// Supported-code lists that repeat a code.
TEST_F(IntelDDCDriverTest, ARepeatedCodeIsAskedAgainAndJudgedByTheNextList)
{
    // Reads the flag that the driver leaves in the registry; 99 means the key does not exist and
    // cannot be mistaken for 0 or 1.
    auto reEnumerated = [] {
        HKEY key;
        if (Platform::RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Lumira\\Display1", &key) != ERROR_SUCCESS) {
            return DWORD{99};
        }
        DWORD value = 0, size = sizeof value;
        EXPECT_EQ(Platform::RegQueryValueEx(key, "ReEnumCapString", nullptr, reinterpret_cast<BYTE*>(&value), &size),
                  ERROR_SUCCESS);
        Platform::RegCloseKey(key);
        return value;
    };
    HKEY key;
    ASSERT_EQ(Platform::RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Lumira\\Glintel", &key), ERROR_SUCCESS);
    const std::u16string path = u"Software\\Lumira\\Display1";
    // This value names the key under which the flag is expected. It is UTF-16, and the size counts
    // bytes including the terminator: (24 + 1) * 2 = 50.
    ASSERT_EQ(Platform::RegSetValueEx(key, "CurrDispRegPath", REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                      static_cast<DWORD>((path.size() + 1) * 2)),
              ERROR_SUCCESS);
    Platform::RegCloseKey(key);

    std::string text;
    // The second list agrees with the first, so it is accepted with the repeat dropped, and the
    // flag stays 0.
    Cui::SetCuiCodeAnswers({{{0x10, 0x10, 0x60}}, {{0x10, 0x10, 0x60}}});
    ASSERT_TRUE(Driver().GenerateCapString(1, &text));
    EXPECT_EQ(text, "VCP(10() 60(0F 11 ) ) mccs_ver(1.0)");
    EXPECT_EQ(reEnumerated(), 0u);

    // The second list differs, so a third is asked for and used although it repeats 60 too. Codes
    // keep the order of their first appearance, and the flag becomes 1.
    Cui::SetCuiCodeAnswers({{{0x10, 0x10}}, {{0x60, 0x60}}, {{0x60, 0x10, 0x60}}});
    ASSERT_TRUE(Driver().GenerateCapString(1, &text));
    EXPECT_EQ(text, "VCP(60(0F 11 ) 10() ) mccs_ver(1.0)");
    EXPECT_EQ(reEnumerated(), 1u);

    // Errors on the first two answers: the third is taken.
    Cui::SetCuiCodeAnswers({{{0x60}, 5}, {{0x60}, 5}, {{0x10}, 5}});
    ASSERT_TRUE(Driver().GenerateCapString(1, &text));
    EXPECT_EQ(text, "VCP(10() ) mccs_ver(1.0)");
}

} // namespace
} // namespace CuiTesting
