/*
 * Runs the service daemon and talks to it over Orvanel, so the endpoints, the routing and the log
 * are covered together. One session uses the AnalyticsService route and the Selvo route in turn,
 * and the log is read once the daemon has stopped.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/service/tests/DaemonTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace Simulators::Service {
namespace {

using Testing::RunOverOrvanel;

class AnalyticsDaemonTest : public Platform::Testing::PlatformTest {};

TEST_F(AnalyticsDaemonTest, DaemonServesBothAnalyticsRoutesOnOneRecordAndLogsThem)
{
    const auto logPath = Root() / "daemon.log";
    Testing::DaemonProcess daemon(Root(), logPath);
    // Fatal, because none of the requests below can be answered by a daemon that is not ready.
    ASSERT_TRUE(daemon.Ready());

    const auto version = RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"SystemPropertiesService", 22, u"{}");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.reply, R"({"result":{"getVersion":"1.48.0.0"}})");

    const auto session = RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"AnalyticsService", 0,
                                        u"{\"app_session\":{\"app_name\":\"App\",\"app_version\":\"1.0\"}}");
    EXPECT_EQ(session.status, 0);
    // The request carried no user_id; the reply adds it as an empty string.
    EXPECT_EQ(session.reply, R"({"app_session":{"app_name":"App","app_version":"1.0","user_id":""}})");

    EXPECT_EQ(RunOverOrvanel(u"NorvikAnalyticsRpcEndpoint", u"Selvo", 0, u"App::CONNECT_APP::").reply, "App::ACK::");
    EXPECT_EQ(RunOverOrvanel(u"NorvikAnalyticsRpcEndpoint", u"Selvo", 0,
                             u"App::SET_CONSENT::{\"marketing\":\"Accepted\",\"support\":\"Accepted\","
                             u"\"product_enhancement\":\"Accepted\",\"transfer_out_of_country\":\"Accepted\"}")
                  .reply,
              "App::SUCCESS::");
    // The consent was set through Selvo on the other endpoint, so finding it here shows that both
    // routes work on one record.
    const auto record = RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"AnalyticsService", 16, u"{}");
    EXPECT_EQ(record.status, 0);
    EXPECT_NE(record.reply.find(R"("marketing":"Accepted")"), std::string::npos) << record.reply;

    // Stopping comes before the log is opened, so that everything the daemon wrote is in the file.
    EXPECT_EQ(daemon.Stop(), 0);
    std::ifstream log(logPath);
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("execute NorvikAnalyticsRpcEndpoint Selvo 0 App::CONNECT_APP::"), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("execute NorvikSysInfoRpcEndpoint AnalyticsService 0 {\"app_session\""),
              std::string::npos)
        << text.str();
}

} // namespace
} // namespace Simulators::Service
