/*
 * Exercises CAMDDisplay on a simulated machine: colour matrices, gamut records, regamma ramps,
 * colour controls, colour spaces, EDID data and DDC traffic. Each test sets up one monitor, loads
 * the driver and fetches the display by its key. It then calls the display and checks the answer,
 * the calls recorded for a named ADL entry, or the state read back. The fixture's driver and
 * system are shared by the helpers, so the machine has to be in place before the driver is loaded.
 */
#include "Vistrel/display/amd/tests/AmdTestMachine.h"

#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/TransferCurves.h"
#include "Vistrel/display/amd/AMDDriver.h"
#include "Vistrel/display/colormath/ATIColorMathDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace AmdTesting {
namespace {

// The result of the call is not looked at; a name the display leaves untouched reaches the
// comparison as an empty string.
std::string Current(const CDisplay& display)
{
    std::string name;
    display.GetCurrentColorSpace(&name);
    return name;
}

std::string Previous(const CDisplay& display)
{
    std::string name;
    display.GetPreviousColorSpace(&name);
    return name;
}

class AMDDisplayTest : public AmdDriverTest {
protected:
    // The kind fills the upper 32 bits and the display id the lower 32, so ids of different kinds
    // cannot collide.
    static constexpr DisplayKey Key(DWORD id) { return (static_cast<DisplayKey>(kKindAmd) << 32) | id; }

    // LoadLib fills the display map from the machine in use, so Use comes first. The cast gives
    // null for a display of another class, which is why the first test asserts on the pointer.
    CAMDDisplay* OneMonitor()
    {
        Use(Machine({{1}}));
        EXPECT_TRUE(driver_.LoadLib());
        return dynamic_cast<CAMDDisplay*>(system_->FindDisplay(Key(0x10001)));
    }

    // The gamut the library holds now, read back through the driver.
    AmdGamutRecord LibraryGamut(CAMDDisplay* display)
    {
        // The driver's answer is packed: 4 bytes of reference, then 44 bytes of gamut, 48 in all.
        // The record has unused bytes between the two, so they are copied in two pieces and not as
        // one block.
        std::array<BYTE, 48> buffer{};
        EXPECT_TRUE(driver_.GetDisplayGamut(display, buffer.data(), 48));
        AmdGamutRecord record;
        std::memcpy(&record.reference, buffer.data(), 4);
        std::memcpy(&record.gamut, buffer.data() + 4, 44);
        return record;
    }

    static std::array<BYTE, kDriverRampRecordSize> IdentityRamp()
    {
        std::array<BYTE, kDriverRampRecordSize> ramp{};
        // Three channels of 256 words follow the header. Multiplying by 257 spreads 0..255 over
        // the full 16-bit range: 1 becomes 257 and 255 becomes 65535.
        for (int i = 0; i < 768; ++i) {
            const auto value = static_cast<std::uint16_t>((i % 256) * 257);
            std::memcpy(ramp.data() + kDriverRampHeader + 2 * i, &value, 2);
        }
        return ramp;
    }

    CAMDDriver driver_;
};

// The primaries are x, y pairs for red, green and blue in units of 1/10000, so 0.64 is written
// 6400.
struct MatrixCase {
    const char* name;
    std::array<double, 9> matrix;
    std::array<int, 6> primaries;
};

TEST_F(AMDDisplayTest, ColourMatrixBecomesTheGamutItMakesOfTheSrgbPrimaries)
{
    CAMDDisplay* display = OneMonitor();
    ASSERT_NE(display, nullptr);
    const MatrixCase cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {6400, 3300, 3000, 6000, 1500, 600}},
        {"red and green swapped", {0, 1, 0, 1, 0, 0, 0, 0, 1}, {3000, 6000, 6400, 3300, 1500, 600}},
        // Columns without light keep the reference primaries, never NaN.
        {"zero", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {6400, 3300, 3000, 6000, 1500, 600}},
    };
    for (const MatrixCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(display->SetColorMatrix(c.matrix.data()));
        // The display's own note of the last gamut and the one read back from the library must
        // both carry the result; checking one alone would miss a write that never arrived.
        for (const AmdGamutRecord& record : {display->LastGamut(), LibraryGamut(display)}) {
            EXPECT_EQ(record.reference, 1);
            EXPECT_EQ(record.gamut.feature & 3, 3);
            // The white point stays at 0.3127, 0.3290 for all three matrices, even for the zero
            // matrix, which has no light to derive a white from.
            EXPECT_EQ(record.gamut.whitePoint[0], 3127);
            EXPECT_EQ(record.gamut.whitePoint[1], 3290);
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(record.gamut.gamut[i], c.primaries[i]) << i;
            }
        }
    }
    EXPECT_EQ(display->LastGamut().gamut.predefinedGamut, 16);
    EXPECT_EQ(display->LastGamut().gamut.predefinedWhitePoint, 16);
    int source = 0;
    DWORD size = sizeof source;
    ASSERT_TRUE(display->GetDisplayValue(&source, &size));
    EXPECT_EQ(source, 64) << "the colour-temperature source is the gamut source";
    // A null matrix is refused and not taken as identity.
    EXPECT_FALSE(display->SetColorMatrix(nullptr));
}

TEST_F(AMDDisplayTest, GamutAndWhitePointReadTakesExactlyWhatTheLibraryHolds)
{
    CAMDDisplay* display = OneMonitor();
    AmdGamutRecord written;
    written.reference = 1;
    // The gamut is eleven ints, 44 bytes. Giving each its own value, 100 to 110, makes a shifted
    // or swapped field show up in the comparison.
    for (int i = 0; i < 11; ++i) {
        reinterpret_cast<int*>(&written.gamut)[i] = 100 + i;
    }
    ASSERT_TRUE(display->SetDisplayGamutAndWhitePoint(written));
    AmdGamutRecord read;
    std::memset(read.unused, 0x5A, sizeof read.unused);
    ASSERT_TRUE(display->GetDisplayGamutAndWhitePoint(&read, sizeof read));
    EXPECT_EQ(read.reference, 1);
    // The comparison starts at the second int, so it covers the last 40 of the 44 bytes and leaves
    // the feature field out.
    EXPECT_EQ(std::memcmp(&read.gamut.predefinedGamut, &written.gamut.predefinedGamut, 40), 0);
    EXPECT_EQ(read.unused[0], 0x5A) << "the bytes between are left alone";

    // A record too short for the answer is not written.
    std::array<BYTE, 20> shortRecord{};
    shortRecord.fill(0xEE);
    // The call still answers true for 20 bytes; only the untouched 0xEE in the last byte tells
    // that nothing was written.
    EXPECT_TRUE(display->GetDisplayGamutAndWhitePoint(shortRecord.data(), 20));
    EXPECT_EQ(shortRecord[19], 0xEE);
    std::array<BYTE, 16> small{};
    small.fill(0xEE);
    DWORD size = 16;
    // This call behaves differently from the record read above: 16 bytes are too few, so the
    // buffer is zeroed and the size comes back as the 48 that are needed.
    EXPECT_TRUE(display->GetDisplayGamut(small.data(), &size));
    EXPECT_EQ(size, 48u);
    EXPECT_EQ(small[15], 0) << "a short buffer is cleared";

    Platform::SetAdlEntryStatusForTest("ADL_Display_Gamut_Get", ADL_ERR);
    EXPECT_FALSE(display->GetDisplayGamutAndWhitePoint(&read, sizeof read));
}

TEST_F(AMDDisplayTest, ColourKindsMapToTheLibrarysTypes)
{
    CAMDDisplay* display = OneMonitor();
    struct Case {
        int kind;
        int type;
    };
    // The value 30 goes out unchanged for each kind; only the type differs, and it is read from
    // the option of the last recorded call.
    for (const Case c : {Case{0, 4}, Case{1, 8}, Case{2, 0}}) {
        display->SetDisplayColor(c.kind, 30);
        const auto set = Calls("ADL_Display_Color_Set");
        ASSERT_FALSE(set.empty());
        EXPECT_EQ(set.back().option, c.type) << c.kind;
        EXPECT_EQ(set.back().receiveLength, 30);
    }
    int current = -1, maximum = -1;
    // The outputs that are not wanted may be null. The hue was set to 30 by the loop, so the read
    // shows what the library kept.
    ASSERT_TRUE(display->GetDisplayColor(CAMDDisplay::kHue, &current, nullptr, nullptr, &maximum, nullptr));
    EXPECT_EQ(current, 30);
    EXPECT_EQ(maximum, 100);
}

TEST_F(AMDDisplayTest, RegammaIsSentAsItIsOrResampledThroughTheSrgbEncoding)
{
    CAMDDisplay* display = OneMonitor();
    auto ramp = IdentityRamp();
    // This is the low byte of the first word, so one entry departs from the identity ramp. With
    // the last argument FALSE the 1536 bytes behind the header must reach the library unchanged.
    ramp[kDriverRampHeader] = 7; // red 0 becomes 7: sent as it is
    ASSERT_TRUE(display->SetDisplayReGammaR1(ramp.data(), kDriverRampRecordSize, FALSE));
    auto sent = Calls("ADL_Display_RegammaR1_Set").back().sent;
    ASSERT_EQ(sent.size(), 1536u);
    EXPECT_EQ(std::memcmp(sent.data(), ramp.data() + kDriverRampHeader, 1536), 0);

    ramp = IdentityRamp();
    ASSERT_TRUE(display->SetDisplayReGammaR1(ramp.data(), kDriverRampRecordSize, TRUE));
    sent = Calls("ADL_Display_RegammaR1_Set").back().sent;
    for (int channel = 0; channel < 3; ++channel) {
        // Steps of 15 hit both ends, since 17 * 15 is 255, and give 18 samples in each channel.
        // The tolerance of 2 out of 65535 leaves room for rounding in the resampling.
        for (int j = 0; j < 256; j += 15) {
            std::uint16_t value = 0;
            std::memcpy(&value, sent.data() + 2 * (channel * 256 + j), 2);
            const double expected = 65535.0 * ColorMath::EncodeSrgbPrecise(static_cast<float>(j / 255.0));
            EXPECT_NEAR(value, expected, 2.0) << channel << " " << j;
        }
    }

    // The read back is what the library holds; the regamma reads answer 0 all the same.
    std::array<BYTE, kDriverRampRecordSize> read{};
    // The false answer does not mean failure here, so the test checks the buffer itself against
    // the last ramp sent.
    EXPECT_FALSE(display->ReadReGamma(read.data(), kDriverRampRecordSize));
    EXPECT_EQ(std::memcmp(read.data() + kDriverRampHeader, sent.data(), 1536), 0);
    // Short records are taken as zeros and never read past.
    EXPECT_TRUE(display->SetDisplayReGammaR1(ramp.data(), 100, FALSE));
    sent = Calls("ADL_Display_RegammaR1_Set").back().sent;
    EXPECT_TRUE(std::all_of(sent.begin(), sent.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_FALSE(display->ReadReGamma(read.data(), 100));
}

TEST_F(AMDDisplayTest, ConversionAfterInitializeHasTheDefaultWhite)
{
    CAMDDisplay* display = OneMonitor();
    ASSERT_TRUE(display->InitColorMath(0));
    ASSERT_NE(display->ColorMath(), nullptr);
    EXPECT_EQ(display->ColorMath()->DeviceName(), display->DeviceName());
    float conversion[8] = {};
    // Eight floats are asked for; the last two are the x and y of the white point.
    ASSERT_TRUE(display->ColorMath()->GetConversionMatrix(conversion, sizeof conversion));
    EXPECT_NEAR(conversion[6], 0.3129, 1e-4);
    EXPECT_NEAR(conversion[7], 0.3293, 1e-4);
}

TEST_F(AMDDisplayTest, ColourSpaceSelectionFollowsTheColourMode)
{
    CAMDDisplay* display = OneMonitor();
    ASSERT_TRUE(display->InitColorMath(1));
    ASSERT_TRUE(display->SelectColorSpace("sRGB"));
    // The reference is still 0 because no gamut has been sent yet, while the name of the colour
    // space changes all the same.
    EXPECT_EQ(display->LastGamut().reference, 0) << "mode 1 leaves the hardware gamut";
    EXPECT_EQ(Current(*display), "sRGB");

    ASSERT_TRUE(display->InitColorMath(2));
    ASSERT_TRUE(display->SelectColorSpace("Native"));
    EXPECT_EQ(display->LastGamut().reference, 1);
    // The white sent is the default white of the colour maths in 1/10000: 0.3129 becomes 3129 and
    // 0.3293 becomes 3293.
    EXPECT_EQ(display->LastGamut().gamut.whitePoint[0], 3129);
    EXPECT_EQ(display->LastGamut().gamut.whitePoint[1], 3293);
    EXPECT_EQ(Previous(*display), "sRGB");
    EXPECT_EQ(Current(*display), "Native");

    display->InitColorMath(3);
    // The refused call has already copied the current name into the previous one, so both read
    // Native and the earlier sRGB is lost.
    EXPECT_FALSE(display->SelectColorSpace("Adobe"));
    EXPECT_EQ(Previous(*display), "Native") << "copied before the mode is refused";
    EXPECT_EQ(Current(*display), "Native");
}

TEST_F(AMDDisplayTest, ResetPutsBackIdentityGamutRegammaHueAndSaturation)
{
    CAMDDisplay* display = OneMonitor();
    ASSERT_TRUE(display->InitColorMath(0));
    // Swapping red and green first puts 3000 in the first primary, so finding 6400 after the reset
    // proves that the identity gamut was written again.
    ASSERT_TRUE(display->SetColorMatrix(std::array<double, 9>{0, 1, 0, 1, 0, 0, 0, 0, 1}.data()));
    ASSERT_TRUE(display->ResetColor());
    EXPECT_EQ(LibraryGamut(display).gamut.gamut[0], 6400);
    const auto sets = Calls("ADL_Display_Color_Set");
    ASSERT_GE(sets.size(), 2u);
    // The order matters to the check: type 8 with 0 is the last but one call and type 4 with 100
    // is the last. Counting from the end ignores earlier colour calls.
    EXPECT_EQ(sets[sets.size() - 2].option, 8);
    EXPECT_EQ(sets[sets.size() - 2].receiveLength, 0);
    EXPECT_EQ(sets.back().option, 4);
    EXPECT_EQ(sets.back().receiveLength, 100);
    EXPECT_FALSE(Calls("ADL_Display_RegammaR1_Set").empty());
}

TEST_F(AMDDisplayTest, IdentityComesFromTheEdidInTheRecord)
{
    CAMDDisplay* display = OneMonitor();
    std::string id;
    ASSERT_TRUE(display->GetMonitorId(&id));
    // An EDID opens its identity with three letters for the maker, and only these are compared.
    EXPECT_EQ(id.substr(0, 3), "NVK");
}

} // namespace
} // namespace AmdTesting

namespace AmdTesting {
namespace {

TEST_F(AMDDisplayTest, GetVcpRunsThroughTheDriversOwnReplies)
{
    CAMDDisplay* display = OneMonitor();
    ASSERT_TRUE(display->IsDdcSupported());
    // The type starts at 9, a value the reply does not give, so the 0 expected below must have
    // been written by the call.
    DWORD type = 9, maximum = 0, current = 0;
    ASSERT_TRUE(display->GetVCPFeature(0x10, &type, &maximum, &current));
    EXPECT_EQ(type, 0u);
    EXPECT_GT(maximum, 0u);
}

} // namespace
} // namespace AmdTesting

namespace AmdTesting {
namespace {

TEST_F(AMDDisplayTest, HardwareI2cGoesOnTheDisplaysOwnLine)
{
    CAMDDisplay* display = OneMonitor();
    const BYTE packet[] = {0x82, 0x01, 0xDF};
    DWORD length = sizeof packet;
    ASSERT_TRUE(display->WriteHwI2c(packet, &length));
    const auto write = Calls("ADL_Display_WriteAndReadI2CLargePayload").back();
    EXPECT_EQ(write.display, display->Record().displayIndex);
    // The display puts 0x51 in front and the checksum behind. The checksum also covers 0x6E, which
    // is not among the bytes sent: 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0xDF is 0x63.
    EXPECT_EQ(write.sent, (std::vector<unsigned char>{0x51, 0x82, 0x01, 0xDF, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0xDF}));
    // The test clock is moved by 60 ms between request and reply, so no real time is spent
    // waiting.
    TestClock().Advance(Platform::Milliseconds(60));
    std::array<BYTE, 11> reply{};
    length = static_cast<DWORD>(reply.size());
    ASSERT_TRUE(display->ReadHwI2c(reply.data(), &length));
    EXPECT_EQ(reply[0], 0x6E);
    // The fifth byte repeats the code 0xDF of the request, which ties the reply to the packet
    // written above.
    EXPECT_EQ(reply[4], 0xDF);
    EXPECT_LE(length, reply.size());
}

TEST_F(AMDDisplayTest, EdidPrimariesGoToTheColourMathsParser)
{
    CAMDDisplay* display = OneMonitor();
    const float target[12] = {0.6f, 0.3f, 1, 0.3f, 0.6f, 1, 0.15f, 0.06f, 1, 0.3127f, 0.329f, 1};
    // The parser belongs to the colour maths, so the call fails until InitColorMath has created
    // it.
    EXPECT_FALSE(display->LoadEdidPrimaries(target)) << "no colour maths yet";
    ASSERT_TRUE(display->InitColorMath(0));
    // Red x of the EDID: high bits 0xA4, low bits 0, so 656 / 1024.
    Record(display->GetDisplayIndex())[DisplayCache::kEdid + 27] = 0xA4;
    // The top two bits of this byte are the low bits of red x. Clearing them leaves 0xA4 * 4 =
    // 656, and the other six bits keep their values.
    Record(display->GetDisplayIndex())[DisplayCache::kEdid + 25] &= 0x3F;
    EXPECT_FALSE(display->LoadEdidPrimaries(target)) << "answers 0 all the same";
    char text[20] = {};
    DWORD size = sizeof text;
    ASSERT_TRUE(display->GetDisplayInfo(126, text, &size));
    ASSERT_EQ(std::string(text, 3), "Rx ") << text;
    ColorMath::PrimaryTriples parsed{};
    display->ColorMath()->GetPrimaries(parsed);
    EXPECT_FLOAT_EQ(parsed[0], std::strtof(text + 3, nullptr));
    // 656 / 1024 is 0.640625, but the parser works from text with three decimals, so 0.641 is what
    // arrives.
    EXPECT_NEAR(parsed[0], 0.641f, 1e-6);
}

TEST_F(AMDDisplayTest, GammaPowerCurvesFollowThePowerOrTheSrgbEncoding)
{
    CAMDDisplay* display = OneMonitor();
    const auto ramp = IdentityRamp();
    struct Case {
        BOOL usePower;
        double power;
    };
    // The power only counts when the flag is TRUE; the last case passes 0.0 and expects the sRGB
    // encoding.
    for (const Case c : {Case{TRUE, 1.0}, Case{TRUE, 2.2}, Case{FALSE, 0.0}}) {
        ASSERT_TRUE(display->SetDisplayGammaPower(ramp.data(), kDriverRampRecordSize, c.usePower, c.power));
        const auto sent = Calls("ADL_Display_RegammaR1_Set").back().sent;
        // Steps of 51 sample x at 0, 0.2, 0.4, 0.6, 0.8 and 1. Only the first channel is read, as
        // the offset never passes 2 * 255.
        for (int j = 0; j < 256; j += 51) {
            std::uint16_t value = 0;
            std::memcpy(&value, sent.data() + 2 * j, 2);
            const float x = static_cast<float>(j / 255.0);
            const double encoded = c.usePower ? ColorMath::EncodeGammaPrecise(x, c.power) : ColorMath::EncodeSrgbPrecise(x);
            EXPECT_NEAR(value, 65535.0 * encoded, 2.0) << c.power << " " << j;
        }
    }
}

} // namespace
} // namespace AmdTesting
