/*
 * Tests the decoding of EDID blocks into a preferred timing, names, serial text and interface
 * number. Most cases build a block byte by byte with Timing and PutText, to reach edges such as
 * unterminated text or a zero clock. The last test runs the edid-decode tool on each fixture and
 * holds its parsed output against the same functions.
 */
#include "Vistrel/plugins/displays/DisplayEdidTexts.h"

#include "Platform/testsupport/SpawnedProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace Lumira {
namespace {

using LumiraSDK::sEDID_V1;
namespace Texts = DisplayEdidTexts;

BYTE* Descriptor(sEDID_V1& edid, int slot)
{
    return edid.bytes.data() + sEDID_V1::kDescriptorOffset + sEDID_V1::kDescriptorSize * slot;
}

// A text descriptor whose 13 data bytes are `data` as given (no padding added).
void PutText(sEDID_V1& edid, int slot, BYTE tag, const std::string& data)
{
    BYTE* d = Descriptor(edid, slot);
    // Zeros in bytes 0 to 2 mark the block as a descriptor rather than a timing, and byte 4 must
    // be zero as well. The tag goes in byte 3 and the text in bytes 5 to 17, so longer data is cut
    // at 13.
    std::fill(d, d + sEDID_V1::kDescriptorSize, BYTE{0});
    d[3] = tag;
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 13), d + 5);
}

// A preferred first detailed timing.
sEDID_V1 Timing(std::uint32_t clock10k, int width, int hBlank, int height, int vBlank)
{
    sEDID_V1 edid;
    // Bit 1 of byte 24 declares the first detailed timing to be the preferred one.
    edid.bytes[24] = 0x02;
    BYTE* d = Descriptor(edid, 0);
    // The pixel clock is stored low byte first in units of 10 kHz: 14850 (148.5 MHz) is 0x3A02, so
    // the bytes are 02 3A.
    d[0] = static_cast<BYTE>(clock10k & 0xFF);
    d[1] = static_cast<BYTE>(clock10k >> 8);
    d[2] = static_cast<BYTE>(width & 0xFF);
    d[3] = static_cast<BYTE>(hBlank & 0xFF);
    // The upper four bits of both 12-bit values share this byte: width 1920 (0x780) and blanking
    // 280 (0x118) give 0x71.
    d[4] = static_cast<BYTE>(((width >> 8) << 4) | (hBlank >> 8));
    d[5] = static_cast<BYTE>(height & 0xFF);
    d[6] = static_cast<BYTE>(vBlank & 0xFF);
    d[7] = static_cast<BYTE>(((height >> 8) << 4) | (vBlank >> 8));
    return edid;
}

TEST(DisplayEdidTextsTest, PreferredRefreshIsRoundedAndNearSixtyIsSixty)
{
    struct Case {
        const char* name;
        sEDID_V1 edid;
        int refresh;
    };
    // Refresh is clock / (total width x total height): 148,500,000 / (2200 x 1125) = 60. The 15098
    // clock gives 61.0, which is pulled to 60, while 18562 gives 74.998 and rounds to 75. A zero
    // clock or zero total cannot yield a rate and falls back to 60.
    const Case cases[] = {
        {"1080p at 60", Timing(14850, 1920, 280, 1080, 45), 60},
        {"59.94 Hz", Timing(14835, 1920, 280, 1080, 45), 60},
        {"61 Hz", Timing(15098, 1920, 280, 1080, 45), 60},
        {"75 Hz", Timing(18562, 1920, 280, 1080, 45), 75},
        {"zero pixel clock", Timing(0, 1920, 280, 1080, 45), 60},
        {"zero total size", Timing(14850, 0, 0, 0, 0), 60},
    };
    for (const auto& c : cases) {
        const auto timing = Texts::PreferredTimingOf(c.edid);
        ASSERT_TRUE(timing) << c.name;
        EXPECT_EQ(timing->refresh, c.refresh) << c.name;
    }
    const auto timing = Texts::PreferredTimingOf(Timing(14850, 1920, 280, 1080, 45));
    EXPECT_EQ(timing->width, 1920);
    EXPECT_EQ(timing->height, 1080);

    sEDID_V1 notPreferred = Timing(14850, 1920, 280, 1080, 45);
    // Other feature bits do not count: 0x04 leaves bit 1 clear, so there is no preferred timing.
    notPreferred.bytes[24] = 0x04;
    EXPECT_FALSE(Texts::PreferredTimingOf(notPreferred));
}

TEST(DisplayEdidTextsTest, TextsComeFromCountedDescriptorsWithinTheirThirteenBytes)
{
    sEDID_V1 edid;
    // The code packs three 5-bit letters with A = 1, high byte first: 0x3ACB splits into 14, 22
    // and 11, which are N, V and K.
    edid.bytes[8] = 0x3A; // "NVK"
    edid.bytes[9] = 0xCB;
    edid.bytes[10] = 0x21;
    edid.bytes[11] = 0x4E;
    edid.bytes[12] = 0x78;
    edid.bytes[13] = 0x56;
    edid.bytes[14] = 0x34;
    edid.bytes[15] = 0x12;
    EXPECT_EQ(Texts::ManufacturerCode(edid), "NVK");
    EXPECT_EQ(Texts::ManufacturerName("NVK"), "Norvik");
    EXPECT_EQ(Texts::ManufacturerName("QQQ"), "QQQ");
    EXPECT_EQ(Texts::ModelId(edid), "NVK4E21");
    EXPECT_EQ(Texts::MonitorName(edid), "");
    // Without a serial descriptor the text falls back to bytes 12 to 15 as hex in storage order;
    // the name has no such fallback and stays empty.
    EXPECT_EQ(Texts::SerialText(edid), "78563412");

    PutText(edid, 0, 0xFC, "Thirteen char"); // all 13 bytes, no terminator
    // The literal is split so that the C is not read as another hex digit of \xE9. Bytes 01 and E9
    // each become a space, and nothing from the newline on is kept.
    PutText(edid, 1, 0xFF, std::string("AB\x01\xE9" "C\n  ", 8));
    EXPECT_EQ(Texts::MonitorName(edid), "Thirteen char");
    EXPECT_EQ(Texts::SerialText(edid), "AB  C");

    // A descriptor with a non-zero byte 4 is not a text descriptor.
    Descriptor(edid, 1)[4] = 1;
    PutText(edid, 2, 0xFF, "LATER\n");
    // Slot 1 still holds its old text, so this result shows that the search skips it and goes on
    // to slot 2.
    EXPECT_EQ(Texts::SerialText(edid), "LATER");

    // A name byte above 0x7F is one character of its own.
    PutText(edid, 0, 0xFC, "Caf\xE9\n");
    EXPECT_EQ(Texts::MonitorName(edid), "Caf\xC3\xA9");
}

TEST(DisplayEdidTextsTest, DigitalInterfaceOnlyWhenTheInputSaysDigital)
{
    sEDID_V1 edid;
    edid.bytes[20] = 0xA5;
    EXPECT_EQ(Texts::DigitalInterface(edid), 5);
    // Both values have 5 in the low four bits; only the top bit, set in 0xA5 and clear in 0x25,
    // makes the input digital.
    edid.bytes[20] = 0x25;
    EXPECT_EQ(Texts::DigitalInterface(edid), -1);
}

struct Decoded {
    std::string name;
    std::optional<std::string> serialText;
    std::optional<unsigned long> serialNumber;
    int width = 0, height = 0;
    double hz = 0;
};

Decoded ParseEdidDecode(const std::string& out)
{
    Decoded d;
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(Display Product Name: '([^']*)')"))) {
        d.name = m[1];
    }
    if (std::regex_search(out, m, std::regex(R"(Display Product Serial Number: '([^']*)')"))) {
        d.serialText = m[1];
    }
    // Only white space may stand between the line break and the words, which keeps this from
    // matching the "Display Product Serial Number" line.
    if (std::regex_search(out, m, std::regex(R"(\n\s*Serial Number: (\d+))"))) {
        d.serialNumber = std::stoul(m[1]);
    }
    if (std::regex_search(out, m, std::regex(R"(DTD 1:\s+(\d+)x(\d+)\s+([0-9.]+) Hz)"))) {
        d.width = std::stoi(m[1]);
        d.height = std::stoi(m[2]);
        d.hz = std::stod(m[3]);
    }
    return d;
}

TEST(DisplayEdidTextsTest, EveryFixtureGivesTheNameSerialAndTimingEdidDecodePrints)
{
    const std::filesystem::path tool = "/usr/bin/edid-decode";
    ASSERT_TRUE(std::filesystem::exists(tool)) << "edid-decode is not installed; scripts/setup installs it";
    int fixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(EDID_FIXTURE_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++fixtures;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto run = Platform::Testing::RunProgram(tool, {entry.path().string()});
        ASSERT_FALSE(run.out.empty()) << run.err;
        const Decoded expected = ParseEdidDecode(run.out);
        const sEDID_V1 edid = sEDID_V1::FromBytes(bytes);

        EXPECT_EQ(Texts::MonitorName(edid), expected.name);
        if (expected.serialText) {
            EXPECT_EQ(Texts::SerialText(edid), *expected.serialText);
        } else {
            // Bytes 12-15 in byte order; edid-decode prints them as one little-endian number.
            const unsigned long n = expected.serialNumber.value_or(0);
            char digits[9];
            // Lowest byte first undoes the little-endian reading: 0x12345678 is printed as
            // 78563412. Eight digits and the terminator fill the buffer exactly.
            std::snprintf(digits, sizeof digits, "%02lX%02lX%02lX%02lX", n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF,
                          (n >> 24) & 0xFF);
            EXPECT_EQ(Texts::SerialText(edid), digits);
        }
        const auto timing = Texts::PreferredTimingOf(edid);
        ASSERT_TRUE(timing);
        EXPECT_EQ(timing->width, expected.width);
        EXPECT_EQ(timing->height, expected.height);
        const int hz = static_cast<int>(std::lround(expected.hz));
        // The tool reports the true rate, so the rule that turns 59 and 61 into 60 is applied to
        // its value too.
        EXPECT_EQ(timing->refresh, hz == 59 || hz == 61 ? 60 : hz);
    }
    // Guards against an empty or wrong fixture folder, where the loop would otherwise pass without
    // checking anything.
    EXPECT_GE(fixtures, 4);
}

} // namespace
} // namespace Lumira
