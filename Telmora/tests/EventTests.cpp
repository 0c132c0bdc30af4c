/*
 * Drives the analytics helper against a scripted server and checks the requests that arrive there.
 * A test starts a session on the client or the service route, scripts the replies, calls
 * ForgetCalls to drop the start-up traffic, and then inspects what one helper call sent. On the
 * client route event texts are parsed and wrapped in a session envelope on the analytics endpoint;
 * on the service route they go to the system information endpoint as they are. The scripts and
 * recorded calls live in the shared server object, so the order of these steps matters.
 */
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/DeepNesting.h"
#include "Platform/winrt/LocalDateTime.h"
#include "TelmoraTestSupport.h"

#include <nlohmann/json.hpp>

#include <regex>

namespace Telmora {
namespace {

using namespace Telmora::Testing;

constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

class EventTest : public TelmoraTest {
public:
    // Writes the four registry values that the envelope's operating system text is built from; the
    // defaults give 10.0.19045.1. A failed ASSERT leaves this helper but not the calling test,
    // which carries on.
    void SeedVersion(bool withRevision = true, const std::string& build = "19045")
    {
        auto key = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, kCurrentVersion);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->SetDword("CurrentMajorVersionNumber", 10));
        ASSERT_TRUE(key->SetDword("CurrentMinorVersionNumber", 0));
        ASSERT_TRUE(key->SetString("CurrentBuild", build));
        if (withRevision) {
            ASSERT_TRUE(key->SetDword("UBR", 1));
        }
    }

    void AcceptEverySelvoMessage(const std::string& reply = "::SUCCESS::")
    {
        // The std::nullopt stands where other scripts name an exact request, so this one reply
        // serves whatever text a test sends.
        server->ScriptCommand(kAnalytics, "Selvo", 0, std::nullopt, CommandScript::Reply(reply));
    }

    // The request of the only message sent on `endpoint` since ForgetCalls.
    std::string OnlyRequestOn(const std::string& endpoint)
    {
        // The count is checked with EXPECT because ASSERT cannot be used in a function that
        // returns a value. The fallback to an empty string keeps calls[0] from being read when
        // nothing was sent.
        auto calls = ExecutesOn(endpoint);
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? std::string() : calls[0].request;
    }

    ComPtr<IAnalyticsDataClassN> DataClass(std::u16string fields)
    {
        // The fields argument is a bare list of JSON objects without the enclosing brackets; the
        // client route message adds them.
        auto dataClass = NewObject<IAnalyticsDataClassN>(AnalyticsDataClassN::ClassName);
        dataClass->Name(u"Norvik Ampora");
        dataClass->Id(u"10.42");
        dataClass->Version(u"1.0");
        dataClass->Fields(std::move(fields));
        return dataClass;
    }
};

TEST_F(EventTest, EnvelopeCarriesTheSessionAfterWholeSecondsOnTheTestClock)
{
    SeedVersion();
    TestClock().SetLocalOffset(std::chrono::minutes(0));
    // The session starts at 14:04:59.010 and the clock then moves 9.990 seconds, landing on
    // 14:05:09.000, which is the DT expected below. The elapsed time holds 9 whole seconds,
    // matching "4":9, where rounding would give 10.
    TestClock().SetUtcNow(Platform::LocalDateTime{2024, 3, 2, 14, 4, 59}.ToTimePoint() +
                          std::chrono::milliseconds(10));
    StartOnClientRoute();
    AcceptEverySelvoMessage();
    TestClock().Advance(std::chrono::milliseconds(9990));
    ForgetCalls();

    EXPECT_TRUE(Helper()->CollectEvent(u"{\"events\":[{\"eventid\":\"e1\"},{\"eventid\":\"e2\"}]}"));
    const std::string request = OnlyRequestOn(kAnalytics);
    // A pattern is needed because member "3" is an identifier that the test cannot know
    // beforehand. regex_match must cover the whole request, so extra text before or after the
    // envelope fails too.
    const std::regex expected(
        R"(App::COLLECT_DATACLASS::\{"events":\[\{"appsession":\{"V":"2\.0","DT":"20240302T140509","1":"App",)"
        R"("2":"1\.0","3":"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}","4":9,"5":"",)"
        R"("6":"10\.0\.19045\.1","7":"Production","8":"User"\},"data":\[\{"eventid":"e1"\},\{"eventid":"e2"\}\]\}\]\})");
    EXPECT_TRUE(std::regex_match(request, expected)) << request;
}

TEST_F(EventTest, OperatingSystemIsUnknownWithoutAllFourValues)
{
    struct Case {
        const char* name;
        std::function<void(EventTest&)> seed;
    };
    // Each case breaks one condition: no values at all, UBR missing, or a build of 16 characters.
    // The whole text then becomes Unknown rather than a partial version.
    for (const auto& c : {Case{"NoKey", [](EventTest&) {}},
                          Case{"NoRevision", [](EventTest& t) { t.SeedVersion(false); }},
                          Case{"BuildOf16Characters", [](EventTest& t) { t.SeedVersion(true, "1904512345678901"); }}}) {
        SCOPED_TRACE(c.name);
        FreshService();
        c.seed(*this);
        StartOnClientRoute();
        AcceptEverySelvoMessage();
        ForgetCalls();
        Helper()->CollectEvent(u"{\"events\":[]}");
        const auto request = OnlyRequestOn(kAnalytics);
        EXPECT_NE(request.find(R"("6":"Unknown")"), std::string::npos) << request;
    }
    // A build of 15 characters is still accepted, one fewer than the refused case above, which
    // pins the length limit from both sides.
    ResetSessionForTest();
    SeedVersion(true, "190451234567890");
    StartOnClientRoute();
    ForgetCalls();
    Helper()->CollectEvent(u"{\"events\":[]}");
    EXPECT_NE(OnlyRequestOn(kAnalytics).find(R"("6":"10.0.190451234567890.1")"), std::string::npos);
}

TEST_F(EventTest, EnvelopeStaysJsonWhateverTheSessionsTexts)
{
    ScriptVersion("1.45");
    // The application name stands unescaped in the plain command text around the message, while
    // the JSON after it must escape the same name. The shared start helper is not used because
    // this name changes both the request and the reply.
    server->ScriptCommand(kAnalytics, "Selvo", 0, "A\"p\\p::CONNECT_APP::", CommandScript::Reply("A\"p\\p::ACK::"));
    Helper()->StartAppSession(Session(u"A\"p\\p", u"1\"0", u"u\\1"));
    AcceptEverySelvoMessage();
    ForgetCalls();
    EXPECT_TRUE(Helper()->CollectEvent(u"{\"events\":[1]}"));
    const auto request = OnlyRequestOn(kAnalytics);
    // The marker ::COLLECT_DATACLASS:: is 21 characters long, so adding 21 to its position leaves
    // just the JSON.
    const auto payload = request.substr(request.find("::COLLECT_DATACLASS::") + 21);
    const auto session = nlohmann::json::parse(payload)["events"][0]["appsession"];
    EXPECT_EQ(session["1"], "A\"p\\p");
    EXPECT_EQ(session["2"], "1\"0");
    EXPECT_EQ(session["5"], "u\\1");
}

TEST_F(EventTest, ClientRouteTakesTextsWithoutEventsAndSendsNothing)
{
    StartOnClientRoute();
    AcceptEverySelvoMessage();
    ForgetCalls();
    // Text that is no JSON, or has no events member, counts as success although nothing is sent.
    // An events member of the wrong type is different: the last check expects it to raise an
    // error.
    EXPECT_TRUE(Helper()->CollectEvent(u"not json"));
    EXPECT_TRUE(Helper()->CollectEvent(u"{\"other\":[]}"));
    EXPECT_TRUE(Helper()->SendEvents());
    EXPECT_TRUE(ExecutesOn(kAnalytics).empty());
    EXPECT_EQ(FailureOf([&] { Helper()->CollectEvent(u"{\"events\":{}}"); }).code, E_ILLEGAL_METHOD_CALL);
}

TEST_F(EventTest, EventsNestedTooDeeplyAreNoJson)
{
    StartOnClientRoute();
    AcceptEverySelvoMessage();
    ForgetCalls();
    // The brackets are balanced, so depth alone makes this text unacceptable. It is treated like
    // text that is no JSON: the call returns true and sends nothing.
    const auto events =
        "{\"events\":" + Platform::Testing::NestedJsonArrays(Platform::Testing::kStackBreakingJsonNesting) + "}";
    EXPECT_TRUE(Helper()->CollectEvent(Platform::Utf8ToUtf16(events)));
    EXPECT_TRUE(ExecutesOn(kAnalytics).empty());
}

TEST_F(EventTest, CollectTakesTheShortSuccessTokenOtherOperationsDoNot)
{
    StartOnClientRoute();
    // This reply lacks the closing colons of ::SUCCESS::. CollectEvent accepts the shorter token,
    // while the other two calls need more and return false.
    AcceptEverySelvoMessage("ok ::SUCCESS");
    EXPECT_TRUE(Helper()->CollectEvent(u"{\"events\":[]}"));
    EXPECT_FALSE(Helper()->RegisterDataClass(nullptr, DataClass(u"")));
    EXPECT_FALSE(Helper()->SetConsent(NewObject<IProcessingPermissionsN>(ProcessingPermissionsN::ClassName)));
}

TEST_F(EventTest, ClientRouteRefusesWhileTheAnalyticsConnectionIsNotOpen)
{
    ScriptVersion("1.45");
    // The failed open makes StartAppSession raise its status, 5, as the message. The calls below
    // still get accepting replies scripted, so their false results come from the connection state
    // and not from a bad answer.
    server->ScriptOpen(kAnalytics, {5, ""});
    EXPECT_EQ(FailureOf([&] { Helper()->StartAppSession(Session()); }).message, "5");
    AcceptEverySelvoMessage();
    ForgetCalls();
    EXPECT_FALSE(Helper()->CollectEvent(u"{\"events\":[]}"));
    EXPECT_FALSE(Helper()->RegisterDataClass(nullptr, DataClass(u"")));
    EXPECT_TRUE(ExecutesOn(kAnalytics).empty());
}

TEST_F(EventTest, DataClassGoesWholeOnTheClientRouteAndAsNameAndIdOnTheServiceRoute)
{
    StartOnClientRoute();
    AcceptEverySelvoMessage();
    ForgetCalls();
    EXPECT_TRUE(Helper()->RegisterDataClass(nullptr, DataClass(u"{\"id\":\"1\"},{\"id\":\"2\"}")));
    EXPECT_EQ(OnlyRequestOn(kAnalytics), R"(App::REGISTER_DATACLASS::{"name":"Norvik Ampora","id":"10.42",)"
                                         R"("version":"1.0","fields":[{"id":"1"},{"id":"2"}]})");

    // The first half ran on the client route, so the session is reset before one is started on the
    // service route. There the version and fields are left out of the message.
    ResetSessionForTest();
    StartOnServiceRoute();
    server->ScriptCommand(kSysInfo, "AnalyticsService", 2, std::nullopt, CommandScript::Reply(""));
    server->ScriptCommand(kSysInfo, "AnalyticsService", 8, "{}", CommandScript::Reply(""));
    ForgetCalls();
    EXPECT_TRUE(Helper()->RegisterDataClass(nullptr, DataClass(u"{\"id\":\"1\"}")));
    EXPECT_TRUE(Helper()->SendEvents());
    auto calls = ExecutesOn(kSysInfo);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].request, R"({"data_class":{"name":"Norvik Ampora","id":"10.42"}})");
    EXPECT_EQ(calls[1].command, 8u);
}

TEST_F(EventTest, ServiceRouteSendsTheEventTextUnchanged)
{
    // Text that the client route would drop is passed on here without parsing, so judging it is
    // left to the service. A nonzero status from the service turns the result into false.
    StartOnServiceRoute();
    server->ScriptCommand(kSysInfo, "AnalyticsService", 4, std::nullopt, CommandScript::Reply(""));
    ForgetCalls();
    EXPECT_TRUE(Helper()->CollectEvent(u"not even json"));
    EXPECT_EQ(OnlyRequestOn(kSysInfo), "not even json");
    server->ScriptCommand(kSysInfo, "AnalyticsService", 4, std::nullopt, CommandScript::Status(7));
    EXPECT_FALSE(Helper()->CollectEvent(u"{}"));
}

} // namespace
} // namespace Telmora
