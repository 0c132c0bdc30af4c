/*
 * Tests the colour calls of CNVDisplay over the simulated NVAPI: which record and data block are
 * sent, what the display keeps in its degamma and regamma caches, and what a read returns. A test
 * usually takes its display from OneMonitor, makes a call, and picks raw values out of the last
 * pipeline write at fixed byte offsets. SetColorMatrix and SelectColorSpace need InitColorMath
 * first, and the tests check the refusal without it.
 */
#include "Vistrel/display/nvidia/tests/NvidiaTestMachine.h"

#include "Vistrel/display/TransferCurves.h"
#include "Vistrel/display/nvidia/NVDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace NvidiaTesting {
namespace {

class NVDisplayTest : public NvidiaDriverTest {
protected:
    // The display system's key has the API kind in its upper 32 bits and the display id in its
    // lower 32.
    static constexpr DisplayKey Key(DWORD id) { return (static_cast<DisplayKey>(kKindNvidia) << 32) | id; }

    // The monitor is output 1 of GPU 1, hence id 0x10001. The result is null if no such display
    // was found.
    CNVDisplay* OneMonitor()
    {
        Machine({{0}});
        EXPECT_TRUE(driver_.LoadLib());
        return dynamic_cast<CNVDisplay*>(system_->FindDisplay(Key(0x10001)));
    }

    // Copies the bytes out, since an offset into a byte buffer need not be aligned for a float.
    static float Single(const BYTE* bytes, std::size_t offset)
    {
        float value = 0;
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    }
    static std::uint32_t Word(const BYTE* bytes, std::size_t offset)
    {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    }

    static Platform::NvColorPipelineWrite Written() { return Platform::NvApiLastColorPipeline(Platform::NvApiDisplayId(0, 0)); }

    // Entry j of channel c of the degamma (table 0) or regamma (table 1) half of the sent block.
    static float TableEntry(const Platform::NvColorPipelineWrite& written, int table, std::size_t j, int channel)
    {
        // A table is 1024 entries of three floats. Entry 1023 of channel 2 in table 1 starts at
        // 12288 + 3071 * 4 = 24572, the last float of the block.
        return Single(written.data.data(), table * kNvColorTableSize + (j * 3 + channel) * sizeof(float));
    }

    // Three channels of 256 values follow the header, each rising from 0 to 255 * 257 = 65535.
    static std::array<BYTE, kDriverRampRecordSize> IdentityRamp()
    {
        std::array<BYTE, kDriverRampRecordSize> ramp{};
        for (int i = 0; i < 768; ++i) {
            const auto value = static_cast<std::uint16_t>((i % 256) * 257);
            std::memcpy(ramp.data() + kDriverRampHeader + 2 * i, &value, 2);
        }
        return ramp;
    }

    CNVDriver driver_;
};

TEST_F(NVDisplayTest, GpuNumbersOutsideOneTo64AreTracedAndNeverReachNvapi)
{
    CNVDisplay* display = OneMonitor();
    ASSERT_NE(display, nullptr);
    EnableSdkLog();
    Platform::DebugCapture capture;
    // The two numbers lie just outside the accepted range at either end.
    for (NvU32 gpu : {0u, 65u}) {
        NvDisplayRecord changed = display->Record();
        changed.displayId = 0x10000 + gpu;
        ASSERT_TRUE(display->SetVendorRecord(&changed, sizeof changed));
        const auto before = Platform::NvApiCallLog().size();
        std::array<BYTE, 160> record{};
        DWORD size = 160;
        EXPECT_FALSE(display->GetDisplayGamut(record.data(), &size)) << gpu;
        EXPECT_FALSE(display->SetDisplayGamut(record.data(), 160)) << gpu;
        // An unchanged call log shows that the number is checked before any NVAPI entry is called,
        // for reads and writes alike.
        EXPECT_EQ(Platform::NvApiCallLog().size(), before) << gpu;
    }
    EXPECT_TRUE(Logged(capture, "invalid gpu ffffffff 10000"));
    EXPECT_TRUE(Logged(capture, "invalid gpu 40 10041"));
    // Removes the variable again so that the log setting does not outlast this test.
    Platform::SetEnvironmentVariableForTest("PRINTD", std::nullopt);
}

TEST_F(NVDisplayTest, ZeroMatrixGoesAsTheIdentityWithTablesOfTheRampAndTheSrgbDecoding)
{
    CNVDisplay* display = OneMonitor();
    NvConversionRecord conversion;
    ASSERT_TRUE(display->SetDisplayGamutAndWhitePoint(conversion));
    const auto written = Written();
    ASSERT_TRUE(written.set);
    const BYTE* record = written.record.data();
    EXPECT_EQ(Word(record, 0), 0x200A0u);
    EXPECT_EQ(Word(record, 4), 3u);
    EXPECT_EQ(Word(record, 8), 3u);
    EXPECT_EQ(Word(record, 20) & 1, 1u);
    EXPECT_EQ(Word(record, 72) & 1, 1u);
    for (int position = 0; position < 12; ++position) {
        // Positions 0, 5 and 10 are the diagonal of a matrix of three rows and four columns stored
        // row by row.
        EXPECT_EQ(Single(record, 24 + 4 * position), position % 5 == 0 ? 1.0f : 0.0f) << position;
    }
    ASSERT_EQ(written.data.size(), 2 * kNvColorTableSize);
    for (std::size_t j : {0u, 100u, 512u, 1023u}) {
        const double x = j / 1023.0;
        EXPECT_FLOAT_EQ(TableEntry(written, 0, j, 1), static_cast<float>(ColorMath::DecodeSrgb(x))) << j;
        EXPECT_NEAR(TableEntry(written, 1, j, 2), ColorMath::EncodeSrgbPrecise(x), 2e-3) << j;
    }
    // The curves were made for this one write. Only an applied regamma is to be kept, so the cache
    // must still be all zeros.
    EXPECT_TRUE(display->RegammaCache() == std::vector<float>(CNVDisplay::kTableEntries * 3)) << "the caches stay blank";
}

TEST_F(NVDisplayTest, AppliedRegammaIsKeptAndSentWithTheNextMatrix)
{
    CNVDisplay* display = OneMonitor();
    auto ramp = IdentityRamp();
    // Half the brightness in red.
    for (int i = 0; i < 256; ++i) {
        // The first 256 values are the red channel. Its last one becomes 65535 / 2 = 32767, about
        // 0.5 of full scale, while green and blue stay at the identity.
        const auto value = static_cast<std::uint16_t>(i * 257 / 2);
        std::memcpy(ramp.data() + kDriverRampHeader + 2 * i, &value, 2);
    }
    ASSERT_TRUE(display->ApplyReGamma(ramp.data(), kDriverRampRecordSize));
    const auto& regamma = display->RegammaCache();
    // Entries are interleaved, so 1023 * 3 is the last red value and the next float is the last
    // green one.
    EXPECT_NEAR(regamma[1023 * 3], 0.5, 1e-3);
    EXPECT_NEAR(regamma[1023 * 3 + 1], 1.0, 1e-3);
    EXPECT_NEAR(regamma[512 * 3 + 1], ColorMath::EncodeSrgbPrecise(512 / 1023.0), 2e-3);
    EXPECT_FLOAT_EQ(display->DegammaCache()[512 * 3], static_cast<float>(ColorMath::DecodeSrgb(512 / 1023.0)));
    EXPECT_EQ(Single(Written().record.data(), 76), 1.0f) << "the second matrix gets its diagonal";

    NvConversionRecord conversion;
    ASSERT_TRUE(display->SetDisplayGamutAndWhitePoint(conversion));
    // The conversion record is a default one, so the halved red must come from the cache that
    // ApplyReGamma filled.
    EXPECT_NEAR(TableEntry(Written(), 1, 1023, 0), 0.5, 1e-3);

    // A short ramp record reads as zeros, never past its end.
    ASSERT_TRUE(display->ApplyReGamma(ramp.data(), 100));
    EXPECT_EQ(display->RegammaCache()[1023 * 3], 0.0f);
}

TEST_F(NVDisplayTest, ColourMatrixGoesTransposedAsTheSecondMatrix)
{
    CNVDisplay* display = OneMonitor();
    EXPECT_FALSE(display->SetColorMatrix(std::array<double, 9>{}.data())) << "no colour maths yet";
    ASSERT_TRUE(display->InitColorMath(0));
    const std::array<double, 9> matrix = {0.9, 0.1, 0.0, 0.2, 0.7, 0.1, 0.0, 0.3, 0.6};
    ASSERT_TRUE(display->SetColorMatrix(matrix.data()));
    const auto written = Written();
    const BYTE* record = written.record.data();
    EXPECT_EQ(Word(record, 0), 0x200A0u);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // A sent row is four floats, 16 bytes, and the index into the input swaps row and
            // column. The input's 0.2, at row 1 and column 0, is expected at row 0 and column 1,
            // offset 76 + 4 = 80.
            EXPECT_FLOAT_EQ(Single(record, 76 + 16 * row + 4 * column), static_cast<float>(matrix[3 * column + row]))
                << row << column;
        }
    }
}

TEST_F(NVDisplayTest, GamutAndWhitePointReadFillsTheRecordAfterItsHeader)
{
    CNVDisplay* display = OneMonitor();
    NvConversionRecord conversion;
    ASSERT_TRUE(display->SetDisplayGamutAndWhitePoint(conversion));
    NvConversionRecord read;
    // The filler shows whether the read leaves the header bytes alone.
    std::memset(read.header, 0x5A, sizeof read.header);
    ASSERT_TRUE(display->GetDisplayGamutAndWhitePoint(&read, sizeof read));
    EXPECT_EQ(read.header[0], 0x5A);
    EXPECT_EQ(Single(read.record, 24), 1.0f);
    EXPECT_EQ(Single(display->LastRecordRead().data(), 24), 1.0f);
    std::array<BYTE, 100> small{};
    small.fill(0xEE);
    EXPECT_TRUE(display->GetDisplayGamutAndWhitePoint(small.data(), 100));
    EXPECT_EQ(small[99], 0xEE) << "a record too short is not written";

    // A failing read entry must be reported, even though an earlier read left a record in the
    // display.
    Platform::SetNvApiEntryStatusForTest(NvApiId::ColorPipelineGet, NVAPI_ERROR);
    EXPECT_FALSE(display->GetDisplayGamutAndWhitePoint(&read, sizeof read));
}

TEST_F(NVDisplayTest, IdentityIsReadFromTheDriversEdid)
{
    CNVDisplay* display = OneMonitor();
    std::string id;
    ASSERT_TRUE(display->GetMonitorId(&id));
    // NVK is the maker code that the fixture's Machine gives its monitors.
    EXPECT_EQ(id.substr(0, 3), "NVK");
}

} // namespace
} // namespace NvidiaTesting

namespace NvidiaTesting {
namespace {

TEST_F(NVDisplayTest, ResetSendsTheIdentityAndKeepsTheSrgbCurves)
{
    CNVDisplay* display = OneMonitor();
    ASSERT_TRUE(display->InitColorMath(0));
    // This matrix swaps the first two channels, so any coefficient left over after the reset would
    // show up off the diagonal.
    ASSERT_TRUE(display->SetColorMatrix(std::array<double, 9>{0, 1, 0, 1, 0, 0, 0, 0, 1}.data()));
    ASSERT_TRUE(display->ResetColor());
    const auto written = Written();
    const BYTE* record = written.record.data();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(Single(record, 76 + 16 * row + 4 * column), row == column ? 1.0f : 0.0f) << row << column;
        }
    }
    // Unlike a plain matrix write, the reset is expected to leave the sRGB curves in both caches.
    for (std::size_t j : {0u, 300u, 1023u}) {
        EXPECT_NEAR(display->RegammaCache()[j * 3], ColorMath::EncodeSrgbPrecise(j / 1023.0), 2e-3) << j;
        EXPECT_FLOAT_EQ(display->DegammaCache()[j * 3 + 2], static_cast<float>(ColorMath::DecodeSrgb(j / 1023.0))) << j;
    }
}

TEST_F(NVDisplayTest, ColourSpaceSelectionTouchesTheConversionOnlyInModesZeroAndTwo)
{
    CNVDisplay* display = OneMonitor();
    EXPECT_FALSE(display->SelectColorSpace("sRGB")) << "no colour maths";
    struct Case {
        int mode;
        bool answer;
        bool sent;
    };
    // Answer and write are checked separately because mode 1 succeeds without sending anything.
    for (const Case c : {Case{1, true, false}, Case{2, true, true}, Case{0, true, true}, Case{3, false, false}}) {
        display->InitColorMath(c.mode);
        const auto before = Calls("ColorPipelineSet").size();
        EXPECT_EQ(display->SelectColorSpace("sRGB") != FALSE, c.answer) << c.mode;
        EXPECT_EQ(Calls("ColorPipelineSet").size() > before, c.sent) << c.mode;
    }
}

} // namespace
} // namespace NvidiaTesting
