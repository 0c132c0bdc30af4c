/*
 * Checks how scheduler requests are written as XML, how replies are read back, and how a JSON week
 * becomes requests. The XML tests call XmlHelper directly with literal text, so they need no
 * fixture. The conversion tests build a week with a chosen Tuesday, construct a JsonDataConversion
 * from it and look at its two optional requests, one for ICS and one for IHS. Which of them exists
 * depends on the two support settings, so these must be stored before the conversion is
 * constructed.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/JsonDataConversion.h"
#include "Norvik.AmporaBackgroundTask/Helpers/XmlHelper.h"
#include "Norvik.AmporaBackgroundTask/tests/BackgroundTestSupport.h"
#include "Platform/winrt/ApplicationDataContainer.h"

namespace Norvik::AmporaBackgroundTask::Testing {
namespace {

using namespace Helpers;

// Each emplace creates one optional level, and the levels and times left unset must produce no
// element at all. The whole text is compared, so the declaration, the two-space indent and the
// final line break are all part of the expected format.
TEST(BackgroundXmlTest, OnlySundayStart1WritesTheDefaultNamespaceAndNothingElse)
{
    PowerControlICS::SetIntelligentSchedulerTimesInput request;
    request.Input.emplace().Data.emplace().Sunday.emplace().Timespan.emplace().Start1 = "22:00";
    const std::string text = XmlHelper::SerializeToXmlString(request, TextEncoding::Utf8, true);
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<SetIntelligentSchedulerTimesInput xmlns=\"schemas-norvik-com.krel\">\n"
                    "  <Input>\n"
                    "    <Data>\n"
                    "      <Sunday>\n"
                    "        <Timespan>\n"
                    "          <Start1>22:00</Start1>\n"
                    "        </Timespan>\n"
                    "      </Sunday>\n"
                    "    </Data>\n"
                    "  </Input>\n"
                    "</SetIntelligentSchedulerTimesInput>\n");
}

TEST(BackgroundXmlTest, EachReaderTakesOnlyItsOwnRoot)
{
    // The xmlns="" on Output takes it and its children back out of the root's default namespace,
    // which is the form the reader finds them in.
    const std::string hibernate = "<GetIntelligentHibernateTimesOutput xmlns=\"schemas-norvik-com.krel\"><Output "
                                  "xmlns=\"\"><Data><Monday><Timespan><Start1>01:00</Start1></Timespan></Monday>"
                                  "</Data></Output></GetIntelligentHibernateTimesOutput>";
    const auto read = XmlHelper::DeserializeFromXmlStringForIHS(hibernate);
    ASSERT_TRUE(read.Output && read.Output->Data && read.Output->Data->Monday);
    EXPECT_EQ(read.Output->Data->Monday->Timespan->Start1, "01:00");

    // One text goes to both readers: the ICS reader accepting it shows that the IHS reader refuses
    // it for its root and not for its empty Data.
    const std::string charge = "<GetIntelligentChargeSchedulerOutput xmlns=\"schemas-norvik-com.krel\"><Output "
                               "xmlns=\"\"><Data/></Output></GetIntelligentChargeSchedulerOutput>";
    EXPECT_THROW(XmlHelper::DeserializeFromXmlStringForIHS(charge), XmlHelperError);
    EXPECT_NO_THROW(XmlHelper::DeserializeFromXmlStringForICS(charge));
    // Unlike the two replies above, this root declares no namespace, and the third reader refuses
    // it.
    EXPECT_THROW(XmlHelper::DeserializeFromXmlString("<GetPeakShiftTimesOutput><Output/></GetPeakShiftTimesOutput>"),
                 XmlHelperError);
    // Empty text must throw from all three readers, but the exception type is left open here,
    // whereas the checks above demand XmlHelperError.
    for (const auto& empty : {std::string()}) {
        EXPECT_ANY_THROW(XmlHelper::DeserializeFromXmlStringForICS(empty));
        EXPECT_ANY_THROW(XmlHelper::DeserializeFromXmlStringForIHS(empty));
        EXPECT_ANY_THROW(XmlHelper::DeserializeFromXmlString(empty));
    }
}

// Without xmlns="" the Output element inherits the root's namespace and no longer matches. The
// reader does not throw: it returns a result whose Output is absent, so callers have to test
// Output before they use it.
TEST(BackgroundXmlTest, AnOutputInTheKrelNamespaceReadsEmpty)
{
    const std::string reply = "<GetIntelligentChargeSchedulerOutput xmlns=\"schemas-norvik-com.krel\"><Output><Data>"
                              "<Monday><Timespan><Start1>01:00</Start1></Timespan></Monday></Data></Output>"
                              "</GetIntelligentChargeSchedulerOutput>";
    const auto read = XmlHelper::DeserializeFromXmlStringForICS(reply);
    EXPECT_FALSE(read.Output.has_value());
}

// Starts each test with both requests supported; a test that needs another combination calls
// Support again before it constructs its conversion.
class ConversionTest : public BackgroundTest {
protected:
    void SetUp() override
    {
        BackgroundTest::SetUp();
        Support("true", "true");
    }

    static void Support(const char* ics, const char* ihs)
    {
        auto settings = Platform::ApplicationData::LocalSettings();
        settings.Insert("ICS_Supported", std::string(ics));
        settings.Insert("IHS_Supported", std::string(ihs));
    }

    // The reply's week with `tuesday` for Tuesday and NA elsewhere.
    static std::string Week(const std::string& tuesday, const char* skip = nullptr)
    {
        // The day's value is pasted in as raw JSON, so a caller supplies its own quotes or
        // brackets, and can supply malformed values on purpose.
        std::string json = "{";
        for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}) {
            // A skipped day loses its key altogether, which is a different case from a day whose
            // value is "NA".
            if (skip != nullptr && std::string(day) == skip) {
                continue;
            }
            // A length of 1 means only the opening brace is there, so the first day written gets
            // no comma, even when Sunday is the one skipped.
            json += std::string(json.size() > 1 ? "," : "") + "\"" + day + "\":" +
                    (std::string(day) == "Tuesday" ? tuesday : std::string("\"NA\""));
        }
        return json + "}";
    }

    using Times = std::array<std::optional<std::string>, 4>;

    // Dereferences every level unchecked, so the request must hold a Tuesday with a Timespan,
    // though its four times may be absent.
    static Times Tuesday(const PowerControlICS::SetIntelligentSchedulerTimesInput& request)
    {
        const auto& t = *request.Input->Data->Tuesday->Timespan;
        return {t.Start1, t.Stop1, t.Start2, t.Stop2};
    }
};

TEST_F(ConversionTest, TuesdayWindowsAreOrderedByTheirStarts)
{
    struct Case {
        const char* name;
        std::string tuesday;
        Times expected;
    };
    // Two windows are compared by start: 13:00 before 01:00 is swapped, while 1:00 before 13:00
    // stays and keeps its single-digit hour. Equal starts also swap, and 9:00 then comes out as
    // 09:00. A lone window is trimmed but not checked as a time, so 25:00 passes through. An empty
    // first entry leaves the second in both places, and three entries yield just the first.
    const std::vector<Case> cases{
        {"swapped", R"(["13:00-14:00","01:00-03:00"])", {"01:00", "03:00", "13:00", "14:00"}},
        {"in order, kept as written", R"(["1:00-3:00","13:00-14:00"])", {"1:00", "3:00", "13:00", "14:00"}},
        {"equal starts are swapped", R"(["9:00-10:00","9:00-11:00"])", {"09:00", "11:00", "09:00", "10:00"}},
        {"one window, trimmed", R"([" 22:00 - 23:30 "])", {"22:00", "23:30", std::nullopt, std::nullopt}},
        {"one window is not read", R"(["25:00-26:00"])", {"25:00", "26:00", std::nullopt, std::nullopt}},
        {"empty first takes the second", R"(["","05:00-06:00"])", {"05:00", "06:00", "05:00", "06:00"}},
        {"three windows give the first", R"(["08:00-09:00","10:00-11:00","12:00-13:00"])",
         {"08:00", "09:00", std::nullopt, std::nullopt}},
        {"NA with a blank", R"("NA ")", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonDataConversion conversion(Week(c.tuesday));
        // Both requests must exist before the lines below dereference them; ASSERT ends the test
        // here if one does not.
        ASSERT_TRUE(conversion.SetPeakValueForICS && conversion.SetPeakValueForIHS);
        EXPECT_EQ(Tuesday(*conversion.SetPeakValueForICS), c.expected);
        // Both requests come from the same reply, so the first and last times are enough to show
        // that the IHS one follows the same ordering.
        const auto& ihs = *conversion.SetPeakValueForIHS->Input->Data->Tuesday->Timespan;
        EXPECT_EQ(ihs.Start1, c.expected[0]);
        EXPECT_EQ(ihs.Stop2, c.expected[3]);
    }
}

TEST_F(ConversionTest, AllNaLeavesEveryTimeOfBothRequestsAbsent)
{
    const JsonDataConversion conversion(Week("\"NA\""));
    int days = 0;
    for (const auto* request : {&conversion.SetPeakValueForICS->Input->Data}) {
        const auto& week = **request;
        // A failed ASSERT inside the lambda leaves only the lambda, not the test. That day is then
        // not counted, so the check for 7 days below fails as well.
        Helpers::Records::ForEachDay(week, [&days](std::string_view name, const auto& day) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(day && day->Timespan);
            EXPECT_FALSE(day->Timespan->HoldsAnyTime());
            ++days;
        });
    }
    EXPECT_EQ(days, 7);
    // The IHS request is checked through its XML: an absent time writes no element, so the name
    // Start1 must not occur in the text.
    const auto text = XmlHelper::SerializeToXmlString(*conversion.SetPeakValueForIHS, TextEncoding::Utf8, true);
    EXPECT_EQ(text.find("Start1"), std::string::npos);
}

TEST_F(ConversionTest, RepliesThatFail)
{
    // The first two rows hold two windows, whose times are parsed: 24:00 and 12:75 are out of
    // range and throw, whereas a lone 25:00 is accepted in the ordering test. The other rows break
    // the shape of a day or of the whole reply.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"two-window 24:00", Week(R"(["01:00-02:00","24:00-24:30"])")},
        {"minutes above 59", Week(R"(["01:00-02:00","12:75-13:00"])")},
        {"N/A as a day", Week(R"("N/A")")},
        {"a bare window text", Week(R"("01:00-02:00")")},
        {"a window without dash", Week(R"(["0100"])")},
        {"an empty list", Week("[]")},
        {"null", Week("null")},
        {"a missing day", Week(R"("NA")", "Friday")},
        {"not an object", "[1,2]"},
        {"not JSON", "n/a"},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        // The braces matter: with parentheses this statement would declare a variable named reply
        // instead of constructing a temporary from the text.
        EXPECT_ANY_THROW(JsonDataConversion{reply});
    }
}

TEST_F(ConversionTest, OnlyTheSupportedRequestIsMadeAndNeitherReadsNothing)
{
    Support("true", "false");
    const JsonDataConversion icsOnly(Week(R"(["01:00-02:00"])"));
    EXPECT_TRUE(icsOnly.SetPeakValueForICS.has_value());
    EXPECT_FALSE(icsOnly.SetPeakValueForIHS.has_value());
    // With neither request supported, the text must not even be parsed: "not a week" is not JSON
    // and would throw if it were. The capitals check that "FALSE" also counts as unsupported.
    Support("false", "FALSE");
    EXPECT_NO_THROW(JsonDataConversion{"not a week"});
}

} // namespace
} // namespace Norvik::AmporaBackgroundTask::Testing
