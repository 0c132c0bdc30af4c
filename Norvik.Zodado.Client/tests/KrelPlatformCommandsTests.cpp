/*
 * Runs the platform, hot key, adapter and warranty commands against scripted service answers,
 * checking the request that goes out and the value made from the reply. BIOS calls travel as
 * command 2, with a status and data bytes that each test sets; system strings come from
 * SMBiosService. A refused or short reply mostly means false with the caller's value kept, and the
 * tests mark the exceptions. The command objects share one connection and one learnt year form, so
 * some tests count calls to see when these are reused.
 */
#include "Norvik.Zodado.Client/krel/Diagnostics.h"
#include "Norvik.Zodado.Client/krel/HotKeys.h"
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"
#include "Norvik.Zodado.Client/krel/Platform.h"
#include "Norvik.Zodado.Client/krel/SmartAdapter.h"
#include "Norvik.Zodado.Client/tests/KrelTestSupport.h"

#include <gtest/gtest.h>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {
namespace {

using Helper::InitializationType;
using Helper::KrelSdkHelper;
using Testing::BiosWmiReply;
using Testing::BiosWmiRequest;
using Testing::Bytes;
using Testing::ResultReply;

Bytes Ascii(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

class KrelPlatformCommandsTests : public Testing::KrelScriptedTest {
protected:
    void SmbiosStrings(nlohmann::json result)
    {
        Script().ScriptCommand(std::string(Testing::kSysInfo), "SMBiosService", 3, std::nullopt,
                               ::Platform::Rpc::CommandScript::Reply(ResultReply(result)));
    }

    // Answers the BIOS features read with byte 1 as given, everything else with `reply`.
    void FeaturesAndOther(std::uint8_t featureByte1, std::string reply)
    {
        Bytes features(128, 0);
        features[1] = featureByte1;
        // The exact request gets the features, while the nullopt entry below answers whatever else
        // is sent as command 2.
        Answer(2, BiosWmiRequest(1, 13, 0, std::nullopt, 128), BiosWmiReply(0, features));
        Answer(2, std::nullopt, std::move(reply));
    }

    // Tells a year form that was remembered from one that was asked for again.
    std::size_t FeatureReads()
    {
        std::size_t reads = 0;
        for (const auto& request : Sent(2)) {
            reads += request == BiosWmiRequest(1, 13, 0, std::nullopt, 128);
        }
        return reads;
    }

    Platform platform;
    HotKeys hotKeys;
    SmartAdapter adapter;
    Diagnostics diagnostics;
};

TEST_F(KrelPlatformCommandsTests, SystemStringsAreTheFirstStructuresUnchanged)
{
    // Two structures are found and the one under "1" is used, with its trailing blanks left in
    // place.
    SmbiosStrings({{"instance", 2}, {"1", "Norvik  "}, {"2", "Other"}});
    std::optional<std::string> manufacturer = "unset";
    ASSERT_TRUE(platform.GetManufacturer(manufacturer));
    EXPECT_EQ(manufacturer, "Norvik  ");
    std::optional<std::string> model;
    ASSERT_TRUE(platform.GetModelName(model));
    EXPECT_EQ(Sent(3, "SMBiosService"),
              (std::vector<std::string>{R"({"type":1,"index":4})", R"({"type":1,"index":5})"}));

    // A structure without a string is a success with no value, whereas instance 0 below means no
    // structure at all: false, and the old value stays.
    SmbiosStrings({{"instance", 1}});
    ASSERT_TRUE(platform.GetModelName(model));
    EXPECT_EQ(model, std::nullopt); // stored as absent

    SmbiosStrings({{"instance", 0}});
    manufacturer = "kept";
    EXPECT_FALSE(platform.GetManufacturer(manufacturer));
    EXPECT_EQ(manufacturer, "kept");
}

TEST_F(KrelPlatformCommandsTests, UsbTypeCSupportIsThePortCount)
{
    bool supported = false;
    AnswerBiosWmi(0, Bytes{2});
    EXPECT_TRUE(platform.GetUsbcSupported(supported));
    EXPECT_TRUE(supported);
    // Zero ports is a valid answer, so the call succeeds and just the flag is false.
    AnswerBiosWmi(0, Bytes{0});
    EXPECT_TRUE(platform.GetUsbcSupported(supported));
    EXPECT_FALSE(supported);
    supported = true;
    // Status 1 outranks the data: the 2 is ignored, and the flag keeps the value set above.
    AnswerBiosWmi(1, Bytes{2});
    EXPECT_FALSE(platform.GetUsbcSupported(supported));
    EXPECT_TRUE(supported);
    // Status 0 without the count byte is a failure too.
    AnswerBiosWmi(0, Bytes{});
    EXPECT_FALSE(platform.GetUsbcSupported(supported));
    // Spelled out as text, which pins down the field names, their order and the null for absent
    // input.
    EXPECT_EQ(Sent(2).front(), R"({"command":131083,"commandType":0,"inputDataSize":0,"inputData":null,"returnDataSize":128})");
}

TEST_F(KrelPlatformCommandsTests, UsbTypeCConfigurationOrsOverThePorts)
{
    USBTypeCInfo info;
    // Byte 0 is the number of ports and byte 1 the size of a port's block; the blocks start at
    // byte 2. No ports is a success with no capability set.
    AnswerBiosWmi(0, Bytes{0, 4});
    ASSERT_TRUE(platform.GetUSBCConfiguration(info));
    EXPECT_EQ(info, (USBTypeCInfo{.NumberOfPorts = 0, .SizeOfPort = 4}));

    // One port of 8 bytes: capability 0x19, power 0x2F5 in bytes 6 and 7 (high bits above 10 dropped), lanes at 8.
    AnswerBiosWmi(0, Bytes{1, 8, 0x19, 0, 0, 0, 0xF5, 0xFE, 0x02, 0});
    // 0x19 has bits 0, 3 and 4 set, which make up the three capabilities expected here. Bytes 6
    // and 7 read low first give 0xFEF5, and its low ten bits are 0x2F5. Lane byte 2 stands for X4.
    ASSERT_TRUE(platform.GetUSBCConfiguration(info));
    EXPECT_TRUE(info.BasicUsbSupport);
    EXPECT_TRUE(info.DownstreamPowerDeliverySupport);
    EXPECT_TRUE(info.DisplayPortSupport);
    EXPECT_FALSE(info.Usb31Gen2Support || info.UpstreamPowerDeliverySupport || info.ThunderboltSupport);
    EXPECT_EQ(info.MaxDownstreamPower, 0x2F5);
    EXPECT_FALSE(info.DisplayPortLaneX2Support);
    EXPECT_TRUE(info.DisplayPortLaneX4Support);
    EXPECT_EQ(info.MaxUpstreamPower, 0);

    // Two ports: 0x01 then 0x20; the larger power wins.
    AnswerBiosWmi(0, Bytes{2, 7, 0x01, 0, 0, 0, 0x10, 0x00, 0x01, 0x20, 0, 0, 0, 0x20, 0x01, 0x00});
    // Blocks of 7 bytes start at 2 and 9. Their powers are 0x010 and 0x120, so the second wins,
    // while the flags of both are joined. Lane byte 1 in the first block sets X2.
    ASSERT_TRUE(platform.GetUSBCConfiguration(info));
    EXPECT_TRUE(info.BasicUsbSupport);
    EXPECT_TRUE(info.ThunderboltSupport);
    EXPECT_TRUE(info.DisplayPortLaneX2Support);
    EXPECT_EQ(info.MaxDownstreamPower, 0x120);

    // The second port's block is cut short: false, the first port kept.
    AnswerBiosWmi(0, Bytes{2, 7, 0x01, 0, 0, 0, 0x10, 0x00, 0x01, 0x20, 0});
    // Eleven bytes hold the first block and two bytes of the second. The 0x20 at byte 9 still sets
    // ThunderboltSupport, but that port's power would be at bytes 13 and 14. The drop from 0x120
    // to 0x10 shows that info starts afresh on every call.
    EXPECT_FALSE(platform.GetUSBCConfiguration(info));
    EXPECT_TRUE(info.BasicUsbSupport);
    EXPECT_TRUE(info.ThunderboltSupport);
    EXPECT_EQ(info.MaxDownstreamPower, 0x10);

    AnswerBiosWmi(1, Bytes{2, 7});
    EXPECT_FALSE(platform.GetUSBCConfiguration(info));
    // Unlike the single-value getters, a refused call here leaves info cleared, not as it was.
    EXPECT_EQ(info, USBTypeCInfo{});
}

TEST_F(KrelPlatformCommandsTests, WordsAreFourBytesLowFirst)
{
    std::uint64_t word = 7;
    AnswerBiosWmi(0, Bytes{0x1E, 0x00, 0x01, 0x00});
    ASSERT_TRUE(hotKeys.GetLastHotKey(word));
    // 1E 00 01 00 with the low byte first is 0x0001001E.
    EXPECT_EQ(word, 0x1001Eu);
    // This reply serves all three getters; what sets them apart is the second number of the
    // request: 10, 15 or 9.
    ASSERT_TRUE(adapter.GetStatus(word));
    ASSERT_TRUE(hotKeys.GetSingleScanCode(word));
    EXPECT_EQ(Sent(2), (std::vector<std::string>{BiosWmiRequest(1, 10, 0, std::nullopt, 4),
                                                 BiosWmiRequest(1, 15, 0, std::nullopt, 4),
                                                 BiosWmiRequest(1, 9, 0, std::nullopt, 4)}));
    // Two bytes are no word: false, and the 7 stays.
    AnswerBiosWmi(0, Bytes{1, 2});
    word = 7;
    EXPECT_FALSE(hotKeys.GetLastHotKey(word));
    EXPECT_EQ(word, 7u);
}

TEST_F(KrelPlatformCommandsTests, ScanCodeSendsItsLowWord)
{
    AnswerBiosWmi(0);
    // Bit 32 is cut off. The four bytes sent are E0 00 00 00, which is 4AAAAA== in Base64.
    EXPECT_TRUE(hotKeys.SetSingleScanCode(0x1'0000'00E0ull));
    EXPECT_EQ(Sent(2).back(), R"({"command":2,"commandType":9,"inputDataSize":4,"inputData":"4AAAAA==","returnDataSize":0})");
    AnswerBiosWmi(1);
    EXPECT_FALSE(hotKeys.SetSingleScanCode(0xE0));

    bool supported = false;
    AnswerBiosWmi(0, Bytes{1, 0, 0, 0});
    EXPECT_TRUE(hotKeys.GetSingleScanCodeSupported(supported));
    EXPECT_TRUE(supported);
    AnswerBiosWmi(1);
    // A refusal counts as the answer "not supported", so the call itself returns true; read the
    // flag, not just the result.
    EXPECT_TRUE(hotKeys.GetSingleScanCodeSupported(supported));
    EXPECT_FALSE(supported);
}

TEST_F(KrelPlatformCommandsTests, WarrantyLearnsTheYearFormOnce)
{
    // Bit 0x10 in feature byte 1 selects dates with a four-digit year, so 20241231 turns into
    // 12/31/2024.
    FeaturesAndOther(0x10, BiosWmiReply(0, Ascii("20241231")));
    std::string date;
    ASSERT_TRUE(diagnostics.GetWarranty(date));
    EXPECT_EQ(date, "12/31/2024");
    EXPECT_EQ(KrelSdkHelper::eBiosFeatureWareantyYearDigits.load(), InitializationType::FourDigitsYear);
    ASSERT_TRUE(diagnostics.GetWarranty(date));
    ASSERT_TRUE(diagnostics.SetWarranty("1/2/2030"));
    // One get learnt the form; the second get and the set relied on it.
    EXPECT_EQ(FeatureReads(), 1u);
    // Month and day are padded to two digits, so 1/2/2030 is sent as the eight characters
    // 20300102.
    EXPECT_EQ(Sent(2).back(), BiosWmiRequest(2, 16, 8, Ascii("20300102"), 0));
}

TEST_F(KrelPlatformCommandsTests, TwoDigitWarrantyAndDatesThatAreNone)
{
    // Without the bit the year has two digits and a date takes six characters: 12/31/2027 becomes
    // 271231. The learnt form is static, so this test relies on starting with none learnt.
    FeaturesAndOther(0x00, BiosWmiReply(0));
    ASSERT_TRUE(diagnostics.SetWarranty("12/31/2027"));
    EXPECT_EQ(Sent(2).back(), BiosWmiRequest(2, 16, 6, Ascii("271231"), 0));
    // Text that is no date must be refused before anything goes out, hence the same count
    // afterwards.
    const auto sent = Sent(2).size();
    EXPECT_FALSE(diagnostics.SetWarranty("not a date"));
    EXPECT_EQ(Sent(2).size(), sent);

    FeaturesAndOther(0x00, BiosWmiReply(0, Ascii("271399")));
    std::string date = "kept";
    EXPECT_FALSE(diagnostics.GetWarranty(date)); // month 13: no calendar date
    EXPECT_EQ(date, "kept");
}

TEST_F(KrelPlatformCommandsTests, UnlearntYearFormSendsNothingAndAsksAgain)
{
    Answer(2, BiosWmiRequest(1, 13, 0, std::nullopt, 128), BiosWmiReply(1));
    Answer(2, std::nullopt, BiosWmiReply(0, Ascii("20241231")));
    std::string date;
    // With the form unknown, six or eight characters could be right, so no write is sent. The
    // failure is not remembered either: the get below asks for the features again.
    EXPECT_FALSE(diagnostics.SetWarranty("12/31/2027"));
    EXPECT_FALSE(diagnostics.GetWarranty(date));
    EXPECT_EQ(FeatureReads(), 2u);
    EXPECT_EQ(Sent(2).size(), 3u); // two feature reads and the one warranty read
}

TEST_F(KrelPlatformCommandsTests, UnreachableServiceAnswersFalse)
{
    MakeServiceUnreachable();
    std::optional<std::string> text = "kept";
    std::uint64_t word = 5;
    bool flag = true;
    USBTypeCInfo info;
    std::string date = "kept";
    EXPECT_FALSE(platform.GetManufacturer(text));
    EXPECT_FALSE(platform.GetModelName(text));
    EXPECT_FALSE(platform.GetUsbcSupported(flag));
    EXPECT_FALSE(platform.GetUSBCConfiguration(info));
    EXPECT_FALSE(hotKeys.GetLastHotKey(word));
    EXPECT_FALSE(hotKeys.SetSingleScanCode(1));
    EXPECT_FALSE(adapter.GetStatus(word));
    EXPECT_FALSE(diagnostics.GetWarranty(date));
    EXPECT_FALSE(diagnostics.SetWarranty("12/31/2027"));
    // The one call here that returns true: an unreachable service also reads as "not supported"
    // and turns the flag from true to false.
    EXPECT_TRUE(hotKeys.GetSingleScanCodeSupported(flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(word, 5u);
    EXPECT_EQ(date, "kept");
}

TEST_F(KrelPlatformCommandsTests, DisposeClosesTheSharedConnection)
{
    AnswerBiosWmi(0, Bytes{1, 0, 0, 0});
    std::uint64_t word = 0;
    ASSERT_TRUE(adapter.GetStatus(word));
    // Disposing one command object closes the connection the adapter was using. The adapter's next
    // call opens a new one, which gives two opens and one close.
    diagnostics.Dispose();
    ASSERT_TRUE(adapter.GetStatus(word));
    std::size_t opens = 0, closes = 0;
    for (const auto& call : Script().Calls()) {
        opens += call.kind == ::Platform::Rpc::RecordedCall::Kind::Open;
        closes += call.kind == ::Platform::Rpc::RecordedCall::Kind::Close;
    }
    EXPECT_EQ(opens, 2u);
    EXPECT_EQ(closes, 1u);
}

TEST(DiagnosticsStatics, FactsStartUnknown)
{
    // "N/A" stands until something assigns the statics, so this holds only if nothing earlier in
    // the run has filled them.
    EXPECT_EQ(Diagnostics::SystemID, "N/A");
    EXPECT_EQ(Diagnostics::BiosVersion, "N/A");
    EXPECT_EQ(Diagnostics::FamilyID, "N/A");
    EXPECT_EQ(Diagnostics::ProductName, "N/A");
    EXPECT_EQ(Diagnostics::NORVIK_SMBIOS_FAMILY_CONSUMER_CHROMEBOOK.size(), 3u);
    EXPECT_EQ(Diagnostics::NORVIK_SMBIOS_FAMILY_WORKSTATION.substr(0, 5), "6F1D_");
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
