/*
 * Checks BatteryTestCommandHelper, which turns a battery XML document and BIOS replies into
 * readings, adapter status and charge control. The first fixture parses documents built here and
 * sets the simulated power and firmware state. The charge control fixture instead scripts a reply
 * for each expected request, so the exact bytes sent and the order of fallback are part of what is
 * checked. Outputs come back through reference arguments, so the tests seed those with odd values
 * to see whether a failing call left them alone.
 */
#include "Norvik.Zodado.Client/tests/BatteryTestSupport.h"

#include "Norvik.Zodado.Client/batterytest/BatteryTestCommandHelper.h"

#include <stdexcept>

namespace Norvik::Zodado::Client::Testing {
namespace {

using namespace SDKs::KrelSDK::Helper;
using Platform::Power::PowerSupplyStatus;

// The voltage is spliced in as text, so a test can supply something that is not a number. With
// withMaxError false the whole element is gone, not just its content. The current of 65036 lies
// above 32767, so it comes back unchanged only if it is read as unsigned.
std::string BatteryDocument(const std::string& voltage = "12450", bool withMaxError = true)
{
    return std::string(R"(<?xml version="1.0"?><GetBatteryInfoOutput xmlns="schemas-norvik-com.krel"><Output xmlns="">)") +
           "<Data><DesignCapacity>5700</DesignCapacity><LastFullChargeCapacity>5420</LastFullChargeCapacity>"
           "<RemainingCapacity>4100</RemainingCapacity>" +
           (withMaxError ? "<MaxError>2</MaxError>" : "") +
           "<CycleCount>87</CycleCount><Temperature>29</Temperature><Voltage>" + voltage +
           "</Voltage><Current>65036</Current><DesignVoltage>11550</DesignVoltage><StatusWord>192</StatusWord>"
           "<CellVoltage1>4150</CellVoltage1><CellVoltage2>4148</CellVoltage2><CellVoltage3>4152</CellVoltage3>"
           "<CellVoltage4>0</CellVoltage4><SerialNumber>SN 2019/07/15</SerialNumber>"
           "<Manufacturer>323-5AB</Manufacturer><CTLabel>CT01</CTLabel></Data></Output></GetBatteryInfoOutput>";
}

// A failed parse is recorded with EXPECT because the fatal ASSERT macros cannot be used in a
// function that returns a value; the document is returned either way.
pugi::xml_document Load(const std::string& text)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str()));
    return doc;
}

class BatteryReadingsTest : public BatteryTestFixture {};

TEST_F(BatteryReadingsTest, TheDocumentFillsReadingsAndTexts)
{
    // 65535 is the largest 16-bit value and must be accepted; the next test refuses 65536.
    const auto doc = Load(BatteryDocument("65535"));
    BatteryData data;
    BatteryInfo info;
    BatteryTestCommandHelper().ParseBatteryData(&doc, data, info);
    EXPECT_EQ(data.Manufacturer, "323-5AB");
    EXPECT_EQ(data.SerialNumber, "SN 2019/07/15");
    EXPECT_EQ(data.CTLabel, "CT01");
    EXPECT_EQ(data.RemainingCapacity, 4100);
    EXPECT_EQ(info.FullChargeCapacity, 5420);
    EXPECT_EQ(info.MaxError, 2);
    EXPECT_EQ(info.Current, 65036);
    EXPECT_EQ(info.Voltage, 65535);
    EXPECT_EQ(info.StatusWord, 192);
    EXPECT_EQ(info.CellVoltage3, 4152);

    // A null document is a quiet no-op: it neither throws nor resets a field that was already
    // filled.
    BatteryData untouched;
    untouched.Manufacturer = "kept";
    BatteryTestCommandHelper().ParseBatteryData(nullptr, untouched, info);
    EXPECT_EQ(untouched.Manufacturer, "kept");
}

TEST_F(BatteryReadingsTest, AMissingElementOrAnOutOfRangeNumberFailsAfterWhatWasRead)
{
    BatteryData data;
    BatteryInfo info;
    const auto noMaxError = Load(BatteryDocument("12450", false));
    // Parsing writes each value as it goes and has no rollback. After the throw the capacities
    // that precede MaxError are filled, while StatusWord, which comes later, is still 0.
    EXPECT_THROW(BatteryTestCommandHelper().ParseBatteryData(&noMaxError, data, info), std::invalid_argument);
    EXPECT_EQ(info.FullChargeCapacity, 5420) << "read before MaxError";
    EXPECT_EQ(info.StatusWord, 0) << "read after MaxError";

    // One value above the range, one below it, one with trailing text and one empty. The exception
    // type is left open here, unlike the missing element, which must give std::invalid_argument.
    for (const char* voltage : {"65536", "-1", "12a", ""}) {
        const auto doc = Load(BatteryDocument(voltage));
        BatteryInfo other;
        EXPECT_ANY_THROW(BatteryTestCommandHelper().ParseBatteryData(&doc, data, other)) << voltage;
    }
}

TEST_F(BatteryReadingsTest, PowerSupplyAndAdapter)
{
    const BatteryTestCommandHelper helper;
    EXPECT_TRUE(helper.GetACPowerStatus());
    // An inadequate supply still counts as AC power; of the states tried, NotPresent is the one
    // that gives false.
    Platform::Power::SetPowerSupplyStatusForTest(PowerSupplyStatus::Inadequate);
    EXPECT_TRUE(helper.GetACPowerStatus());
    Platform::Power::SetPowerSupplyStatusForTest(PowerSupplyStatus::NotPresent);
    EXPECT_FALSE(helper.GetACPowerStatus());

    // Of these values 2 and 4 are refused. An unlisted high value such as 200 is accepted, so the
    // check rejects particular codes and has no upper limit.
    const struct {
        std::uint8_t status;
        bool acceptable;
    } cases[] = {{0, true}, {1, true}, {2, false}, {4, false}, {5, true}, {200, true}};
    for (const auto& c : cases) {
        service.Firmware().SetBiosWmiBuffer(1, 15, Bytes{c.status, 0, 0, 0});
        // The seed of 99 shows that the status is written even when the result is false, as for 2
        // and 4.
        std::uint64_t status = 99;
        EXPECT_EQ(helper.GetSmartAdapterStatus(status), c.acceptable) << int(c.status);
        EXPECT_EQ(status, c.status);
    }
    // Here the command itself fails instead of reporting a bad adapter: the result is false as
    // well, but the seed stays, which lets a caller tell the two apart.
    service.Knobs().SetCommandStatus(std::string(kSysInfo), "WMIService", 2, 0x20000001);
    std::uint64_t status = 99;
    EXPECT_FALSE(helper.GetSmartAdapterStatus(status));
    EXPECT_EQ(status, 99u);
}

class ChargeControlTest : public KrelScriptedTest {};

TEST_F(ChargeControlTest, SupportFallsBackToThePlainWord)
{
    // Reply code 1 to command type 43 sends the helper on to 31. The bytes 01 02 00 00 are read
    // low byte first, giving 0x0201.
    Answer(2, BiosWmiRequest(1, 43, 0, std::nullopt, 4), BiosWmiReply(1, Bytes(4, 0)));
    Answer(2, BiosWmiRequest(1, 31, 0, std::nullopt, 4), BiosWmiReply(0, Bytes{0x01, 0x02, 0, 0}));
    std::uint64_t word = 7;
    EXPECT_EQ(BatteryTestCommandHelper().GetChargeControlStatus(word), Supported);
    EXPECT_EQ(word, 0x0201u);

    // Reply code 0 is not enough: two bytes where four were requested count as not supported.
    Answer(2, BiosWmiRequest(1, 31, 0, std::nullopt, 4), BiosWmiReply(0, Bytes{1, 2}));
    EXPECT_EQ(BatteryTestCommandHelper().GetChargeControlStatus(word), NotSupported) << "short data";
}

TEST_F(ChargeControlTest, AServiceFailureReachesTheCaller)
{
    // A failure status from the service throws, whereas a nonzero BIOS reply code leads to the
    // fallback or a plain negative result.
    AnswerStatus(2, 0x20000001);
    std::uint64_t word = 0;
    EXPECT_ANY_THROW(BatteryTestCommandHelper().GetChargeControlStatus(word));
    EXPECT_ANY_THROW(Diagnostics().SetBatteryChargeControl(1));
}

TEST_F(ChargeControlTest, ChargeStateTriesTheOverrideThenThePlainWordAndWaits)
{
    Answer(2, BiosWmiRequest(2, 43, 4, Bytes{0x00, 0x01, 0, 0}, 0), BiosWmiReply(1));
    // The plain word packs both arguments: 99 is 0x63 in the low byte and the state 1 is in the
    // next. The override tried before it carries 0 in place of the 99.
    Answer(2, BiosWmiRequest(2, 31, 4, Bytes{0x63, 0x01, 0, 0}, 0), BiosWmiReply(0));
    EXPECT_TRUE(BatteryTestCommandHelper().SetBatteryChargeState(99, 1));
    EXPECT_EQ(Sent(2).size(), 2u);
    // One pause of 3 seconds follows the accepted write; the refused override adds none.
    EXPECT_EQ(TestClock().Sleeps(), std::vector<Platform::Milliseconds>{Platform::Milliseconds(3000)});

    Answer(2, BiosWmiRequest(2, 31, 4, Bytes{0x63, 0x01, 0, 0}, 0), BiosWmiReply(1));
    EXPECT_FALSE(BatteryTestCommandHelper().SetBatteryChargeState(99, 1));
    // The clock still holds the pause of the first half, so a count of 1 means this failed call
    // added nothing.
    EXPECT_EQ(TestClock().Sleeps().size(), 1u) << "no wait without a written word";
}

} // namespace
} // namespace Norvik::Zodado::Client::Testing
