/*
 * These tests check the conversion between the byte arrays of battery commands and the XML
 * documents of the SDK, in both directions. Arrays are built by hand and compared with the full
 * text or a telling part of it; requests are turned into bytes and compared with the expected
 * start of the buffer. In both directions a refused input must return false and leave the caller's
 * output as it was.
 */
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"
#include "Platform/testsupport/DeepNesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies a text into a fixed field, cutting it at the field's end. It writes no terminator: the
// NULs around a shorter text are those already in the buffer.
void PutText(Bytes& data, std::size_t offset, std::size_t size, const char* text, std::size_t leadingNuls = 0)
{
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length && leadingNuls + i < size; ++i) {
        data[offset + leadingNuls + i] = static_cast<std::uint8_t>(text[i]);
    }
}

// Lays out a reply: 14 little-endian words in bytes 0 to 27, the serial number from 28, the
// manufacturer from 44 and the label from 62 to 77. The remaining bytes stay zero.
Bytes BatteryReply(const char* label)
{
    Bytes data(128, 0);
    for (std::size_t word = 0; word < 14; ++word) {
        // Each word gets its own value, so swapped fields would show: word 0 is 0x0101 = 257 and
        // word 13 is 0x010E = 270, as in the document below.
        data[2 * word] = static_cast<std::uint8_t>(word + 1);
        data[2 * word + 1] = 0x01; // 0x01nn
    }
    // Bytes 14 and 15 are word 7, which would otherwise be 264.
    data[14] = 0xFF; // "Current" is unsigned: 65535, never -1
    data[15] = 0xFF;
    PutText(data, 28, 16, "SN1234567890");   // followed by four NULs
    PutText(data, 44, 18, "Norvik\x80", 2); // NULs in front, a byte above 0x7F
    PutText(data, 62, 16, label);
    return data;
}

// The expected document for BatteryReply. NULs around a text are gone, the byte 0x80 is written as
// a question mark, and an empty label becomes a self-closing element.
std::string BatteryDocument(const char* label)
{
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") +
           R"(<GetBatteryInfoOutput xmlns="schemas-norvik-com.krel"><Output xmlns=""><Data>)"
           R"(<DesignCapacity>257</DesignCapacity><LastFullChargeCapacity>258</LastFullChargeCapacity>)"
           R"(<RemainingCapacity>259</RemainingCapacity><MaxError>260</MaxError><CycleCount>261</CycleCount>)"
           R"(<Temperature>262</Temperature><Voltage>263</Voltage><Current>65535</Current>)"
           R"(<DesignVoltage>265</DesignVoltage><StatusWord>266</StatusWord><CellVoltage1>267</CellVoltage1>)"
           R"(<CellVoltage2>268</CellVoltage2><CellVoltage3>269</CellVoltage3><CellVoltage4>270</CellVoltage4>)"
           R"(<SerialNumber>SN1234567890</SerialNumber><Manufacturer>Norvik?</Manufacturer>)" +
           (*label ? std::string("<CTLabel>") + label + "</CTLabel>" : std::string("<CTLabel/>")) +
           "</Data></Output></GetBatteryInfoOutput>";
}

TEST(KrelBatteryTests, BatteryInformationDocument)
{
    struct Case {
        const char* label;
        const char* written;
    };
    const Case cases[] = {
        {"0123456789ABCDEF", "0123456789ABCD"}, // cut to 14 characters
        {"0123456789ABCD", "0123456789ABCD"},
        {"LGC41", "LGC41"}, // a short label is still written
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string xml;
        ASSERT_TRUE(KrelSdkHelper::ConvertBatteryInfoArrayToXml(BatteryReply(c.label), xml)) << c.label;
        EXPECT_EQ(xml, BatteryDocument(c.written)) << c.label;
    }
}

TEST(KrelBatteryTests, BatteryTextsStayWellFormed)
{
    Bytes data = BatteryReply("AB");
    // Only NULs at the ends of a field are dropped. This one replaces the "1" after "SN" and comes
    // out as a question mark; the next byte replaces the "2" and has to be escaped.
    data[30] = 0x00; // a NUL inside the serial number
    data[31] = '<';
    std::string xml;
    ASSERT_TRUE(KrelSdkHelper::ConvertBatteryInfoArrayToXml(data, xml));
    EXPECT_NE(xml.find("<SerialNumber>SN?&lt;34567890</SerialNumber>"), std::string::npos) << xml;
}

TEST(KrelBatteryTests, ChargingInformationDocument)
{
    std::string xml;
    ASSERT_TRUE(KrelSdkHelper::ConvertChargingInfoDataArrayToXml(Bytes{80, 20, 1}, xml));
    EXPECT_EQ(xml, R"(<?xml version="1.0" encoding="UTF-8"?>)"
                   R"(<GetBatteryCharginInfoOutput xmlns="schemas-norvik-com.krel"><Output xmlns=""><Data>)"
                   R"(<MaxCapacity>80</MaxCapacity><MinCapacity>20</MinCapacity><FastCharge>Enabled</FastCharge>)"
                   R"(</Data></Output></GetBatteryCharginInfoOutput>)");
    // The writer reports the bytes as they are: 255 is not limited to 100, and the fourth byte is
    // ignored.
    ASSERT_TRUE(KrelSdkHelper::ConvertChargingInfoDataArrayToXml(Bytes{255, 0, 0, 9}, xml));
    EXPECT_NE(xml.find("<MaxCapacity>255</MaxCapacity><MinCapacity>0</MinCapacity><FastCharge>Disabled</FastCharge>"),
              std::string::npos);
}

// Each writer is tried with no bytes, with one byte too few and with exactly enough. Battery
// information needs 28 + 16 + 18 + 16 = 78 bytes, and peak shift needs one byte plus four for each
// of seven days, 29.
TEST(KrelBatteryTests, WritersRefuseShortArrays)
{
    using Writer = bool (*)(std::span<const std::uint8_t>, std::string&);
    struct Case {
        const char* name;
        Writer write;
        std::size_t needed;
    };
    const Case cases[] = {
        {"peak shift", &KrelSdkHelper::ConvertPowerScheduleDataArrayToXml, 29},
        {"charge scheduler", &KrelSdkHelper::ConvertIntelligentChargeSchedulerDataArrayToXml, 57},
        {"hibernate", &KrelSdkHelper::ConvertIntelligentHibernateTimesDataArrayToXml, 57},
        {"charging information", &KrelSdkHelper::ConvertChargingInfoDataArrayToXml, 3},
        {"battery information", &KrelSdkHelper::ConvertBatteryInfoArrayToXml, 78},
    };
    for (const auto& c : cases) {
        for (std::size_t size : {std::size_t{0}, c.needed - 1}) {
            std::string xml = "unchanged";
            EXPECT_FALSE(c.write(Bytes(size, 0x11), xml)) << c.name << " with " << size;
            // A refused array must not leave a half-written document behind.
            EXPECT_EQ(xml, "unchanged") << c.name;
        }
        std::string xml;
        EXPECT_TRUE(c.write(Bytes(c.needed, 0x11), xml)) << c.name;
    }
}

std::string ChargingRequest(const std::string& inner)
{
    return "<SetBatteryChargeInfoInput><Input>" + inner + "</Input></SetBatteryChargeInfoInput>";
}

TEST(KrelBatteryTests, ChargingInformationRequest)
{
    struct Case {
        const char* what;
        std::string xml;
        // Flags, maximum, minimum and fast charge. In the flags, 1 selects the maximum, 2 the
        // minimum and 4 fast charge, so all three give 7.
        Bytes first4;
    };
    // Limits are held between 20 and 100: 150 becomes 100 and 5 becomes 20. A limit that is not
    // given is 20, and a missing fast charge is 0. Only the exact text "True" sets a flag, but
    // data is written whether or not its flag is set. Fast charge keeps the low byte, so 258
    // becomes 2. In the repeated element, "eighty" is not a number and the earlier 80 stays.
    const Case cases[] = {
        {"clamped limits",
         ChargingRequest("<Command><SetMaxCapacity>True</SetMaxCapacity></Command>"
                         "<Data><MaxCapacity>150</MaxCapacity><MinCapacity>5</MinCapacity></Data>"),
         {0x01, 100, 20, 0}},
        {"lower-case true selects nothing",
         ChargingRequest("<Command><SetFastCharge>true</SetFastCharge><SetMinCapacity>True</SetMinCapacity></Command>"
                         "<Data><FastCharge>258</FastCharge><MinCapacity>40</MinCapacity></Data>"),
         {0x02, 20, 40, 2}},
        {"a bad number keeps the value",
         ChargingRequest("<Data><MaxCapacity>80</MaxCapacity><MaxCapacity>eighty</MaxCapacity></Data>"),
         {0x00, 80, 20, 0}},
        {"every flag",
         ChargingRequest("<Command><SetMaxCapacity>True</SetMaxCapacity><SetMinCapacity>True</SetMinCapacity>"
                         "<SetFastCharge>True</SetFastCharge></Command>"
                         "<Data><MaxCapacity>90</MaxCapacity><MinCapacity>60</MinCapacity><FastCharge>1</FastCharge></Data>"),
         {0x07, 90, 60, 1}},
    };
    for (const auto& c : cases) {
        // The 0xEE filling shows which bytes the conversion writes: only the first four.
        Bytes buffer(128, 0xEE);
        ASSERT_TRUE(KrelSdkHelper::ConvertChargingInfoXmlToDataArray(c.xml, buffer)) << c.what;
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), c.first4) << c.what;
        EXPECT_EQ(buffer[4], 0xEE) << c.what; // the rest is the caller's
    }
}

TEST(KrelBatteryTests, ChargingInformationRequestRefusals)
{
    // This request is well-formed, so in the first two cases the buffer size alone causes the
    // refusal.
    const std::string valid = ChargingRequest("<Data><MaxCapacity>80</MaxCapacity></Data>");
    struct Case {
        const char* what;
        std::string xml;
        std::size_t size;
    };
    // The buffer has to be exactly 128 bytes; a longer one is refused like a shorter one. The
    // deeply nested request must be turned down by returning false, not by running out of stack.
    const Case cases[] = {
        {"127-byte buffer", valid, 127},
        {"129-byte buffer", valid, 129},
        {"empty text", "", 128},
        {"not well-formed", "<SetBatteryChargeInfoInput><Input>", 128},
        {"not XML", "MaxCapacity=80", 128},
        {"nested too deeply",
         ChargingRequest("<Data>" +
                         Platform::Testing::NestedXmlElements(Platform::Testing::kStackBreakingXmlNesting,
                                                              "MaxCapacity") +
                         "</Data>"),
         128},
    };
    for (const auto& c : cases) {
        Bytes buffer(c.size, 0xEE);
        EXPECT_FALSE(KrelSdkHelper::ConvertChargingInfoXmlToDataArray(c.xml, buffer)) << c.what;
        // The whole buffer is compared, so a refusal may not write even the flags byte.
        EXPECT_EQ(buffer, Bytes(c.size, 0xEE)) << c.what;
    }
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
