/*
 * Checks how the health manager's wording is recognised, how the charge control word and value are
 * read and written, and how the model name decides whether intelligent charging is offered. The
 * scripted tests set a reply or a failing status for a command number, call the accessor or
 * AppServiceAccess, and look at the result and at what was sent. The model name tests put a small
 * helper in the place of the real source, and the last test runs against the simulated firmware.
 * AppServiceAccess is a single shared instance, so a test has to set the state it depends on.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"
#include "Norvik.AmporaClientLibrary/tests/LibraryTestSupport.h"
#include "Platform/core/ConsoleOutput.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using KRELAccess::IAppServiceAccessHelper;
using KRELAccess::PowerAccesser;

class BatteryHealthTest : public ScriptedLibraryTest {
protected:
    AppServiceAccess& access = AppServiceAccess::Instance();
};

// The first case holds a wording of generation 1 followed by one of generation 3 and ends at 3, so
// a later match replaces an earlier one. Letter case counts: the lower-case wording matches
// nothing and leaves 0.
TEST_F(BatteryHealthTest, TheWordingGenerationIsTheLastExactMatch)
{
    struct Case {
        const char* name;
        nlohmann::json values;
        std::int32_t biosType;
    };
    const std::vector<Case> cases{
        {"first then third", {"Maximize my battery health", "Maximize Battery Health Management"}, 3},
        {"second", {"Let Norvik Manage My Battery Health", "Maximize Battery Health"}, 2},
        {"nested lists", nlohmann::json::array({{"Minimize My Battery Health Management"}}), 3},
        {"other letter case", {"maximize my battery health"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(32, std::nullopt, ResultReply(c.values));
        PowerAccesser accessor;
        accessor.BiosBHMPossibleValues();
        EXPECT_EQ(accessor.biosType, c.biosType);
    }
    // A failed read leaves biosType alone. The 2 set beforehand tells this apart from a reset to
    // 0.
    AnswerStatus(32, 5);
    PowerAccesser failing;
    failing.biosType = 2;
    failing.BiosBHMPossibleValues();
    EXPECT_EQ(failing.biosType, 2);
}

TEST_F(BatteryHealthTest, TheOverrideWordTravelsLittleEndian)
{
    AnswerBiosWmi(0, Bytes{0x04, 0x03, 0x02, 0x01});
    // The argument is wider than 32 bits: of 0x100000102 only the low word 0x00000102 is sent,
    // lowest byte first, as 02 01 00 00. Reading works the same way, so the reply 04 03 02 01
    // gives 0x01020304.
    EXPECT_TRUE(access.SetBatteryChargeControlOverride(0x1'0000'0102ull));
    const auto sent = Sent(2);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), BiosWmiRequest(2, 43, 4, Bytes{0x02, 0x01, 0x00, 0x00}, 0));

    std::uint64_t word = 0;
    EXPECT_TRUE(access.GetBatteryChargeControlOverride(word));
    EXPECT_EQ(word, 0x01020304u);
    // Two kinds of failure follow. A code other than 0 inside the reply makes both calls return
    // false, while a failing status of the command itself comes out of the setter as an exception.
    AnswerBiosWmi(1);
    EXPECT_FALSE(access.GetBatteryChargeControlOverride(word));
    EXPECT_FALSE(access.SetBatteryChargeControlOverride(1));
    AnswerStatus(2, 0x20000005);
    EXPECT_ANY_THROW(access.SetBatteryChargeControlOverride(1));
}

TEST_F(BatteryHealthTest, TheCurrentValueReadNeverFails)
{
    Answer(16, std::nullopt, ResultReply("Maximize my battery health"));
    std::string value = "old";
    EXPECT_TRUE(access.GetBatteryChargeControl(value));
    EXPECT_EQ(value, "Maximize my battery health");
    AnswerStatus(16, 5);
    // A failed read returns false and also empties the value, so the text of the earlier
    // successful read does not linger.
    EXPECT_FALSE(access.GetBatteryChargeControl(value));
    EXPECT_EQ(value, "");
}

// Stands in for the source of the model name with three outcomes: a name, a plain false when there
// is none, and an exception. The exception is looked at first, so NamedModel("Q4J", true) throws
// although its name holds the tag.
class NamedModel final : public IAppServiceAccessHelper {
public:
    NamedModel(std::optional<std::string> name, bool throws = false) : name_(std::move(name)), throws_(throws) {}
    bool GetModelName(std::string& modelName) override
    {
        if (throws_) {
            throw std::runtime_error("no model name");
        }
        if (!name_) {
            return false;
        }
        modelName = *name_;
        return true;
    }

private:
    std::optional<std::string> name_;
    bool throws_;
};

TEST_F(BatteryHealthTest, OnlyModelNamesHoldingTheTagOfferIntelligentCharging)
{
    struct Case {
        const char* name;
        NamedModel helper;
        bool supported;
    };
    std::vector<Case> cases{
        {"tag inside", NamedModel("Kelmivo Q4J 14"), true},
        {"tag at the end", NamedModel("K14-Q4J"), true},
        {"other letter case", NamedModel("Kelmivo q4j"), false},
        {"empty", NamedModel(""), false},
        {"unreadable", NamedModel(std::nullopt), false},
        {"failing", NamedModel("Q4J", true), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared flag starts as the opposite of the expected answer, so a call that returned
        // the right value without storing it would be caught, also in the cases without a readable
        // name.
        access.IsPlatformSupportedForICS = !c.supported;
        EXPECT_EQ(access.GetModelNameOfDevice(c.helper), c.supported);
        EXPECT_EQ(access.IsPlatformSupportedForICS.load(), c.supported);
    }
}

TEST_F(BatteryHealthTest, AFailingModelNameReadIsToldOnTheConsole)
{
    // Capturing has to begin before the call. The expected line ends with the text of the
    // exception, here "no model name".
    Platform::Testing::CaptureConsoleLines();
    NamedModel failing("Q4J", true);
    EXPECT_FALSE(access.GetModelNameOfDevice(failing));
    EXPECT_EQ(Platform::Testing::CapturedConsoleLines(),
              std::vector<std::string>{"Exception occured while fetching the model name of the device : no model name"});
}

class ModelNameTest : public FirmwareLibraryTest {};

TEST_F(ModelNameTest, TheAccessorAsksTheFirmwareOnceAndOnlyInProcess)
{
    // Asked before the road is open, this accessor gets false. The second one does reach the
    // firmware and still gets false, because "Norvik Kelmivo 14" lacks the tag; the name read
    // below shows that the question was really answered.
    PowerAccesser offRoad;
    EXPECT_FALSE(offRoad.ModelNameValue());
    OpenInProcessRoad();
    PowerAccesser accessor;
    EXPECT_FALSE(accessor.ModelNameValue());
    EXPECT_EQ(AppServiceAccess::Instance().ModelNameOfDevice(), "Norvik Kelmivo 14");
    // The count is taken after the first answer. An unchanged count after asking again shows that
    // even a false answer is remembered and not fetched anew.
    const auto asked = ServiceLineCount();
    EXPECT_FALSE(accessor.ModelNameValue());
    EXPECT_EQ(ServiceLineCount(), asked);
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
