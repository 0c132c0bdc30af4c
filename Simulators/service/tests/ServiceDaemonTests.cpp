/*
 * Checks the daemon over its real socket, first on a thread inside the test and then as a separate
 * process. In the first case the test holds the service, so it can turn knobs while the daemon
 * runs; in the second it can judge only by replies, exit code, socket path and log. In both, each
 * endpoint appears under rpc in the state root while the daemon serves, and the entry checked
 * after the stop is gone. Requests may be sent only once Start or Ready has succeeded.
 */
#include "Platform/rpc/Orvanel.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/service/ServiceDaemon.h"
#include "Simulators/service/ServiceEndpoints.h"
#include "Simulators/service/SimulatedService.h"
#include "Simulators/service/tests/DaemonTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Simulators::Service {
namespace {

using namespace Platform::Orvanel;

using Testing::RunOverOrvanel;

class ServiceDaemonTest : public Platform::Testing::PlatformTest {};

TEST_F(ServiceDaemonTest, DaemonOnAThreadServesEveryEndpointOverTheSocket)
{
    SimulatedService service;
    // The daemon works on the service's own core, which is why the knob set further down takes
    // effect without a restart.
    ServiceDaemon daemon(service.SharedCore());
    ASSERT_TRUE(daemon.Start());
    for (auto endpoint : kAllEndpoints)
        EXPECT_TRUE(std::filesystem::exists(Root() / "rpc" / std::string(endpoint))) << endpoint;

    std::string serverInfo;
    auto answer = RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"SMBiosService", 3, u"{\"type\":2,\"index\":4}",
                                 &serverInfo);
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.reply, R"({"result":{"instance":2,"1":"Norvik"}})");
    EXPECT_EQ(serverInfo, R"({"Version":"2.1.0.5"})");

    // This endpoint opens but has no WMIService, so the status comes from executing the command
    // and not from opening.
    auto empty = RunOverOrvanel(u"NorvikQuorvexRpcEndpoint", u"WMIService", 2, u"{}");
    EXPECT_EQ(empty.status, kServiceHostInvalidModuleName);

    service.Knobs().SetOpenStatus(std::string(kSysInfoEndpoint), 5);
    // The open is refused, so the request text is never sent to the module.
    EXPECT_EQ(RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"SMBiosService", 1, u"dummy").status, 5);
    // Replies received above were all freed, and the failed calls left no block behind.
    EXPECT_EQ(LiveReplyBlocks(), 0u);

    daemon.Stop();
    EXPECT_FALSE(std::filesystem::exists(Root() / "rpc" / std::string(kSysInfoEndpoint)));
}

TEST_F(ServiceDaemonTest, DaemonBinaryServesAndStopsCleanlyOnSigterm)
{
    const auto logPath = Root() / "daemon.log";
    Testing::DaemonProcess daemon(Root(), logPath);
    ASSERT_TRUE(daemon.Ready());

    auto answer = RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"WMIService", 64,
                                 u"{\"name\":\"Fast Charge\",\"value\":\"Enable\",\"password\":\"pa55word\"}");
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.reply, R"({"result":0})");

    // Stopping comes before the log is read, so the process has ended and written all it is going
    // to write.
    EXPECT_EQ(daemon.Stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(Root() / "rpc" / std::string(kSysInfoEndpoint)));

    std::ifstream log(logPath);
    std::stringstream text;
    text << log.rdbuf();
    // The line names endpoint, module and command, which proves that the request was logged;
    // without this check a missing line would also pass the password check below.
    EXPECT_NE(text.str().find("execute NorvikSysInfoRpcEndpoint WMIService 64"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("pa55word"), std::string::npos);
}

} // namespace
} // namespace Simulators::Service
