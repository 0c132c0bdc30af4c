/*
 * Checks the text and result number the display cache gives for an information code. The
 * parameterised cases patch one base EDID, load it into a cache record, ask for a single code and
 * compare both answers. The other tests cover the room an answer needs, values kept in the record
 * after a first request, a refused index and clearing. A record is loaded and the display pointed
 * at its index before EDID data is asked for.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/machine/Edid.h"

#include <gtest/gtest.h>

#include <functional>

namespace DisplayTesting {
namespace {

using Edid = std::vector<BYTE>;

Edid BaseEdid()
{
    Platform::EdidFields fields;
    fields.pnpId = "NVK";
    fields.model = "Panel";
    return Platform::BuildEdid(fields);
}

void SetSerialDescriptor(Edid& e, int k, const std::string& text)
{
    // Descriptors are 18 bytes each from offset 54, so k = 3 covers bytes 108 to 125. The text
    // starts at d + 5, which leaves 13 characters; a longer one would run past the block.
    BYTE* d = e.data() + 54 + 18 * k;
    std::fill(d, d + 18, 0);
    d[3] = 0xFF;
    std::fill(d + 5, d + 18, 0x20);
    std::copy(text.begin(), text.end(), d + 5);
}

void SetSerial(Edid& e, std::int32_t s) { std::memcpy(e.data() + 12, &s, 4); }

class CachingTest : public DisplaySdkTest {
protected:
    void Load(DWORD index, const Edid& edid)
    {
        // Copies exactly 128 bytes, so the EDID must be at least that long and the index must have
        // a record.
        std::memcpy(Record(index) + DisplayCache::kEdid, edid.data(), 128);
        display_.SetDisplayIndex(index);
    }

    std::pair<int, std::string> Ask(int code, DWORD room = 100)
    {
        std::string buffer(room, '\0');
        DWORD length = room;
        const int result = GetDisplayCache()->GetDisplayInfo(&display_, code, buffer.data(), &length);
        // A failed request gives an empty text, so cases with a negative result expect "". On
        // success c_str() ends the text at its terminator and drops the unused room.
        return {result, result == 0 ? std::string(buffer.c_str()) : std::string()};
    }

    FakeDisplay display_{kKindGdi, 0x10001};
};

struct InfoCase {
    const char* name;
    std::function<void(Edid&)> patch;
    int code;
    int result;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class DisplayInfoTest : public CachingTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(DisplayInfoTest, Answers)
{
    Edid edid = BaseEdid();
    GetParam().patch(edid);
    Load(0, edid);
    const auto [result, text] = Ask(GetParam().code);
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(text, GetParam().text);
}

const auto none = [](Edid&) {};

INSTANTIATE_TEST_SUITE_P(
    Codes, DisplayInfoTest,
    ::testing::Values(
        InfoCase{"MonitorId", [](Edid& e) { e[8] = 0x1E; e[9] = 0x6D; e[10] = 0x7F; e[11] = 0x5B; }, 118, 0, "GSM5B7F"},
        InfoCase{"GsmSerial", [](Edid& e) { e[8] = 0x1E; e[9] = 0x6D; SetSerial(e, 123456); }, 119, 0, "3M456"},
        InfoCase{"GsmSerialBelowAThousand", [](Edid& e) { e[8] = 0x1E; e[9] = 0x6D; SetSerial(e, 999); }, 119, 0, "999"},
        InfoCase{"DescriptorSerial", [](Edid& e) { SetSerialDescriptor(e, 3, "ABC123\n"); }, 119, 0, "ABC123"},
        InfoCase{"AcerSerialFitsItsBuffer",
                 [](Edid& e) { e[8] = 0x04; e[9] = 0x72; SetSerial(e, -1); SetSerialDescriptor(e, 3, "1230ABCDEFGHI"); },
                 119, 0, "ET1230ABCDEFGHIFFFFFFFF"},
        InfoCase{"BenqSerialWithoutDescriptor",
                 [](Edid& e) { e[8] = 0x09; e[9] = 0xD1; SetSerial(e, 0x04030201); for (int k = 0; k < 4; ++k) e[54 + 18 * k + 3] = 0; },
                 119, 0, "10270513"},
        InfoCase{"ScreenSize", [](Edid& e) { e[21] = 34; e[22] = 19; }, 124, 0, "340 x 190mm(~15\") "},
        InfoCase{"Gamma", [](Edid& e) { e[23] = 120; }, 125, 0, "2.20"},
        InfoCase{"Red", [](Edid& e) { e[25] = 0xC0; e[27] = 0xA4; e[28] = 0x54; }, 126, 0, "Rx 0.644 - Ry 0.328"},
        InfoCase{"Timing",
                 [](Edid& e) {
                     // The clock word 0x3A02 = 14850 means 148.5 MHz; divided by (1920 + 280) *
                     // (1080 + 45) pixels it gives 60 Hz.
                     const BYTE timing[] = {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40};
                     std::copy(std::begin(timing), std::end(timing), e.begin() + 54);
                     e[24] |= 0x02;
                 },
                 123, 0, "1920x 1080 @60 Hz"},
        InfoCase{"TimingWithoutPreferredBit", [](Edid& e) { e[24] &= ~0x02; }, 123, 0, "0x 0 @ 0 Hz"},
        InfoCase{"Date", [](Edid& e) { e[16] = 5; e[17] = 32; }, 120, 0, "Week 05, 2022"},
        InfoCase{"GsmDate", [](Edid& e) { e[8] = 0x1E; e[9] = 0x6D; e[16] = 5; e[17] = 32; }, 120, 0, "Month 05, 2022"},
        InfoCase{"Digital", none, 122, 0, "Digital "},
        InfoCase{"Analog", [](Edid& e) { e[20] = 0x20; }, 122, 0, "Analog 0.714,0.286"},
        InfoCase{"MonitorName", none, 117, 0, "Panel"},
        InfoCase{"Legacy", [](Edid& e) { e[8] = 0; e[9] = 0; }, 100, 0, "Legacy Display"},
        InfoCase{"UnknownVendor", [](Edid& e) { e[8] = 0x6B; e[9] = 0x5A; }, 100, 0, "Legacy Device"},
        InfoCase{"Norvik", none, 100, 0, "Norvik"},
        InfoCase{"Densitron", [](Edid& e) { e[8] = 0x10; e[9] = 0xAE; }, 100, 0, "Densitron"},
        InfoCase{"ByteField101", none, 101, -3, ""}, InfoCase{"ByteField131", none, 131, -3, ""},
        InfoCase{"NoAnswer106", none, 106, -2, ""}, InfoCase{"NoAnswer99", none, 99, -2, ""},
        InfoCase{"NoAnswer132", none, 132, -2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CachingTest, AnAnswerNeedsRoomForItsTerminator)
{
    Edid edid = BaseEdid();
    edid[25] = 0xC0;
    edid[27] = 0xA4;
    edid[28] = 0x54;
    Load(0, edid);
    // The answer has 19 characters, so 20 is the smallest room that also holds the terminator.
    EXPECT_EQ(Ask(126, 20).first, 0);
    EXPECT_EQ(Ask(126, 19).first, -4);
}

TEST_F(CachingTest, VendorNameIsParsedOnceThenCopied)
{
    Load(0, BaseEdid());
    char buffer[64];
    DWORD length = sizeof buffer;
    ASSERT_EQ(GetDisplayCache()->GetDisplayInfo(&display_, 100, buffer, &length), 0);
    EXPECT_EQ(length, 6u);
    // The length is both input and output and is reset before the second call. The first call
    // writes back 6, while the second leaves the 64 it was given.
    length = sizeof buffer;
    ASSERT_EQ(GetDisplayCache()->GetDisplayInfo(&display_, 100, buffer, &length), 0);
    EXPECT_EQ(length, sizeof buffer);
    EXPECT_EQ(DisplayCache::ReadText(Record(0), DisplayCache::kVendorName), "Norvik");
}

TEST_F(CachingTest, IndexNineIsRefusedBeforeAnyRead)
{
    display_.SetDisplayIndex(9);
    EXPECT_EQ(Ask(100).first, -1);
    EXPECT_EQ(GetDisplayCache()->Record(9), nullptr);
}

TEST_F(CachingTest, EdidRevisionAsTheMonitorReportedIt)
{
    Edid edid = BaseEdid();
    edid[19] = 3;
    Load(2, edid);
    EXPECT_EQ(Ask(121).second, "1.3");
    // From here on the reported revision takes precedence over byte 19 of the EDID.
    GetDisplayCache()->SetReportedEdidRevision(2, 4);
    EXPECT_EQ(Ask(121).second, "1.4");
}

TEST_F(CachingTest, ControllerFirmwareAndVersionAreReadFromTheMonitorOnce)
{
    BusDriver driver;
    display_.SetDriver(&driver);
    display_.SetDeviceName("\\\\.\\DISPLAY3");
    Load(1, BaseEdid());
    MarkSpeaking(1);
    EXPECT_EQ(Ask(109).second, "2.2");
    EXPECT_EQ(Ask(110).second, "Mstar FF00");
    EXPECT_EQ(Ask(111).second, "1. 2");
    // Taken after the answers have been read once, so the repeated request must send nothing more.
    const int sent = driver.sent;
    EXPECT_EQ(Ask(110).second, "Mstar FF00");
    EXPECT_EQ(driver.sent, sent);
}

TEST_F(CachingTest, SilentMonitorStoresNotAvailable)
{
    // Unlike the test above, this one sets no driver and does not mark the monitor as speaking.
    Load(1, BaseEdid());
    EXPECT_EQ(Ask(110).second, "(n/a)");
    EXPECT_EQ(Ask(111).second, "(n/a)");
    EXPECT_EQ(Ask(109).second, "0.0");
}

TEST_F(CachingTest, Base34SkipsIAndO)
{
    EXPECT_EQ(Base34Digit(18), "J");
    EXPECT_EQ(Base34Digit(23), "P");
    EXPECT_EQ(Base34Digit(34), "");
    EXPECT_EQ(Base34Digit(-1), "");
}

TEST_F(CachingTest, ClearEmptiesRecordsAndTheCount)
{
    Record(8)[500] = 1;
    GetDisplayCache()->SetDisplayCount(3);
    GetDisplayCache()->Clear();
    EXPECT_EQ(Record(8)[500], 0);
    EXPECT_EQ(GetDisplayCache()->DisplayCount(), 0u);
}

} // namespace
} // namespace DisplayTesting
