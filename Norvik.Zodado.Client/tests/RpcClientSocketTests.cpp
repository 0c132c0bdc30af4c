/*
 * Takes one client through open, two SDK helper calls and close against a daemon on a real socket,
 * with a simulated service behind it.
 */
#include "Norvik.Zodado.Client/rpc/RpcClient.h"
#include "Norvik.Zodado.Client/smbios/SMBiosHelper.h"
#include "Norvik.Zodado.Client/tests/ClientTestSupport.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"
#include "Platform/core/Base64.h"
#include "Simulators/service/ServiceDaemon.h"
#include "Simulators/service/SimulatedService.h"

#include <gtest/gtest.h>

namespace Norvik::Zodado::Client {
namespace {

// No in-process server: every call goes over <root>/rpc/<endpoint> to the daemon.
class RpcClientSocketTests : public Testing::ClientTest {};

TEST_F(RpcClientSocketTests, CommandsReachTheServiceDaemonOverTheSocket)
{
    Simulators::Service::SimulatedService service;
    // The daemon works on the core shared by the service, so the service is declared first and
    // destroyed last.
    Simulators::Service::ServiceDaemon daemon(service.SharedCore());
    ASSERT_TRUE(daemon.Start());

    auto client = RpcClient::GetClientForEndpoint(Testing::kSysInfo);
    std::optional<ServerInfo> info;
    ASSERT_EQ(client->OpenConnection(info), 0);
    ASSERT_TRUE(info && info->ServerVersion);
    EXPECT_EQ(info->ServerVersion->ToString(), "2.1.0.5");

    EXPECT_EQ(SDKs::SmbiosSDK::SMBiosHelper::ReadString(2, 4).get(),
              (std::vector<std::optional<std::string>>{"Norvik", std::nullopt}));
    const nlohmann::json reply = SDKs::WMISDK::WMIHelper::ExecuteBiosWmiCommandAsync(1, 56, 0, std::nullopt, 4).get();
    EXPECT_EQ(reply.at("returnCode"), 0);
    // The reply carries its bytes as Base64 text inside the JSON, so they are decoded before
    // comparing.
    EXPECT_EQ(Platform::Base64Decode(reply.at("returnData").get<std::string>()),
              (std::vector<std::uint8_t>{0x50, 0, 0, 0}));

    EXPECT_EQ(client->CloseConnection(), 0);
    // The close above matters here: a client that is still open answers 0 at once without
    // contacting the daemon.
    daemon.Stop();
    std::optional<std::string> response;
    EXPECT_NE(client->OpenConnection(), 0);
}

} // namespace
} // namespace Norvik::Zodado::Client
