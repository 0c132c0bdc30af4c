/*
 * Checks how sEDID_V1 decodes a monitor's 128-byte EDID. Hand-built blocks pin down single fields,
 * with PutDescriptor writing the text descriptors for the serial number cases. A sweep over a
 * fixture folder compares the decoder with the edid-decode tool: FindEdidDecode locates it,
 * ParseEdidDecode turns its printout into a Decoded, and the test holds that against the fields
 * read from the same bytes. EdidDisplay feeds a fixed block to a display to test how the panel
 * code is copied into a caller's buffer.
 */
#include "Vistrel/display/EdidRecord.h"
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/testsupport/SpawnedProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using LumiraSDK::sEDID_V1;

// A descriptor of `tag` whose 13 data bytes are `text`, padded with a line feed and blanks.
void PutDescriptor(sEDID_V1& edid, int slot, BYTE tag, const std::string& text)
{
    BYTE* d = edid.bytes.data() + sEDID_V1::kDescriptorOffset + sEDID_V1::kDescriptorSize * slot;
    std::fill(d, d + sEDID_V1::kDescriptorSize, BYTE{0});
    d[3] = tag;
    // The result is 13 bytes long in both branches: "SN0042" gives 6 characters, a line feed and
    // 12 - 6 = 6 blanks, while 13 characters or more are cut to 13 and get no line feed.
    std::string data = text.size() < 13 ? text + "\n" + std::string(12 - text.size(), ' ') : text.substr(0, 13);
    std::copy(data.begin(), data.end(), d + 5);
}

TEST(EdidRecordTest, PnpIdIsThreeLettersAndTheProductCodeHighByteFirst)
{
    sEDID_V1 edid;
    // Bytes 8 and 9 hold three 5-bit letters, A being 1: 0x0443 splits into 1, 2, 3, which is ABC.
    // The product code is stored low byte first, so 0x34, 0x12 reads as 1234.
    edid.bytes[8] = 0x04;
    edid.bytes[9] = 0x43;
    edid.bytes[10] = 0x34;
    edid.bytes[11] = 0x12;
    EXPECT_EQ(edid.GetPnpId(), "ABC1234");
}

TEST(EdidRecordTest, SerialNumberComesFromTheFirstSerialDescriptorCutAtItsLineFeed)
{
    struct Case {
        const char* name;
        std::vector<std::pair<BYTE, std::string>> descriptors;
        std::optional<std::string> serial;
    };
    const Case cases[] = {
        {"third of FD FC FF", {{0xFD, "limits"}, {0xFC, "Monitor"}, {0xFF, "SN0042"}}, "SN0042"},
        {"first of two", {{0xFF, "FIRST"}, {0xFF, "SECOND"}}, "FIRST"},
        {"thirteen bytes, no terminator", {{0xFF, "0123456789ABCDEF"}}, "0123456789ABC"},
        {"text elsewhere only", {{0xFC, "Monitor"}, {0xFE, "A1B2C3"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        sEDID_V1 edid;
        for (std::size_t i = 0; i < c.descriptors.size(); ++i) {
            PutDescriptor(edid, static_cast<int>(i), c.descriptors[i].first, c.descriptors[i].second);
        }
        // A failed lookup must leave the caller's string alone, so it starts with a marker that
        // the no-serial case expects back.
        std::string serial = "untouched";
        EXPECT_EQ(edid.GetSerialNumber(serial), c.serial.has_value()) << c.name;
        EXPECT_EQ(serial, c.serial.value_or("untouched")) << c.name;
    }
}

TEST(EdidRecordTest, ChromaticityJoinsTheHighByteWithItsTwoLowBits)
{
    sEDID_V1 edid;
    // Red x takes its high eight bits from byte 27 and its low two from the top of byte 25: 0xA4 *
    // 4 + 2 = 658, and 658 / 1024 = 0.6426. White y does the same with byte 34 and the lowest bits
    // of byte 26, giving 1023.
    edid.bytes[27] = 0xA4;
    edid.bytes[25] = 0b10000000;
    edid.bytes[34] = 0xFF;
    edid.bytes[26] = 0b00000011;
    const auto c = edid.GetChromaticity();
    EXPECT_NEAR(c.redX, 0.6426, 0.00005);
    EXPECT_EQ(c.redY, 0.0);
    EXPECT_EQ(c.whiteY, 1023 / 1024.0);
}

TEST(EdidRecordTest, AShortBlockIsHeldZeroPaddedAndALongOneCutTo128Bytes)
{
    // Ten bytes end right after the manufacturer letters, so the product code comes from the
    // padding and reads 0000.
    const std::vector<BYTE> shortBlock = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x04, 0x43};
    const sEDID_V1 edid = sEDID_V1::FromBytes(shortBlock);
    EXPECT_EQ(edid.GetPnpId(), "ABC0000");
    std::string serial;
    EXPECT_FALSE(edid.GetSerialNumber(serial));
    const std::vector<BYTE> longBlock(300, 0x41);
    EXPECT_EQ(sEDID_V1::FromBytes(longBlock).GetModelCode().data(), std::string("AAAAA"));
}

// What edid-decode prints for a block, in the fields compared.
struct Decoded {
    std::string manufacturer;
    // Stays -1 when no model line is found, which no product code can equal.
    long model = -1;
    std::optional<std::string> serial;
    double chromaticity[8] = {};
};

std::optional<std::filesystem::path> FindEdidDecode()
{
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / "edid-decode";
        if (std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

Decoded ParseEdidDecode(const std::string& out)
{
    Decoded d;
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(Manufacturer: (\w{3}))"))) {
        d.manufacturer = m[1];
    }
    if (std::regex_search(out, m, std::regex(R"(Model: (\d+))"))) {
        d.model = std::stol(m[1]);
    }
    // The search stops at the leftmost match, so with several serial lines the first is kept, as
    // GetSerialNumber keeps the first descriptor.
    if (std::regex_search(out, m, std::regex(R"(Display Product Serial Number: '([^']*)')"))) {
        d.serial = m[1];
    }
    const char* names[] = {"Red", "Green", "Blue", "White"};
    for (int i = 0; i < 4; ++i) {
        if (std::regex_search(out, m, std::regex(std::string(names[i]) + R"(\s*: ([0-9.]+), ([0-9.]+))"))) {
            d.chromaticity[2 * i] = std::stod(m[1]);
            d.chromaticity[2 * i + 1] = std::stod(m[2]);
        }
    }
    return d;
}

TEST(EdidRecordTest, EveryFixtureDecodesAsEdidDecodePrintsIt)
{
    const auto tool = FindEdidDecode();
    ASSERT_TRUE(tool) << "edid-decode is not installed; scripts/setup installs it (Debian package edid-decode)";
    int fixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(EDID_FIXTURE_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++fixtures;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto run = Platform::Testing::RunProgram(*tool, {entry.path().string()});
        ASSERT_FALSE(run.out.empty()) << "edid-decode printed nothing: " << run.err;
        const Decoded expected = ParseEdidDecode(run.out);

        const sEDID_V1 edid = sEDID_V1::FromBytes(bytes);
        const std::string pnp = edid.GetPnpId();
        EXPECT_EQ(pnp.substr(0, 3), expected.manufacturer);
        // The tool's model number is matched as decimal digits, while the PNP ID ends in hex:
        // "1234" must equal 4660.
        EXPECT_EQ(std::stol(pnp.substr(3), nullptr, 16), expected.model);
        std::string serial;
        EXPECT_EQ(edid.GetSerialNumber(serial), expected.serial.has_value());
        if (expected.serial) {
            EXPECT_EQ(serial, *expected.serial);
        }
        const auto c = edid.GetChromaticity();
        const double ours[8] = {c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY, c.whiteX, c.whiteY};
        for (int i = 0; i < 8; ++i) {
            // Half a step of 1/1024 is about 0.0005, so rounding in the printout passes while a
            // coordinate off by a whole step fails.
            EXPECT_NEAR(ours[i], expected.chromaticity[i], 0.0005) << "coordinate " << i;
        }
    }
    // Without this count an empty folder would pass with nothing compared.
    EXPECT_GE(fixtures, 4);
}

// A display whose EDID carries "ABCDE" where the model code stands.
class EdidDisplay : public DisplayTesting::FakeDisplay {
public:
    EdidDisplay() : FakeDisplay(kKindGdi, 1)
    {
        std::memcpy(edid_.data() + 95, "ABCDE", 5);
    }

protected:
    const BYTE* StoredEdid() const override { return edid_.data(); }

private:
    std::array<BYTE, 128> edid_{};
};

TEST(EdidRecordTest, TheModelCodeNeedsRoomForItsFiveBytes)
{
    const struct {
        DWORD size;
        BOOL result;
        std::string text;
    } cases[] = {{6, TRUE, "ABCDE"}, {5, TRUE, "ABCDE"}, {4, FALSE, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EdidDisplay display;
        char buffer[8];
        // The fill makes untouched bytes visible. For size 4 the expected text is empty, so the
        // refused call must still put a null in the first byte; otherwise the text would be xxxx.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(display.GetPanelCode(buffer, c.size), c.result);
        EXPECT_EQ(std::string(buffer, buffer + std::min<DWORD>(c.size, 5)).c_str(), c.text);
        EXPECT_EQ(buffer[c.size], 'x') << "written past the given size";
    }
}

} // namespace
