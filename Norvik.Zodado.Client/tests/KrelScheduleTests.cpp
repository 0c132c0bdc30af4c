/*
 * Checks the conversion of weekly schedules between byte buffers and XML, in both directions. Byte
 * 0 holds the used length, followed by one four-byte window per day from Sunday on: start hour,
 * start minute, stop hour, stop minute, with 0xFF for an unused one. Peak shift has one such week
 * and uses 29 bytes; the two intelligent schedules add a second week and use 57. Readers first
 * fill the buffer with 0xFF and the length, then write the windows they accept, so a false result
 * can still leave some days filled in.
 */
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"
#include "Platform/testsupport/DeepNesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* Declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// Monday 17:00-20:30, Wednesday 07:05-23:59, Friday unused by the OR rule,
// Saturday 00:00-06:00, the other days unused.
Bytes PeakShiftReply()
{
    // Byte 0 stays 0, and the conversion to XML still succeeds, so that direction does not rely on
    // the length byte.
    Bytes data(128, 0x00);
    // Times are decimal digits written as hex, so 0x17 is 17 o'clock. Friday starts with 0x0F and
    // 0xF0, which OR to 0xFF and make it unused although neither byte is 0xFF. Saturday's zeros OR
    // to 0 and are a real midnight.
    const Bytes windows = {0xFF, 0xFF, 0xFF, 0xFF, 0x17, 0x00, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x07,
                           0x05, 0x23, 0x59, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xF0, 0x00, 0x00, 0x00, 0x00,
                           0x06, 0x00};
    std::copy(windows.begin(), windows.end(), data.begin() + 1);
    return data;
}

// An unused day is still written, with an empty Timespan, so the document lists all seven days.
const std::string PeakShiftDocument =
    std::string(Declaration) +
    R"(<GetPeakShiftTimesOutput xmlns="schemas-norvik-com.krel"><Output xmlns=""><Data>)"
    R"(<Sunday><Timespan/></Sunday>)"
    R"(<Monday><Timespan><Start>17:00</Start><Stop>20:30</Stop></Timespan></Monday>)"
    R"(<Tuesday><Timespan/></Tuesday>)"
    R"(<Wednesday><Timespan><Start>07:05</Start><Stop>23:59</Stop></Timespan></Wednesday>)"
    R"(<Thursday><Timespan/></Thursday>)"
    R"(<Friday><Timespan/></Friday>)"
    R"(<Saturday><Timespan><Start>00:00</Start><Stop>06:00</Stop></Timespan></Saturday>)"
    R"(</Data></Output></GetPeakShiftTimesOutput>)";

Bytes PreparedPeakShift()
{
    // The state a reader leaves before it writes a window: 29 is 1 + 7 * 4, and the rest up to
    // byte 127 is 0xFF.
    Bytes expected(128, 0xFF);
    expected[0] = 29;
    return expected;
}

// A day's window starts at 1 + 4 * day with Sunday as 0, so Monday is at 5 and Saturday at 25.
void SetWindow(Bytes& data, std::size_t offset, std::initializer_list<std::uint8_t> window)
{
    std::copy(window.begin(), window.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A request as the client library writes it: every element in the KREL namespace.
std::string PeakShiftRequest(const std::string& days)
{
    return R"(<SetPeakShiftTimesInput xmlns="schemas-norvik-com.krel"><Input><Data>)" + days +
           "</Data></Input></SetPeakShiftTimesInput>";
}

std::string Day(const char* name, const char* start, const char* stop)
{
    return std::string("<") + name + "><Timespan><Start>" + start + "</Start><Stop>" + stop + "</Stop></Timespan></" +
           name + ">";
}

TEST(KrelScheduleTests, PeakShiftRoundTripsThroughTheDocument)
{
    std::string xml;
    ASSERT_TRUE(KrelSdkHelper::ConvertPowerScheduleDataArrayToXml(PeakShiftReply(), xml));
    EXPECT_EQ(xml, PeakShiftDocument);

    Bytes buffer(128, 0x00);
    // The reader takes the Output document of a reply as well as the Input document of a request,
    // and its inner elements may be in no namespace.
    ASSERT_TRUE(KrelSdkHelper::ConvertPowerScheduleXmlToDataArray(xml, buffer));
    // Not the bytes the test began with: Friday left as an empty Timespan and comes back as four
    // 0xFF, and byte 0 is now 29.
    Bytes expected = PreparedPeakShift();
    SetWindow(expected, 5, {0x17, 0x00, 0x20, 0x30});
    SetWindow(expected, 13, {0x07, 0x05, 0x23, 0x59});
    SetWindow(expected, 25, {0x00, 0x00, 0x06, 0x00});
    EXPECT_EQ(buffer, expected);
}

TEST(KrelScheduleTests, PeakShiftRequestsInAnyDayOrder)
{
    const std::string calendarOrder =
        PeakShiftRequest(Day("Sunday", "7:5", "23:59") + Day("Monday", "17:00", "20:30") +
                         Day("Saturday", "00:00", "01:00"));
    // Days are found by name, so their order is free. Of two Mondays the first in the document
    // wins, here 17:00. The unpadded 7:5 is stored as 0x07 0x05.
    const std::string reversed = PeakShiftRequest(Day("Saturday", "00:00", "01:00") + Day("Monday", "17:00", "20:30") +
                                                  Day("Sunday", "7:5", "23:59") +
                                                  Day("Monday", "01:00", "02:00")); // second Monday ignored
    Bytes first(128, 0), second(128, 0);
    ASSERT_TRUE(KrelSdkHelper::ConvertPowerScheduleXmlToDataArray(calendarOrder, first));
    ASSERT_TRUE(KrelSdkHelper::ConvertPowerScheduleXmlToDataArray(reversed, second));
    EXPECT_EQ(first, second);

    Bytes expected = PreparedPeakShift();
    SetWindow(expected, 1, {0x07, 0x05, 0x23, 0x59});
    SetWindow(expected, 5, {0x17, 0x00, 0x20, 0x30});
    SetWindow(expected, 25, {0x00, 0x00, 0x01, 0x00});
    EXPECT_EQ(first, expected);
}

TEST(KrelScheduleTests, PeakShiftRejectsBadWindowsButKeepsTheOtherDays)
{
    struct Case {
        const char* what;
        std::string tuesday;
        bool result;
    };
    // The result tells a wrong entry from an unused one. A time that cannot be read, or a day
    // without a Timespan, gives false; a missing or empty Stop just leaves the day unused and
    // gives true. The prefixed Tuesday is skipped unread, so its 24:00 does no harm.
    const Case cases[] = {
        {"hour 24", Day("Tuesday", "24:00", "10:00"), false},
        {"minute 60", Day("Tuesday", "09:60", "10:00"), false},
        {"negative hour", Day("Tuesday", "-1:00", "10:00"), false},
        {"three parts", Day("Tuesday", "17:00:00", "18:00"), false},
        {"not a number", Day("Tuesday", "ab:00", "18:00"), false},
        {"empty minute", Day("Tuesday", "17:", "18:00"), false},
        {"no stop", "<Tuesday><Timespan><Start>17:00</Start></Timespan></Tuesday>", true},
        {"empty stop", Day("Tuesday", "17:00", ""), true},
        {"empty time span", "<Tuesday><Timespan/></Tuesday>", true},
        {"day without time span", "<Tuesday/>", false},
        {"prefixed day is no day", "<k:Tuesday xmlns:k='x'><Timespan><Start>24:00</Start></Timespan></k:Tuesday>",
         true},
    };
    for (const auto& c : cases) {
        Bytes buffer(128, 0);
        // The tested Tuesday stands between two good days, which shows that reading goes on after
        // a failure. Wednesday's blanks and plus sign are accepted as 08:05.
        const std::string xml = PeakShiftRequest(Day("Monday", "17:00", "20:30") + c.tuesday +
                                                 Day("Wednesday", " 08 : +05 ", "09:00"));
        EXPECT_EQ(KrelSdkHelper::ConvertPowerScheduleXmlToDataArray(xml, buffer), c.result) << c.what;
        // Tuesday's bytes 9 to 12 are 0xFF in every case, so a rejected window leaves no trace.
        Bytes expected = PreparedPeakShift();
        SetWindow(expected, 5, {0x17, 0x00, 0x20, 0x30});
        SetWindow(expected, 13, {0x08, 0x05, 0x09, 0x00});
        EXPECT_EQ(buffer, expected) << c.what;
    }
}

TEST(KrelScheduleTests, ScheduleReadersRefuseMissingTextShortBuffersAndMalformedXml)
{
    using Reader = bool (*)(std::string_view, std::span<std::uint8_t>);
    // Length is the value the reader puts into byte 0: 29 for one week of windows, 57 for two.
    struct ReaderCase {
        const char* name;
        Reader read;
        std::uint8_t length;
    };
    const ReaderCase readers[] = {
        {"peak shift", &KrelSdkHelper::ConvertPowerScheduleXmlToDataArray, 29},
        {"charge scheduler", &KrelSdkHelper::ConvertIntelligentChargeSchedulerXmlToDataArray, 57},
        {"hibernate", &KrelSdkHelper::ConvertIntelligentHibernateTimesXmlToDataArray, 57},
    };
    const std::string valid = PeakShiftRequest(Day("Monday", "17:00", "20:30"));
    for (const auto& reader : readers) {
        // 28 bytes is one less than the shortest schedule needs. The size is checked before the
        // buffer is touched, so the 0x11 filling survives a valid document.
        Bytes shortBuffer(28, 0x11);
        EXPECT_FALSE(reader.read(valid, shortBuffer)) << reader.name;
        EXPECT_EQ(shortBuffer, Bytes(28, 0x11)) << reader.name;

        // Empty text is refused at the same early stage, again with the buffer left alone.
        Bytes buffer(128, 0x11);
        EXPECT_FALSE(reader.read("", buffer)) << reader.name;
        EXPECT_EQ(buffer, Bytes(128, 0x11)) << reader.name;

        // Past the first checks the buffer is prepared, whatever follows.
        const std::string deep = PeakShiftRequest(
            Day("Monday", "17:00", "20:30") + "<Tuesday><Timespan><Start>" +
            Platform::Testing::NestedXmlElements(Platform::Testing::kStackBreakingXmlNesting) +
            "</Start><Stop>09:00</Stop></Timespan></Tuesday>");
        // Unclosed, no XML, two roots, no Input, no Data and too deep. The last one has a good
        // Monday, but Monday's bytes stay 0xFF: the document is refused as a whole before a window
        // is written.
        for (const std::string& text :
             {std::string("<Root><Input><Data>"), std::string("not xml"), std::string("<Root/><Other/>"),
              std::string("<Root/>"), std::string("<Root><Input/></Root>"), deep}) {
            Bytes prepared(128, 0x11);
            EXPECT_FALSE(reader.read(text, prepared)) << reader.name << ": " << text.substr(0, 60);
            Bytes expected(128, 0xFF);
            expected[0] = reader.length;
            EXPECT_EQ(prepared, expected) << reader.name << ": " << text.substr(0, 60);
        }
    }
}

Bytes IntelligentReply()
{
    Bytes data(128, 0xFF);
    data[0] = 0x00;
    // Window 1 of a day is at 1 + 4 * day and window 2 at 29 + 4 * day, so Monday uses bytes 5 to
    // 8 and Tuesday 37 to 40. The two are independent: a day may have the second without the
    // first.
    SetWindow(data, 1 + 4 * 1, {0x01, 0x30, 0x05, 0x00}); // Monday, window 1 only
    SetWindow(data, 29 + 4 * 2, {0x22, 0x00, 0x23, 0x45}); // Tuesday, window 2 only
    SetWindow(data, 1 + 4 * 6, {0x10, 0x00, 0x11, 0x00}); // Saturday, both
    SetWindow(data, 29 + 4 * 6, {0x12, 0x00, 0x13, 0x00});
    return data;
}

TEST(KrelScheduleTests, IntelligentSchedulesRoundTrip)
{
    const std::string body =
        R"( xmlns="schemas-norvik-com.krel"><Output xmlns=""><Data><Sunday><Timespan/></Sunday>)"
        R"(<Monday><Timespan><Start1>01:30</Start1><Stop1>05:00</Stop1></Timespan></Monday>)"
        R"(<Tuesday><Timespan><Start2>22:00</Start2><Stop2>23:45</Stop2></Timespan></Tuesday>)"
        R"(<Wednesday><Timespan/></Wednesday><Thursday><Timespan/></Thursday><Friday><Timespan/></Friday>)"
        R"(<Saturday><Timespan><Start1>10:00</Start1><Stop1>11:00</Stop1><Start2>12:00</Start2>)"
        R"(<Stop2>13:00</Stop2></Timespan></Saturday></Data></Output>)";
    // The charge and hibernate schedules share layout and body and differ here just in the root
    // element, so one set of checks serves both.
    struct Case {
        bool (*write)(std::span<const std::uint8_t>, std::string&);
        bool (*read)(std::string_view, std::span<std::uint8_t>);
        const char* root;
    };
    const Case cases[] = {
        {&KrelSdkHelper::ConvertIntelligentChargeSchedulerDataArrayToXml,
         &KrelSdkHelper::ConvertIntelligentChargeSchedulerXmlToDataArray, "GetIntelligentChargeSchedulerOutput"},
        {&KrelSdkHelper::ConvertIntelligentHibernateTimesDataArrayToXml,
         &KrelSdkHelper::ConvertIntelligentHibernateTimesXmlToDataArray, "GetIntelligentHibernateTimesOutput"},
    };
    for (const auto& c : cases) {
        std::string xml;
        ASSERT_TRUE(c.write(IntelligentReply(), xml)) << c.root;
        EXPECT_EQ(xml, std::string(Declaration) + "<" + c.root + body + "</" + c.root + ">");

        Bytes buffer(128, 0);
        ASSERT_TRUE(c.read(xml, buffer)) << c.root;
        // Only byte 0 differs from the reply. The bytes from 57 on are 0xFF because the reader
        // prepared them, as the buffer came in filled with zeros.
        Bytes expected = IntelligentReply();
        expected[0] = 57;
        EXPECT_EQ(buffer, expected) << c.root;
    }
}

TEST(KrelScheduleTests, IntelligentWriterNeedsBothWindowsOfEveryDay)
{
    std::string xml = "before";
    // 56 bytes lack the last byte of Saturday's second window. Such input is refused before the
    // text is touched, so "before" remains.
    EXPECT_FALSE(KrelSdkHelper::ConvertIntelligentChargeSchedulerDataArrayToXml(Bytes(56, 0xFF), xml));
    EXPECT_FALSE(KrelSdkHelper::ConvertIntelligentHibernateTimesDataArrayToXml(Bytes(), xml));
    EXPECT_EQ(xml, "before");
    // Exactly 57 bytes are enough: the writer does not ask for the full 128, and a length byte of
    // 0xFF does not disturb it.
    EXPECT_TRUE(KrelSdkHelper::ConvertIntelligentHibernateTimesDataArrayToXml(Bytes(57, 0xFF), xml));
}

TEST(KrelScheduleTests, IntelligentReaderKeepsAcceptedWindows)
{
    const auto request = [](const std::string& monday) {
        return R"(<SetIntelligentSchedulerTimesInput xmlns="schemas-norvik-com.krel"><Input><Data>)" + monday +
               "</Data></Input></SetIntelligentSchedulerTimesInput>";
    };
    Bytes buffer(128, 0);
    // A day with one window is complete, so this is true. Bytes 5 to 8 take the window, and
    // Monday's second one at 33 to 36 stays unused.
    EXPECT_TRUE(KrelSdkHelper::ConvertIntelligentChargeSchedulerXmlToDataArray(
        request("<Monday><Timespan><Start1>01:00</Start1><Stop1>02:00</Stop1></Timespan></Monday>"), buffer));
    EXPECT_EQ((Bytes{buffer[5], buffer[6], buffer[7], buffer[8]}), (Bytes{0x01, 0x00, 0x02, 0x00}));
    EXPECT_EQ((Bytes{buffer[33], buffer[34], buffer[35], buffer[36]}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));

    buffer.assign(128, 0);
    // The 24:00 makes the result false and leaves window 1 unused, but window 2 of the same day is
    // still stored. Callers that go on after false find such a partial schedule.
    EXPECT_FALSE(KrelSdkHelper::ConvertIntelligentChargeSchedulerXmlToDataArray(
        request("<Monday><Timespan><Start1>24:00</Start1><Stop1>02:00</Stop1><Start2>03:00</Start2>"
                "<Stop2>04:00</Stop2></Timespan></Monday>"),
        buffer));
    EXPECT_EQ((Bytes{buffer[5], buffer[6], buffer[7], buffer[8]}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ((Bytes{buffer[33], buffer[34], buffer[35], buffer[36]}), (Bytes{0x03, 0x00, 0x04, 0x00}));
    EXPECT_EQ(buffer[0], 57);
}

TEST(KrelScheduleTests, UpdateByteInputDataStopsAtTheEndOfTheBuffer)
{
    // With 31 bytes and offset 29 the start fits into bytes 29 and 30, while the stop would need
    // 31 and 32. The call returns false, yet the start already written stays.
    Bytes buffer(31, 0xFF);
    EXPECT_FALSE(KrelSdkHelper::UpdateByteInputData(29, "12:34", "13:45", buffer));
    EXPECT_EQ(buffer[29], 0x12);
    EXPECT_EQ(buffer[30], 0x34);

    // An empty time means an unused window: nothing is written and the result is true.
    EXPECT_TRUE(KrelSdkHelper::UpdateByteInputData(1, "", "13:45", buffer));
    EXPECT_EQ(buffer[1], 0xFF);
    // An offset below zero is refused, and so is a time without a colon in the next call.
    EXPECT_FALSE(KrelSdkHelper::UpdateByteInputData(-1, "12:34", "13:45", buffer));
    EXPECT_FALSE(KrelSdkHelper::UpdateByteInputData(1, "12-34", "13:45", buffer));
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
