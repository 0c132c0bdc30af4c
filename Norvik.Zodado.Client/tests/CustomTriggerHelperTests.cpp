/*
 * These tests drive the custom trigger helper against a scripted "CustomTriggerService" and check
 * the record each operation sends, how results are mapped and how failures are worded. A trigger
 * id missing from a start or a query is refused in the client before sending, while a stop passes
 * it on and leaves the refusal to the service.
 */
#include "Norvik.Zodado.Client/customtrigger/BiosEventCustomTriggerResults.h"
#include "Norvik.Zodado.Client/customtrigger/CustomTriggerHelper.h"
#include "Norvik.Zodado.Client/rpc/ArgumentNullError.h"
#include "Norvik.Zodado.Client/tests/KrelTestSupport.h"

#include <gtest/gtest.h>

namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK {
namespace {

using Platform::Rpc::CommandScript;
using Platform::Tracing::EventLevel;
using Testing::ClientFailure;
using Testing::kSysInfo;

class CustomTriggerHelperTests : public Testing::KrelScriptedTest {
protected:
    void Reply(std::uint32_t command, std::string reply)
    {
        Script().ScriptCommand(std::string(kSysInfo), "CustomTriggerService", command, std::nullopt,
                               CommandScript::Reply(std::move(reply)));
    }

    // Fixes the service name, so the records are not looked up under the WMI service.
    std::vector<std::string> SentTo(std::uint32_t command) { return Sent(command, "CustomTriggerService"); }
};

TEST_F(CustomTriggerHelperTests, EachOperationSendsItsRecordToItsCommand)
{
    // These commands share the reply 1, which start maps to an enum value and the others return as
    // a number. Command 64 gets its own reply because its caller reads an object.
    for (std::uint32_t command : {2u, 4u, 8u, 16u, 32u}) {
        Reply(command, R"({"result":1})");
    }
    Reply(64, R"({"result":{"triggerId":"t1","eventId":24}})");
    EXPECT_EQ(CustomTriggerHelper::StartBiosEventCustomTriggerAsync("t1", CustomTriggerHelper::ListenAllEvents).get(),
              Enums::BiosEventCustomTriggerResults::SameTriggerIdHasAlreadyStartedCustomTrigger);
    EXPECT_EQ(CustomTriggerHelper::RaiseCustomEventTriggerAsync("t1").get(), 1u);
    EXPECT_EQ(CustomTriggerHelper::QueryBiosEventDataAsync("t1").get(), 1u);
    EXPECT_EQ(CustomTriggerHelper::QueryBiosEventIdAsync("t1").get(), 1u);
    EXPECT_EQ(CustomTriggerHelper::StopBiosEventCustomTriggerAsync("t1").get(), 1);
    EXPECT_EQ(CustomTriggerHelper::GetTriggerIdInformationAsync("t1").get().at("eventId"), 24);

    // ListenAllEvents goes out as event id 0.
    EXPECT_EQ(SentTo(4), std::vector<std::string>{R"({"triggerId":"t1","eventId":0})"});
    // The record is the same for these five commands, so this shows that each was sent exactly
    // once, not which operation used it.
    for (std::uint32_t command : {2u, 8u, 16u, 32u, 64u}) {
        EXPECT_EQ(SentTo(command), std::vector<std::string>{R"({"triggerId":"t1"})"}) << command;
    }
    EXPECT_EQ(Enums::BiosEventCustomTriggerResults::ResultMessages().at(1),
              "Same trigger id has already started custom trigger");
}

TEST_F(CustomTriggerHelperTests, MissingTriggerIdFailsBeforeSending)
{
    // An empty string counts as a missing id here, as nullopt does for the start below.
    auto query = CustomTriggerHelper::QueryBiosEventIdAsync("");
    const auto e = ClientFailure(query);
    EXPECT_TRUE(Testing::InnerIs<Utils::ArgumentNullError>(e));
    EXPECT_EQ(e.Message(), Utils::ArgumentNullError::MessageFor("TriggerId"));
    EXPECT_EQ(LinesAt(EventLevel::Warning),
              std::vector<std::string>{"UtilHelper.CustomTriggerIdRequest - " +
                                       Utils::ArgumentNullError::MessageFor("TriggerId")});

    // Drops the query's warning, so the count of one below belongs to the start alone.
    trace.Clear();
    auto start = CustomTriggerHelper::StartBiosEventCustomTriggerAsync(std::nullopt, 24);
    ClientFailure(start);
    EXPECT_EQ(LinesAt(EventLevel::Warning).size(), 1u);
    // rfind with position 0 tests for a prefix: it returns 0 only when the line begins with this
    // text.
    EXPECT_EQ(LinesAt(EventLevel::Warning).front().rfind("UtilHelper.StartBiosEventCustomTriggerRequest - ", 0), 0u);
    // Covers both calls: neither the query nor the start reached the service.
    EXPECT_EQ(ExecuteCount(), 0u);
}

// Unlike the query above, stop turns an empty id into JSON null and sends it; the error text then
// comes from the status the service answers.
TEST_F(CustomTriggerHelperTests, StopSendsAMissingIdAsNull)
{
    AnswerStatus(8, 0x20000003, "CustomTriggerService");
    auto stop = CustomTriggerHelper::StopBiosEventCustomTriggerAsync("");
    const auto e = ClientFailure(stop);
    EXPECT_EQ(e.HResult(), 0x20000003);
    EXPECT_EQ(e.Message(), "Unable to do operation with null trigger id");
    EXPECT_EQ(SentTo(8), std::vector<std::string>{R"({"triggerId":null})"});
}

// The status passes through unchanged as HResult, and the message is looked up from it.
TEST_F(CustomTriggerHelperTests, ServiceStatusIsWordedByTheModuleTable)
{
    AnswerStatus(4, 0x20000006, "CustomTriggerService");
    auto start = CustomTriggerHelper::StartBiosEventCustomTriggerAsync("t1", 20);
    const auto e = ClientFailure(start);
    EXPECT_EQ(e.HResult(), 0x20000006);
    EXPECT_EQ(e.Message(), "Error occurred while doing setup BIOS event sink");
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK
