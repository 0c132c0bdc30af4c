/*
 * Runs session starts against a scripted service and checks which endpoint was called, whose
 * identity came back and how failures surface. A test first scripts the version reply, because the
 * reported version decides which route the start takes, then scripts the route replies, starts the
 * session and reads the recorded calls. In these tests 1.45 uses the client route, 1.47 and 1.48
 * use both, and 1.49 and later use the service route alone. The scripted server and the mark that
 * hides earlier calls live in the fixture, so the order of scripting, starting and forgetting
 * matters.
 */
#include "Platform/winrt/Activation.h"
#include "Platform/winrt/Json.h"
#include "TelmoraTestSupport.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

namespace Telmora {
namespace {

using namespace Telmora::Testing;
using Platform::Sorvith::IRpcClientStatics;

class SessionStartTest : public TelmoraTest {};

TEST_F(SessionStartTest, Version148AnnouncesOnBothRoutes)
{
    ScriptVersion("1.48.0.0");
    // The service answers with an identity unlike the session's App and 1.0, so the result shows
    // which route supplied it.
    ScriptServiceStart("Echo", "9", "u");
    ScriptConnect();
    auto result = Helper()->StartAppSession(Session());

    auto service = ExecutesOn(kSysInfo);
    // Two executes are due on this endpoint: the version probe, command 22, and then the start,
    // command 0.
    ASSERT_EQ(service.size(), 2u);
    EXPECT_EQ(service[0].module, "SystemPropertiesService");
    EXPECT_EQ(service[0].command, 22u);
    EXPECT_EQ(service[1].module, "AnalyticsService");
    EXPECT_EQ(service[1].command, 0u);
    // The session has an empty user, so the request carries no user_id member; the next test
    // passes a user and sees it sent.
    EXPECT_EQ(service[1].request, R"({"app_session":{"app_name":"App","app_version":"1.0"}})");
    auto client = ExecutesOn(kAnalytics);
    ASSERT_EQ(client.size(), 1u);
    EXPECT_EQ(client[0].module, "Selvo");
    EXPECT_EQ(client[0].request, "App::CONNECT_APP::");
    // The client route ran, so the stored identity is the result's.
    EXPECT_EQ(result->AppName(), u"App");
    EXPECT_EQ(result->AppVersion(), u"1.0");
}

TEST_F(SessionStartTest, ServiceRouteAloneGivesTheServicesIdentityAndNoAnalyticsClient)
{
    // A version of two parts is enough: 1.49 is one minor step past 1.48 and already drops the
    // client route.
    ScriptVersion("1.49");
    ScriptServiceStart("Echo", "9", "u");
    auto result = Helper()->StartAppSession(Session(u"App", u"1.0", u"user"));
    EXPECT_EQ(result->AppName(), u"Echo");
    EXPECT_EQ(result->UserID(), u"u");
    // The probe comes first on this endpoint, so the last execute is the start request.
    EXPECT_EQ(ExecutesOn(kSysInfo).back().request,
              R"({"app_session":{"app_name":"App","app_version":"1.0","user_id":"user"}})");
    // Goes through the whole record, opens and closes included, so even a connection that was
    // opened and never used would fail the test.
    for (const auto& call : server->Calls())
        EXPECT_NE(call.endpoint, kAnalytics);
}

TEST_F(SessionStartTest, FailuresCrossAsTheirCodeInDecimal)
{
    // One row of the failure table: script prepares a fresh server, and code and message are what
    // the thrown error must carry.
    struct Case {
        const char* name;
        std::function<void(SessionStartTest&)> script;
        HRESULT code;
        std::string message;
    };
    const std::vector<Case> cases{
        {"ServiceResult5",
         [](SessionStartTest& t) {
             t.ScriptVersion("1.49");
             // A status of 5 from the service turns into E_FAIL with the text "5"; the number
             // travels in the message, not in the code.
             t.server->ScriptCommand(kSysInfo, "AnalyticsService", 0, std::nullopt, CommandScript::Status(5));
         },
         E_FAIL, "5"},
        {"FailedProbeAndAckWithTrailingBlank",
         [](SessionStartTest& t) {
             // The probe's 1722 does not surface. The start goes on to the client route, where one
             // blank too many after the acknowledgement gives -1.
             t.server->ScriptCommand(kSysInfo, "SystemPropertiesService", 22, "{}", CommandScript::Status(1722));
             t.ScriptConnect("App::ACK:: ");
         },
         E_FAIL, "-1"},
        {"AckInOtherCase", [](SessionStartTest& t) { t.ScriptVersion("1.2"); t.ScriptConnect("App::ack::"); },
         E_FAIL, "-1"},
        {"AnalyticsOpenRefused",
         [](SessionStartTest& t) {
             t.ScriptVersion("1.2");
             // A refused open reports its own code 5, which tells it apart from the -1 of a
             // connection that opened but was answered wrongly.
             t.server->ScriptOpen(kAnalytics, {5, ""});
         },
         E_FAIL, "5"},
        {"UnreadableVersion", [](SessionStartTest& t) { t.ScriptVersion("a.1"); }, E_INVALIDARG,
         "invalid stoi argument"},
        {"ServiceReplyNotJson",
         [](SessionStartTest& t) {
             // A higher major version with minor 0 still takes the service route, so the
             // comparison is not on the minor part alone.
             t.ScriptVersion("2.0");
             t.server->ScriptCommand(kSysInfo, "AnalyticsService", 0, std::nullopt, CommandScript::Reply("nope"));
         },
         E_FAIL, "0"},
        {"ServiceReplyWithoutUserId",
         [](SessionStartTest& t) {
             // Valid JSON that lacks a member keeps the JSON error code, while a reply that is not
             // JSON at all ends as E_FAIL with "0".
             t.ScriptVersion("2.0");
             t.server->ScriptCommand(kSysInfo, "AnalyticsService", 0, std::nullopt,
                                     CommandScript::Reply(R"({"app_session":{"app_name":"A","app_version":"1"}})"));
         },
         Platform::WinRT::WEB_E_JSON_VALUE_NOT_FOUND, "JSON value not found: \"user_id\"."},
        {"ProbeReplyWithoutVersion",
         [](SessionStartTest& t) {
             // A probe that answers without a version stops the start, unlike a probe that fails,
             // after which the client route is tried.
             t.server->ScriptCommand(kSysInfo, "SystemPropertiesService", 22, "{}",
                                     CommandScript::Reply(R"({"result":{}})"));
         },
         Platform::WinRT::WEB_E_JSON_VALUE_NOT_FOUND, "JSON value not found: \"getVersion\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the replies and the session of one row would carry over into the next.
        FreshService();
        c.script(*this);
        // A start that wrongly succeeds gives S_OK and an empty message, so both checks below fail
        // for that row.
        const auto failure = FailureOf([&] { Helper()->StartAppSession(Session()); });
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.message, c.message);
    }
}

TEST_F(SessionStartTest, ServiceRouteSuccessCarriesAStartWhoseClientRouteFailed)
{
    ScriptVersion("1.47");
    ScriptServiceStart();
    // This is not the expected acknowledgement, so the client route fails, yet the start as a
    // whole succeeds through the service route.
    ScriptConnect("wrong");
    server->ScriptCommand(kAnalytics, "Selvo", 0, std::nullopt, CommandScript::Reply("::SUCCESS::"));
    auto result = Helper()->StartAppSession(Session());
    EXPECT_EQ(result->AppName(), u"App");
    // The analytics connection opened, so events still go out over it.
    ForgetCalls();
    // Exactly one execute after the mark shows that the event went over the analytics connection.
    EXPECT_TRUE(Helper()->CollectEvent(u"{\"events\":[]}"));
    EXPECT_EQ(ExecutesOn(kAnalytics).size(), 1u);
}

TEST_F(SessionStartTest, AStartAgainReopensBothConnectionsWithANewSessionId)
{
    StartOnClientRoute();
    server->ScriptCommand(kAnalytics, "Selvo", 0, std::nullopt, CommandScript::Reply("::SUCCESS"));
    // Sends one event and returns the session part of what went out. Forgetting earlier calls
    // first makes index 0 the event's own request; at() throws if nothing was sent.
    auto nextEnvelope = [&] {
        ForgetCalls();
        Helper()->CollectEvent(u"{\"events\":[]}");
        const auto request = ExecutesOn(kAnalytics).at(0).request;
        // The marker is 21 characters long: 17 for the word between the colons and 4 for the
        // colons. The JSON starts right after it.
        const auto payload = request.substr(request.find("::COLLECT_DATACLASS::") + 21);
        return nlohmann::json::parse(payload)["events"][0]["appsession"];
    };
    TestClock().Advance(std::chrono::seconds(5));
    const auto first = nextEnvelope();
    // Member "4" follows the clock: 5 after an advance of five seconds, and 0 again right after
    // the second start below.
    EXPECT_EQ(first["4"], 5);
    Helper()->StartAppSession(Session());
    const auto second = nextEnvelope();
    EXPECT_NE(first["3"], second["3"]);
    EXPECT_EQ(second["4"], 0);

    // These counts read the full record, which ForgetCalls does not shorten, so the opens of both
    // starts are seen. The first connection is closed by the second start and the second is still
    // open, hence 2 and 1.
    int opens = 0, closes = 0;
    for (const auto& call : server->Calls()) {
        opens += call.kind == RecordedCall::Kind::Open && call.endpoint == kAnalytics;
        closes += call.kind == RecordedCall::Kind::Close && call.endpoint == kAnalytics;
    }
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(closes, 1);
}

// Statics that cannot hand out endpoint clients.
class ClientlessStatics final
    : public Platform::WinRT::RuntimeClass<ClientlessStatics, IActivationFactory, IRpcClientStatics> {
public:
    std::u16string GetRuntimeClassName() override { return u"Sorvith.RpcClient"; }
    ComPtr<Platform::WinRT::IInspectable> ActivateInstance() override
    {
        // This is the source of the E_NOTIMPL that the test below expects from the start.
        Platform::WinRT::ThrowHResult(E_NOTIMPL, "none");
    }
    std::int32_t ExecuteCommandWithEndpoint(const std::u16string&, const std::u16string&, std::uint32_t,
                                            const std::u16string&, std::u16string&) override
    {
        // Gives 1 for whatever command is asked and leaves the reply argument untouched.
        return 1;
    }
};

TEST_F(SessionStartTest, AfterAStartThatGotNoClientServiceOperationsRefuse)
{
    // The replacement must be in place before the start, which is where a client is first asked
    // for.
    Platform::WinRT::ReplacePlatformClassForTest(std::u16string(Platform::Sorvith::RpcClientClassName), [] {
        return ComPtr<IActivationFactory>(Platform::WinRT::MakeObject<ClientlessStatics>());
    });
    EXPECT_EQ(FailureOf([&] { Helper()->StartAppSession(Session()); }).code, E_NOTIMPL);
    auto helper = Helper();
    // After the failed start the operations answer false instead of throwing, and the getters fall
    // back to "Unknown" and empty text.
    EXPECT_FALSE(helper->CollectEvent(u"{\"events\":[]}"));
    EXPECT_FALSE(helper->SendEvents());
    EXPECT_FALSE(helper->SetConsent(NewObject<IProcessingPermissionsN>(ProcessingPermissionsN::ClassName)));
    EXPECT_EQ(helper->GetConsent()->ProcessingPermissions()->Marketing(), u"Unknown");
    EXPECT_EQ(helper->GetDocumentURLs()->PrivacyDocumentURL(), u"");
}

TEST_F(SessionStartTest, CallsFromManyThreadsNeverOverlap)
{
    StartOnServiceRoute();
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    server->ScriptCommand(kSysInfo, "AnalyticsService", 4, std::nullopt,
                          CommandScript::Reply("").WhileRunning([&] {
                              // The callback runs inside the scripted call. fetch_add returns the
                              // count before the addition, so anything but 0 means another thread
                              // is already inside.
                              if (running.fetch_add(1) != 0)
                                  overlapped = true;
                              // Giving up the time slice while still counted as running makes an
                              // overlap more likely to show.
                              std::this_thread::yield();
                              running.fetch_sub(1);
                          }));
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            // Four threads with 20 calls each make 80 calls, and each call fetches the helper
            // anew.
            for (int n = 0; n < 20; ++n)
                Helper()->CollectEvent(u"{}");
        });
    for (auto& thread : threads)
        thread.join();
    // Read only after the joins, when no callback can still change it.
    EXPECT_FALSE(overlapped);
}

} // namespace
} // namespace Telmora
