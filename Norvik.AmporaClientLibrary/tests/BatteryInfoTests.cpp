/*
 * Checks how raw battery readings, which arrive as optional texts, become the texts shown to the
 * user. Each test builds a record with Reading, passes it to BatteryInfoDataFill and compares the
 * capacity, health and temperature texts, or expects no record or an exception. Numbers are read
 * and partly written in the process-wide culture, so the fixture sets en-US before each test and
 * puts it back afterwards.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryInfoDataFill.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Culture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using Data = Helpers::PowerControl::BatteryStatusXmlKrel::Data;
using ViewModel::BatteryInfoDataFill;

class BatteryInfoTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { ASSERT_TRUE(Platform::SetCurrentCulture("en-US")); }
    // The culture outlives a test, so the one that switches to de-DE would otherwise change the
    // results of those after it.
    void TearDown() override { EXPECT_TRUE(Platform::SetCurrentCulture("en-US")); }

    // Serial number and cycle count stay unset; tests that need them fill them in afterwards.
    static Data Reading(std::optional<std::string> design, std::optional<std::string> voltage,
                        std::optional<std::string> lastFull, std::optional<std::string> temperature)
    {
        Data data;
        data.DesignCapacity = std::move(design);
        data.DesignVoltage = std::move(voltage);
        data.LastFullChargeCapacity = std::move(lastFull);
        data.Temperature = std::move(temperature);
        return data;
    }
};

TEST_F(BatteryInfoTest, ReadingsBecomeDisplayTexts)
{
    struct Case {
        const char* name;
        Data data;
        const char* energy;
        const char* health;
        const char* temperature;
    };
    // Energy is capacity times voltage over a million, cut toward zero: 4500 * 11550 gives 51.975
    // and shows 51, and the negative capacity shows -51. Health is the last full charge over the
    // design capacity, rounded with halves to even and kept within 0 to 100: 4350 / 4500 is 96.7
    // and shows 97, while 4600 / 4500 would be 102 and shows 100. Fahrenheit is 1.8 times Celsius
    // plus 32, so 31 gives 87.8.
    const Case cases[] = {
        {"energy is cut, not rounded", Reading("4500", "11550", "4350", "25"), "51 WHr", "97%", "77°F (25.0°C)"},
        {"86.5 goes to the even neighbour", Reading("2000", "11550", "1730", "31"), "23 WHr", "86%",
         "87.8°F (31.0°C)"},
        {"87.5 goes to the even neighbour", Reading("2000", "11550", "1750", "0"), "23 WHr", "88%", "32°F (0.0°C)"},
        {"above the design capacity", Reading("4500", "11550", "4600", "-40"), "51 WHr", "100%", "-40°F (-40.0°C)"},
        {"below zero", Reading("4500", "11550", "-10", "100"), "51 WHr", "0%", "212°F (100.0°C)"},
        {"absent numbers count as 0", Reading("4500", std::nullopt, std::nullopt, std::nullopt), "0 WHr", "0%",
         "32°F (0.0°C)"},
        {"negative design capacity", Reading("-4500", "11550", "4350", "25"), "-51 WHr", "0%", "77°F (25.0°C)"},
        {"blanks and a sign", Reading(" +4500 ", "11550", "4350", "25"), "51 WHr", "97%", "77°F (25.0°C)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto details = BatteryInfoDataFill(c.data);
        ASSERT_TRUE(details.has_value());
        EXPECT_EQ(details->DesignCapacity, c.energy);
        EXPECT_EQ(details->FullChargeCapacity, c.health);
        EXPECT_EQ(details->Temperature, c.temperature);
    }
}

TEST_F(BatteryInfoTest, SerialAndCycleCountAreShownAsReceived)
{
    // Both are texts and not numbers here: blanks and leading zeros survive, and an absent one
    // stays absent instead of becoming an empty text or 0.
    auto data = Reading("4500", "11550", "4350", "25");
    data.SerialNumber = " 007 ";
    data.CycleCount = "0042";
    const auto details = BatteryInfoDataFill(data);
    ASSERT_TRUE(details.has_value());
    EXPECT_EQ(details->SerialNumber, " 007 ");
    EXPECT_EQ(details->CycleCount, "0042");

    const auto bare = BatteryInfoDataFill(Reading("4500", "11550", "4350", "25"));
    ASSERT_TRUE(bare.has_value());
    EXPECT_FALSE(bare->SerialNumber.has_value());
    EXPECT_FALSE(bare->CycleCount.has_value());
}

TEST_F(BatteryInfoTest, CommaCultureFormatsFahrenheitOnly)
{
    ASSERT_TRUE(Platform::SetCurrentCulture("de-DE"));
    const auto details = BatteryInfoDataFill(Reading("4500", "11550", "4350", "31"));
    ASSERT_TRUE(details.has_value());
    // Only the Fahrenheit part is a formatted number and takes the comma. The Celsius part is the
    // received text with ".0" added, which is why "30,5" below comes out as "30,5.0" beside 30.5 *
    // 1.8 + 32 = 86.9.
    EXPECT_EQ(details->Temperature, "87,8°F (31.0°C)");
    // Input is read in the same culture: a comma is the decimal separator.
    const auto fraction = BatteryInfoDataFill(Reading("4500", "11550", "4350", "30,5"));
    ASSERT_TRUE(fraction.has_value());
    EXPECT_EQ(fraction->Temperature, "86,9°F (30,5.0°C)");
}

TEST_F(BatteryInfoTest, NoRecordWithoutDataOrWithoutADesignCapacity)
{
    // An absent design capacity counts as 0, and 0 gives no record at all. The other readings may
    // be absent and still leave a record, with zeros in it.
    EXPECT_FALSE(BatteryInfoDataFill(std::nullopt).has_value());
    EXPECT_FALSE(BatteryInfoDataFill(Reading("0", "11550", "4350", "25")).has_value());
    EXPECT_FALSE(BatteryInfoDataFill(Reading(std::nullopt, "11550", "4350", "25")).has_value());
}

TEST_F(BatteryInfoTest, ANumberThatDoesNotReadFails)
{
    // An empty text is not the same as an absent one: the empty voltage throws, while an absent
    // voltage counts as 0. A number with a stray letter inside fails as a whole and is not read up
    // to the letter.
    for (const auto& data : {Reading("45x0", "11550", "4350", "25"), Reading("4500", "", "4350", "25"),
                             Reading("4500", "11550", "4350", "warm")}) {
        EXPECT_THROW((void)BatteryInfoDataFill(data), std::invalid_argument);
    }
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
