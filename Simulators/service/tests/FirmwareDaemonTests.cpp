/*
 * Runs the daemon as a separate process and checks that firmware changes outlive it and that a
 * blocked listening call is released when it stops. Each request goes through Send, which opens,
 * executes and closes its own connection, so no client state links two calls. The daemons share
 * the test's state root, and what the first one saves there is what the second one starts from. A
 * daemon has to be ready before the first request, and the first one has to be stopped before the
 * next is started on the same root.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/service/tests/DaemonTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace Simulators::Service {
namespace {

using Testing::Answer;
using Daemon = Testing::DaemonProcess;

// Callers that look only at the reply still notice a failed open, because the reply is then empty
// and matches no expected text.
Answer Send(const std::u16string& module, std::uint32_t command, const std::u16string& request)
{
    return Testing::RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", module, command, request);
}

class FirmwareDaemonTest : public Platform::Testing::PlatformTest {};

TEST_F(FirmwareDaemonTest, SettingsSurviveARestart)
{
    {
        Daemon daemon(Root());
        ASSERT_TRUE(daemon.Ready());
        // The inputData text written here has to come back as returnData from the restarted
        // daemon.
        EXPECT_EQ(Send(u"WMIService", 2,
                      u"{\"command\":2,\"commandType\":56,\"inputDataSize\":4,\"inputData\":\"PAAAAA==\","
                      u"\"returnDataSize\":0}")
                      .reply,
                  R"({"result":{"returnCode":0,"returnData":""}})");
        EXPECT_EQ(Send(u"WMIService", 64, u"{\"name\":\"Fast Charge\",\"value\":\"Enable\",\"password\":\"\"}").reply,
                  R"({"result":0})");
        // The stop is checked inside the scope, so the first process has ended before the second
        // is started on the same root.
        EXPECT_EQ(daemon.Stop(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(Root() / "service" / "firmware.json"));
    Daemon restarted(Root());
    ASSERT_TRUE(restarted.Ready());
    EXPECT_EQ(Send(u"WMIService", 2,
                  u"{\"command\":1,\"commandType\":56,\"inputDataSize\":0,\"inputData\":null,\"returnDataSize\":4}")
                  .reply,
              R"({"result":{"returnCode":0,"returnData":"PAAAAA=="}})");
    // Command 64 set this by plain name; it is read back through command 16, which picks the
    // setting with a filter and wants the quotes around its name escaped.
    EXPECT_EQ(Send(u"WMIService", 16,
                  u"{\"property\":\"CurrentValue\",\"wmiClass\":\"NorvikBIOS_BIOSEnumeration\","
                  u"\"filter\":\"Name=\\\"Fast Charge\\\"\",\"wmiNamespace\":\"ROOT\\\\Norvik\\\\Kelmivo\"}")
                  .reply,
              R"({"result":"Enable"})");
}

TEST_F(FirmwareDaemonTest, PendingListeningEndsWhenTheDaemonStops)
{
    Daemon daemon(Root());
    ASSERT_TRUE(daemon.Ready());
    // The start blocks until the daemon answers it, so it needs a thread of its own;
    // std::launch::async rules out deferring it to get().
    auto listening = std::async(std::launch::async, [] { return Send(u"WMIService", 4, u"{\"filterEvent\":20}"); });
    // A stop for another id answers 3 once the start pends (2 before).
    bool pending = false;
    // The probe uses id 99, not 20, so it can't end the start it is waiting for. The attempts are
    // bounded so that a start which never pends fails the assertion instead of hanging the test.
    for (int attempt = 0; attempt < 10000 && !pending; ++attempt)
        pending = Send(u"WMIService", 8, u"{\"filterEvent\":99}").reply == R"({"result":3})";
    ASSERT_TRUE(pending);
    // The daemon ends the pending start before it stops serving.
    EXPECT_EQ(daemon.Stop(), 0);
    // Status 0 with a result of 0 shows that the waiting client got a regular reply and not a
    // broken connection.
    const Answer answer = listening.get();
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.reply, R"({"result":0})");
}

} // namespace
} // namespace Simulators::Service
