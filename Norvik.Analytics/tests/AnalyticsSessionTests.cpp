/*
 * Checks AnalyticsSession end to end against a scripted in-process RPC server and a test clock.
 * The fixture installs a new server before each test and answers requests with success unless a
 * test scripts something else. Most tests build a session with Make, act on it, and look at the
 * result codes or at the recorded requests, from which Sent picks the event messages and parses
 * them.
 */
#include "Norvik.Analytics/DataClasses/PeakShiftTempDataClasses.h"
#include "Norvik.Analytics/Session/AnalyticsSession.h"
#include "Norvik.Analytics/tests/TestDataClasses.h"
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/AnalyticsVersionInfo.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace Norvik::Analytics::Session {
namespace {

using namespace std::chrono_literals;
using Platform::Rpc::CommandScript;

constexpr const char* kEndpoint = "NorvikAnalyticsRpcEndpoint";
// Requests have the form app::command::payload; cutting this prefix leaves the JSON.
constexpr std::string_view kCollectPrefix = "Norvik Ampora::COLLECT_DATACLASS::";

class AnalyticsSessionTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // Fixes the session start, which the DT field later shows as 20240302T140509.
        TestClock().SetUtcNow(Platform::SystemTime{std::chrono::sys_days{std::chrono::March / 2 / 2024} + 14h + 5min + 9s});
        Platform::Rpc::InstallInProcessServer(server);
        // With no request text given, this reply serves the requests that have no script of their
        // own.
        server->ScriptCommand(kEndpoint, "Selvo", 0, std::nullopt, CommandScript::Reply("Norvik Ampora::SUCCESS::"));
    }
    void TearDown() override { Platform::Rpc::InstallInProcessServer(nullptr); }

    // An empty id asks for a generated one; std::nullopt would make the constructor throw.
    static AnalyticsSession Make(std::optional<std::string> userId = "")
    {
        return AnalyticsSession("Norvik Ampora", "1.0", DataEmitterType::RPC, userId, "initiated_default_setting");
    }

    static PeakShiftTempDataClasses Event(const std::string& name)
    {
        PeakShiftTempDataClasses event;
        event.EventId = "id";
        event.EventCategory = "cat";
        event.EventType = "type";
        event.EventName = name;
        return event;
    }

    // The event messages sent so far, parsed.
    std::vector<nlohmann::json> Sent() const
    {
        std::vector<nlohmann::json> messages;
        for (const auto& call : server->Executes()) {
            if (call.request.starts_with(kCollectPrefix))
                messages.push_back(nlohmann::json::parse(call.request.substr(kCollectPrefix.size())));
        }
        return messages;
    }

    std::shared_ptr<Platform::Rpc::ScriptedRpcServer> server = std::make_shared<Platform::Rpc::ScriptedRpcServer>();
};

TEST_F(AnalyticsSessionTest, RegistersTheDeclarationOfTheRecordType)
{
    auto session = Make();
    EXPECT_EQ(session.RegisterDataClass(&PeakShiftTempDataClasses::StaticType()), 0);
    const auto executes = server->Executes();
    // The connect request comes first, sent on demand by the registration and not by the
    // constructor.
    ASSERT_EQ(executes.size(), 2u);
    EXPECT_EQ(executes[0].request, "Norvik Ampora::CONNECT_APP::");
    // The js delimiter is needed because varchar(64)" contains the sequence that ends a plain raw
    // string. The comparison stops after the first field.
    EXPECT_TRUE(executes[1].request.starts_with(
        R"js(Norvik Ampora::REGISTER_DATACLASS::{"name":"Norvik Ampora","id":"10.42","version":"1.0","fields":[)js"
        R"js({"id":"1","name":"eventid","nullable":"false","type":"varchar(64)"})js"))
        << executes[1].request;
}

TEST_F(AnalyticsSessionTest, RefusedRegistrationsGiveTheirCodesAndSendNothing)
{
    auto session = Make();
    EXPECT_EQ(session.RegisterDataClass(&Testing::NotADataClass), 2);
    // The cast selects the list overload; a bare nullptr would be ambiguous.
    EXPECT_EQ(session.RegisterDataClass(static_cast<const std::vector<const DataClassType*>*>(nullptr)), 2);
    const DataClassType invalid = Testing::TextRecord::Declare("text");
    // The valid type stands first to show that nothing is sent before the whole list has passed.
    const std::vector<const DataClassType*> both{&PeakShiftTempDataClasses::StaticType(), &invalid};
    EXPECT_EQ(session.RegisterDataClass(&both), 32);
    const DataClassType untyped = Testing::TextRecord::Declare(std::nullopt);
    EXPECT_EQ(session.RegisterDataClass(&untyped), 31);
    // Not even a connect request is recorded, so neither construction nor a refusal runs a
    // command.
    EXPECT_TRUE(server->Executes().empty());
}

TEST_F(AnalyticsSessionTest, SendsCollectedEventsUnderTheSessionThenStartsANewOne)
{
    auto session = Make();
    // 9.99 seconds have to come out as 9, showing truncation and not rounding.
    TestClock().Advance(9990ms);
    EXPECT_EQ(session.CollectEvent(nullptr), 2);
    // A name of 65 characters is too long. The cast makes the temporary addressable, and it lives
    // until the call returns, which is enough because CollectEvent does not keep the pointer.
    EXPECT_EQ(session.CollectEvent(&static_cast<const PeakShiftTempDataClasses&>(Event(std::string(65, 'n')))), 30);
    const auto first = Event("first");
    const auto second = Event("second");
    EXPECT_EQ(session.CollectEvent(&first), 0);
    EXPECT_EQ(session.CollectEvent(&second), 0);
    EXPECT_EQ(session.SendEvents(), 0);
    // A second send with nothing collected still goes out, under the next session.
    EXPECT_EQ(session.SendEvents(), 0);

    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    const auto& appsession = sent[0]["events"][0]["appsession"];
    EXPECT_EQ(appsession["V"], "2.0");
    // The start of the session, not the time of the send 9.99 seconds later.
    EXPECT_EQ(appsession["DT"], "20240302T140509");
    EXPECT_EQ(appsession["1"], "Norvik Ampora");
    EXPECT_EQ(appsession["4"], 9);
    EXPECT_EQ(appsession["6"], "10.0.19045.1");
    EXPECT_EQ(appsession["7"], "Production");
    EXPECT_EQ(appsession["8"], "initiated_default_setting");
    EXPECT_EQ(appsession["3"].get<std::string>().size(), 36u);
    const auto& data = sent[0]["events"][0]["data"];
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]["10.42"]["4"], "first");
    EXPECT_EQ(data[1]["10.42"]["4"], "second");
    EXPECT_EQ(data[0]["10.42"]["V"], "1.0");

    const auto& next = sent[1]["events"][0];
    EXPECT_TRUE(next["data"].empty());
    EXPECT_EQ(next["appsession"]["4"], 0);
    EXPECT_NE(next["appsession"]["3"], appsession["3"]);
    EXPECT_NE(next["appsession"]["5"], appsession["5"]); // no user id given: a new one per send
}

TEST_F(AnalyticsSessionTest, GivenUserIdStaysAcrossSends)
{
    auto session = Make("0F8FAD5B-D9CB-469F-A165-70867728950E");
    session.SendEvents();
    session.SendEvents();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["events"][0]["appsession"]["5"], "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(sent[1]["events"][0]["appsession"]["5"], "0F8FAD5B-D9CB-469F-A165-70867728950E");
}

TEST_F(AnalyticsSessionTest, ConstructionRefusals)
{
    // `message` is both the expected exception text and the label printed when a case fails to
    // throw. The empty name is refused with an empty text.
    const struct {
        std::optional<std::string> name;
        DataEmitterType type;
        std::optional<std::string> userId;
        const char* message;
    } cases[] = {
        {"App", DataEmitterType::RPC, "abc", "UserID must be a GUID"},
        {"App", DataEmitterType::RPC, std::nullopt, "UserID must be a GUID"},
        {"App", DataEmitterType::NamedPipe, "", "DataEmitterType.NamedPipe is not supported on UAP applications"},
        {"App", DataEmitterType::File, "", "DataEmitterType.FileDataEmitter is not supported on UAP applications"},
        {"", DataEmitterType::RPC, "", ""},
    };
    for (const auto& c : cases) {
        try {
            AnalyticsSession session(c.name, "1.0", c.type, c.userId, "i");
            ADD_FAILURE() << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // 7 is no enumerator, so the session falls back to the console emitter and the server stays
    // unused.
    AnalyticsSession console("App", "1.0", static_cast<DataEmitterType>(7), "", "i");
    EXPECT_EQ(console.SendEvents(), 0);
    EXPECT_TRUE(server->Executes().empty());
}

TEST_F(AnalyticsSessionTest, StartAndEndTimes)
{
    auto session = Make();
    const auto start = *session.CurrentAppSession().DateTime;
    const auto at = [&](std::chrono::milliseconds offset) {
        return Platform::LocalDateTime::FromTimePoint(start.ToTimePoint() + offset);
    };
    // Half a second early truncates to zero and passes; 1.5 seconds early gives -1 and is refused.
    EXPECT_EQ(session.SetEndTime(at(-500ms)), 0);
    EXPECT_EQ(session.SetEndTime(at(-1500ms)), 6);
    EXPECT_EQ(session.SetStartTime(at(1s)), 7);
    // The refused start left the old value in place.
    EXPECT_EQ(*session.CurrentAppSession().DateTime, start);
    EXPECT_EQ(session.SetStartTime(at(-20s)), 0);
    EXPECT_EQ(session.SetEndTime(at(-5s)), 0);
    EXPECT_EQ(session.SendEvents(), 0);
    // From -20 s to -5 s is 15 seconds; the last end time replaced the one at -500 ms.
    EXPECT_EQ(Sent().at(0)["events"][0]["appsession"]["4"], 15);
}

TEST_F(AnalyticsSessionTest, SendFailingBeforeTheSendKeepsTheEvents)
{
    auto session = Make();
    const auto event = Event("kept");
    session.CollectEvent(&event);
    // An empty initiated text makes building the message fail, which happens before the events are
    // cleared.
    session.SetAppSessionInitiated("");
    EXPECT_EQ(session.SendEvents(), 1);
    EXPECT_TRUE(Sent().empty());
    session.SetAppSessionInitiated("again");
    EXPECT_EQ(session.SendEvents(), 0);
    EXPECT_EQ(Sent().at(0)["events"][0]["data"].size(), 1u);
}

TEST_F(AnalyticsSessionTest, RefusedSendIsNotRetried)
{
    server->ScriptCommand(kEndpoint, "Selvo", 0, std::nullopt, CommandScript::Reply("ErrorCode : QuotaExceeded"));
    // The connect needs its own reply; otherwise it would get the quota error and the refusal
    // would not come from the event message.
    server->ScriptCommand(kEndpoint, "Selvo", 0, "Norvik Ampora::CONNECT_APP::",
                          CommandScript::Reply("Norvik Ampora::ACK::"));
    auto session = Make();
    const auto event = Event("lost");
    session.CollectEvent(&event);
    EXPECT_EQ(session.SendEvents(), 24);
    server->ScriptCommand(kEndpoint, "Selvo", 0, std::nullopt, CommandScript::Reply("::SUCCESS::"));
    EXPECT_EQ(session.SendEvents(), 0);
    // The refused event was dropped, not carried over into this message.
    EXPECT_TRUE(Sent().back()["events"][0]["data"].empty());
}

TEST_F(AnalyticsSessionTest, OperatingSystemComesFromTheDeviceFamilyVersion)
{
    // Set before Make, because the constructor reads the version and the text is then cached.
    Platform::WinRT::SetDeviceFamilyVersionForTest(10, 0, 22631, 4037);
    auto session = Make();
    EXPECT_EQ(session.CurrentAppSession().OperatingSystem, "10.0.22631.4037");
}

TEST_F(AnalyticsSessionTest, ConsentPassesThroughTheEmitter)
{
    server->ScriptCommand(kEndpoint, "Selvo", 0, "Norvik Ampora::GET_CONSENT::",
                          CommandScript::Reply(R"(Norvik Ampora::CONSENT_RECORD::{"processing_permissions":{}})"));
    auto session = Make();
    std::optional<Consent::ConsentObject> consent;
    EXPECT_EQ(session.GetConsent(consent), 0);
    ASSERT_TRUE(consent && consent->ProcessingPermissions);
    // A purpose absent from the reply reads as Unknown.
    EXPECT_EQ(consent->ProcessingPermissions->Marketing, Consent::ProcessingPermissionValue::Unknown);
    // No reply is scripted for the privacy request, so it gets the fixture's plain success text.
    std::optional<Consent::PrivacyDocuments> documents;
    EXPECT_EQ(session.GetPrivacyDocuments(documents), 1); // the reply lacks its token
    EXPECT_FALSE(documents);
}

} // namespace
} // namespace Norvik::Analytics::Session
