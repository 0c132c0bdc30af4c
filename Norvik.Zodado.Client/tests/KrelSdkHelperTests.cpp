/*
 * Checks the helper's static conversions between raw bytes and values: little-endian words, BCD
 * bytes, single bits, privacy panel names and warranty dates held as ASCII digits. The date
 * conversions depend on two pieces of process-wide state, the year-digit mode and the current
 * culture, so each date test sets both before it converts. Output arguments start with marker
 * values, which shows whether a failed conversion left them alone, wrote part of them or threw.
 */
#include "Norvik.Zodado.Client/krel/CommandVocabulary.h"
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"

#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Culture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The length comes from the terminator, which is not copied, so "271231" gives exactly six bytes.
Bytes Ascii(const char* digits)
{
    return Bytes(digits, digits + std::char_traits<char>::length(digits));
}

// The year-digit mode and the culture are the process's; the fixture resets them.
class KrelSdkHelperTests : public Platform::Testing::PlatformTest {};

TEST_F(KrelSdkHelperTests, WordPacking)
{
    std::uint64_t word = 77;
    // Low byte first: 0x01 + 0x02 * 256 = 513. The second case has a fifth byte, 0x12, which must
    // not enter the word.
    EXPECT_TRUE(KrelSdkHelper::ConvertByteToWord(Bytes{0x01, 0x02, 0x00, 0x00}, word));
    EXPECT_EQ(word, 513u);
    EXPECT_TRUE(KrelSdkHelper::ConvertByteToWord(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x12}, word));
    EXPECT_EQ(word, 0xFFFFFFFFu);

    word = 77;
    // Fewer than four bytes answer false, and the caller's word keeps its 77.
    EXPECT_FALSE(KrelSdkHelper::ConvertByteToWord(Bytes{0x01, 0x02, 0x03}, word));
    EXPECT_FALSE(KrelSdkHelper::ConvertByteToWord(Bytes{}, word));
    EXPECT_EQ(word, 77u);

    Bytes bytes(6, 0xAA);
    // Only the low 32 bits are stored, so 2^32 + 5 is written as 5. The two bytes past the fourth
    // keep their 0xAA.
    EXPECT_TRUE(KrelSdkHelper::ConvertWordToBytes((std::uint64_t{1} << 32) + 5, bytes));
    EXPECT_EQ(bytes, (Bytes{5, 0, 0, 0, 0xAA, 0xAA}));
    Bytes three(3, 0xAA);
    // A buffer under four bytes is refused before anything is written, so no partial word is left
    // behind.
    EXPECT_FALSE(KrelSdkHelper::ConvertWordToBytes(5, three));
    EXPECT_EQ(three, Bytes(3, 0xAA));
}

TEST_F(KrelSdkHelperTests, BcdBitsAndPrivacyStates)
{
    // Each nibble is a decimal digit: 0x17 is 1 * 10 + 7. With 0xFF the same sum gives 15 * 10 +
    // 15 = 165.
    EXPECT_EQ(KrelSdkHelper::ConvertFromBCD(0x17), 17);
    EXPECT_EQ(KrelSdkHelper::ConvertFromBCD(0x59), 59);
    EXPECT_EQ(KrelSdkHelper::ConvertFromBCD(0xFF), 165); // nibbles are not checked

    struct Bit {
        std::int32_t value, position, bit;
    };
    // 6 is binary 110, so bit 0 is clear and bit 1 is set. Negative values answer 0 even where
    // two's complement has the bit set, as with -1 at bit 0. Positions below 0 or above 31 answer
    // 0 too.
    for (const Bit& c : {Bit{6, 0, 0}, Bit{6, 1, 1}, Bit{6, 5, 0}, Bit{0, 0, 0}, Bit{-1, 0, 0}, Bit{-6, 1, 0},
                         Bit{0x40000000, 30, 1}, Bit{0x7FFFFFFF, 31, 0}, Bit{0x7FFFFFFF, 40, 0}, Bit{5, -1, 0}}) {
        EXPECT_EQ(KrelSdkHelper::GetBinaryBitValue(c.value, c.position), c.bit) << c.value << " bit " << c.position;
    }

    struct State {
        std::int32_t value;
        const char* name;
    };
    // The named states are 0 and 250 to 255; 249 and 256 probe both edges of that range.
    for (const State& c : {State{0, "None"}, State{250, "Unsupported"}, State{251, "FSVDisabled"},
                           State{252, "FSVEnabled"}, State{253, "Max"}, State{254, "On"}, State{255, "Off"},
                           State{249, "Invalid"}, State{256, "Invalid"}, State{-1, "Invalid"}}) {
        EXPECT_EQ(KrelSdkHelper::ConvertPrivacyPanelStateToString(c.value), c.name) << c.value;
    }
}

TEST_F(KrelSdkHelperTests, CommandVocabulary)
{
    // These numbers are pinned because they travel in requests: the model name index 5, for
    // instance, appears in the SMBIOS request that PowerControlTests expects.
    EXPECT_EQ(static_cast<std::int32_t>(Command::UsbTypeC), 0x2000B);
    EXPECT_EQ(CommandTypes::BiosFeatures, CommandTypes::FeatureSupport);
    EXPECT_EQ(static_cast<std::int32_t>(CommandTypes::PowerControlIntelligentHibernateTimes), 91);
    EXPECT_EQ(static_cast<std::int32_t>(SmbiosIndex::ModelName), 5);
    EXPECT_EQ(KrelSdkHelper::szWeekDays[0], "Sunday");
    EXPECT_EQ(KrelSdkHelper::szWeekDays[6], "Saturday");
}

TEST_F(KrelSdkHelperTests, WarrantyDateToBytesByYearMode)
{
    struct Case {
        InitializationType mode;
        const char* culture;
        const char* text;
        std::size_t size;
        bool result;
        Bytes written;
    };
    // The bytes are year, month, day whatever the culture; the culture only decides how the text
    // is parsed. Under de-DE "12/31/2027" is no date, and without a year mode even a valid date is
    // refused. The last row would need "050304": four bytes take "0503" and the call then answers
    // false, so a failed call can leave a partly written buffer.
    const Case cases[] = {
        {InitializationType::TwoDigitsYear, "en-US", "12/31/2027", 6, true, Ascii("271231")},
        {InitializationType::FourDigitsYear, "en-US", "12/31/2027", 8, true, Ascii("20271231")},
        {InitializationType::FourDigitsYear, "de-DE", "31.12.2027", 8, true, Ascii("20271231")},
        {InitializationType::FourDigitsYear, "de-DE", "12/31/2027", 8, false, Ascii("????????")},
        {InitializationType::NotInitialized, "en-US", "12/31/2027", 8, false, Ascii("????????")},
        {InitializationType::TwoDigitsYear, "en-US", "not a date", 6, false, Ascii("??????")},
        {InitializationType::TwoDigitsYear, "en-US", "3/4/2005", 4, false, Ascii("0503")}, // buffer too short
    };
    for (const auto& c : cases) {
        KrelSdkHelper::eBiosFeatureWareantyYearDigits = c.mode;
        ASSERT_TRUE(Platform::SetCurrentCulture(c.culture));
        // The '?' filler is no digit, so a byte the conversion did not write stays visible.
        Bytes buffer(c.size, '?');
        EXPECT_EQ(KrelSdkHelper::ConvertWarrantyDateStringToDataArray(c.text, buffer), c.result) << c.text;
        EXPECT_EQ(buffer, c.written) << c.text;
    }
}

TEST_F(KrelSdkHelperTests, WarrantyBytesToShortDate)
{
    struct Case {
        InitializationType mode;
        const char* culture;
        Bytes data;
        const char* text;
    };
    // A two-digit year lands in the 2000s: 27 becomes 2027. Padding follows the culture,
    // 05.03.2024 for de-DE but 5.3.2024 for fi-FI. Reading accepts the uninitialized mode, while
    // writing refuses it.
    const Case cases[] = {
        {InitializationType::TwoDigitsYear, "en-US", Ascii("271231"), "12/31/2027"},
        {InitializationType::FourDigitsYear, "en-US", Ascii("20241231"), "12/31/2024"},
        {InitializationType::FourDigitsYear, "de-DE", Ascii("20240305"), "05.03.2024"},
        {InitializationType::FourDigitsYear, "fi-FI", Ascii("20240305"), "5.3.2024"},
        {InitializationType::NotInitialized, "en-US", Ascii("271231"), "12/31/2027"}, // two digits unless told
    };
    for (const auto& c : cases) {
        KrelSdkHelper::eBiosFeatureWareantyYearDigits = c.mode;
        ASSERT_TRUE(Platform::SetCurrentCulture(c.culture));
        std::string text = "unchanged";
        EXPECT_TRUE(KrelSdkHelper::ConvertWarrantyArrayToString(c.data, text)) << c.text;
        EXPECT_EQ(text, c.text);
    }

    KrelSdkHelper::eBiosFeatureWareantyYearDigits = InitializationType::FourDigitsYear;
    std::string text = "unchanged";
    // Month 00 answers false instead of throwing, even when the day is a usable 15.
    EXPECT_FALSE(KrelSdkHelper::ConvertWarrantyArrayToString(Ascii("00000000"), text));
    EXPECT_FALSE(KrelSdkHelper::ConvertWarrantyArrayToString(Ascii("20240015"), text));
    EXPECT_EQ(text, "unchanged");
    // These throw instead of answering false, so callers must handle both outcomes: raw zero bytes
    // (not the digit '0', 0x30), month 13, April 31, seven digits and no data.
    for (const Bytes& bad : {Bytes(8, 0), Ascii("20241301"), Ascii("20240431"), Ascii("2024123"), Bytes{}}) {
        EXPECT_THROW(KrelSdkHelper::ConvertWarrantyArrayToString(bad, text), std::out_of_range);
    }
    EXPECT_EQ(text, "unchanged");
}

TEST_F(KrelSdkHelperTests, WarrantyRoundTripInEachCulture)
{
    KrelSdkHelper::eBiosFeatureWareantyYearDigits = InitializationType::TwoDigitsYear;
    // The text must be parsed under the culture that formatted it, so the culture stays fixed for
    // both halves of the trip.
    for (const char* culture : {"en-US", "de-DE", "fi-FI"}) {
        ASSERT_TRUE(Platform::SetCurrentCulture(culture));
        Bytes buffer(6, 0);
        std::string text;
        ASSERT_TRUE(KrelSdkHelper::ConvertWarrantyArrayToString(Ascii("271231"), text)) << culture;
        ASSERT_TRUE(KrelSdkHelper::ConvertWarrantyDateStringToDataArray(text, buffer)) << culture << " " << text;
        EXPECT_EQ(buffer, Ascii("271231")) << culture;
    }
}

TEST_F(KrelSdkHelperTests, WarrantyYearValidityFollowsTheMode)
{
    // Without a mode no year is accepted, not even 27, which falls inside the two-digit range of 0
    // to 99.
    KrelSdkHelper::eBiosFeatureWareantyYearDigits = InitializationType::NotInitialized;
    EXPECT_FALSE(KrelSdkHelper::IsValidWarrantyYear(27));
    KrelSdkHelper::eBiosFeatureWareantyYearDigits = InitializationType::TwoDigitsYear;
    EXPECT_TRUE(KrelSdkHelper::IsValidWarrantyYear(0));
    EXPECT_TRUE(KrelSdkHelper::IsValidWarrantyYear(99));
    EXPECT_FALSE(KrelSdkHelper::IsValidWarrantyYear(100));
    EXPECT_FALSE(KrelSdkHelper::IsValidWarrantyYear(-1));
    KrelSdkHelper::eBiosFeatureWareantyYearDigits = InitializationType::FourDigitsYear;
    EXPECT_TRUE(KrelSdkHelper::IsValidWarrantyYear(2027));
    EXPECT_FALSE(KrelSdkHelper::IsValidWarrantyYear(-1));
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
