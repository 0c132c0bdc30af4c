/*
 * These tests run the WMI helper's start, stop and raw register calls against a scripted
 * in-process service. Each test scripts a reply or a failing status for command 4 (start) or
 * command 8 (stop), makes the call, then compares the result, the JSON that was sent and the trace
 * lines. Event texts travel as progress messages of the start command and come back through the
 * caller's callback.
 */
#include "Norvik.Zodado.Client/tests/KrelTestSupport.h"
#include "Norvik.Zodado.Client/wmi/BiosWmiEventNotificationResult.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

namespace Norvik::Zodado::Client::SDKs::WMISDK {
namespace {

using Platform::Rpc::CommandScript;
using Platform::Tracing::EventLevel;
using Testing::ClientFailure;
using Testing::kSysInfo;

class BiosEventListeningTests : public Testing::KrelScriptedTest {
protected:
    // The events are delivered as progress of command 4, ahead of the final reply. The default
    // result 0 is what the start call returns as its int32 value.
    void ScriptListen(std::vector<std::string> events, std::string reply = R"({"result":0})")
    {
        Script().ScriptCommand(std::string(kSysInfo), "WMIService", 4, std::nullopt,
                               CommandScript::Reply(std::move(reply)).WithProgress(std::move(events)));
    }

    // Held by the callback while it appends. The test reads the list without it, which works only
    // because the start task ends after the last callback.
    std::mutex mutex;
    std::vector<std::string> received;
};

TEST_F(BiosEventListeningTests, StartAndStopSendTheFilterRecord)
{
    ScriptListen({});
    Answer(8, std::nullopt, R"({"result":1})");
    EXPECT_EQ(WMIHelper::StartBiosEventListeningAsync<std::int32_t>({}, 24).get(), 0);
    // The scripted result 1 is what the stop call turns into SpecifiedEventIdWasRemoved.
    EXPECT_EQ(WMIHelper::StopBiosEventListeningAsync<std::int32_t>(24).get(),
              Enums::BiosWmiEventNotificationResult::SpecifiedEventIdWasRemoved);
    EXPECT_EQ(Sent(4), std::vector<std::string>{R"({"filterEvent":24})"});
    EXPECT_EQ(Sent(8), std::vector<std::string>{R"({"filterEvent":24})"});
}

TEST_F(BiosEventListeningTests, EventTextsReachTheCallbackInOrderBeforeTheStartEnds)
{
    ScriptListen({"a", "b", "c"});
    auto callback = [this](const std::string& text) {
        std::lock_guard lock(mutex);
        received.push_back(text);
        // Thrown after the text is stored, so "a" still counts as received. "b" and "c" must
        // follow and the start must still return 0, so one failing callback is logged and ends
        // nothing.
        if (text == "a") {
            throw std::runtime_error("subscriber failed");
        }
    };
    EXPECT_EQ(WMIHelper::StartBiosEventListeningAsync<std::int32_t>(callback, 20).get(), 0);
    EXPECT_EQ(received, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(Logged("Supplied callback threw exception: subscriber failed"));
}

TEST_F(BiosEventListeningTests, StartFailuresCarryTheStatus)
{
    AnswerStatus(4, 0x2000000A);
    auto refused = WMIHelper::StartBiosEventListeningAsync<std::int32_t>({}, 20);
    const auto e = ClientFailure(refused);
    EXPECT_EQ(e.HResult(), 0x2000000A);
    EXPECT_EQ(e.Message(), "BIOS event notification is already registered");
    EXPECT_TRUE(Logged("UtilHelper.StartBiosEventListeningAsync - BIOS event notification is already registered"));

    // The open connection has to go first, so that the next call must connect again and meet the
    // unreachable service.
    WMIHelper::CloseWMIConnection();
    MakeServiceUnreachable();
    trace.Clear();
    auto unreachable = WMIHelper::StartBiosEventListeningAsync<std::int32_t>({}, 20);
    const auto open = ClientFailure(unreachable);
    // 1722 is the Win32 code for an unavailable RPC server.
    EXPECT_EQ(open.HResult(), 1722);
    EXPECT_EQ(open.Message(), "Unable to connect to Server");
    // For a failed connection the log line ends after the prefix; the wording is only in the
    // exception.
    EXPECT_EQ(LinesAt(EventLevel::Error).back(), "UtilHelper.StartBiosEventListeningAsync - ");
    // The one record is from the refused start above; the unreachable start sent nothing.
    EXPECT_EQ(Sent(4).size(), 1u);
}

// The raw calls return a service status in the result where the listening calls throw. A failed
// connection has no result to return, so it still throws.
TEST_F(BiosEventListeningTests, RawRegisterHandsTheStatusBack)
{
    AnswerStatus(4, 0x20000013);
    const RpcClientResult result = WMIHelper::RegisterBiosWmiEventNotificationAsync({}, 7).get();
    EXPECT_EQ(result.Status, 0x20000013);
    AnswerStatus(8, 0x2000000B);
    EXPECT_EQ(WMIHelper::UnregisterBiosWmiEventNotificationAsync(7).get().Status, 0x2000000B);

    WMIHelper::CloseWMIConnection();
    MakeServiceUnreachable();
    auto task = WMIHelper::RegisterBiosWmiEventNotificationAsync({}, 7);
    EXPECT_EQ(ClientFailure(task).HResult(), 1722);
}

// The same number reads differently by group: 0 is a stopped listener under Start and a requested
// stop under Stop. A number without a text, such as 4 under Stop, gives an empty string.
TEST(BiosWmiEventNotificationResult, ValuesReadWithinTheirGroup)
{
    using R = Enums::BiosWmiEventNotificationResult;
    EXPECT_EQ(R::ResultMessages(R::Group::Start, 0), "Event Listening Stopped");
    EXPECT_EQ(R::ResultMessages(R::Group::Stop, 0), "Requested Stop Event Listening");
    EXPECT_EQ(R::ResultMessages(R::Group::Start, 3), "Specified Event Id Is Already Registered");
    EXPECT_EQ(R::ResultMessages(R::Group::Stop, 2), "Bios Event Notification Not Registered");
    EXPECT_EQ(R::ResultMessages(R::Group::Stop, 4), "");
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::WMISDK
