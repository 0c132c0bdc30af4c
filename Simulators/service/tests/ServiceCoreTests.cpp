/*
 * Tests how the service core finds a handler, how knobs change its answers, what it logs and how
 * it serves Orvanel clients in process. A call is looked up by endpoint, then module, then
 * command, and the status tells which step failed. Most tests use a full SimulatedService; the
 * routing test builds a bare core with one handler so that each step can be missed on purpose.
 * Knobs belong to a service and stay set until cleared, so a test that tries several has to clear
 * them in between.
 */
#include "Platform/rpc/Orvanel.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/service/RequestRedaction.h"
#include "Simulators/service/ServiceRpcServer.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

namespace Simulators::Service {
namespace {

using namespace Simulators::Service::Testing;

class ServiceCoreTest : public Platform::Testing::PlatformTest {};

TEST_F(ServiceCoreTest, RoutesByEndpointModuleAndCommand)
{
    ServiceCore core;
    CommandCall seen;
    // Adding a module also makes its endpoint known, as E1 is never added by itself. E2 is added
    // without modules, to tell a missing module from a missing endpoint.
    core.AddModule("E1", "M").SetCommand(9, [&](const CommandCall& call, const ProgressSink& progress) {
        seen = call;
        progress("working");
        return CommandReply{0, R"({"result":9})"};
    });
    core.AddEndpoint("E2");

    struct Case {
        const char* endpoint;
        const char* module;
        std::uint32_t command;
        std::int32_t status;
    };
    // The rows miss one step at a time: command 10 is unknown in M, Other is unknown in E1, and E3
    // is no endpoint at all.
    const Case cases[] = {
        {"E1", "M", 9, 0},
        {"E1", "M", 10, kFunctionNotFound},
        {"E1", "Other", 9, kServiceHostInvalidModuleName},
        {"E1", "m", 9, kServiceHostInvalidModuleName}, // module names are exact
        {"E2", "M", 9, kServiceHostInvalidModuleName},
        {"E3", "M", 9, Platform::Rpc::kStatusServerUnavailable},
    };
    for (const auto& c : cases) {
        std::vector<std::string> progress;
        auto reply = core.Execute({c.endpoint, "client", c.module, c.command, "{}"},
                                  [&](const std::string& text) { progress.push_back(text); });
        EXPECT_EQ(reply.status, c.status) << c.endpoint << " " << c.module << " " << c.command;
        // The reply is empty exactly when the status is not 0, and progress is reported only when
        // the handler ran.
        EXPECT_EQ(reply.reply.empty(), c.status != 0);
        EXPECT_EQ(progress.size(), c.status == 0 ? 1u : 0u);
    }
    // Only the first row reaches the handler, so these are the values it was given.
    EXPECT_EQ(seen.clientId, "client");
    EXPECT_EQ(seen.request, "{}");
    // An endpoint can be opened even if it has no modules; an unknown one fails with the same
    // status as in Execute.
    EXPECT_EQ(core.Open("E2", "c").status, 0);
    EXPECT_EQ(core.Open("E3", "c").status, Platform::Rpc::kStatusServerUnavailable);
}

TEST_F(ServiceCoreTest, KnobsChangeOpenAndCommandAnswers)
{
    SimulatedService service;
    const std::string sysInfo(kSysInfoEndpoint);
    const std::string readString = R"({"type":1,"index":4})";

    EXPECT_EQ(service.Core().Open(sysInfo, "c").serverInfo, kDefaultServerInfo);
    service.Knobs().SetServerInfo(sysInfo, "[1,2]");
    EXPECT_EQ(service.Core().Open(sysInfo, "c").serverInfo, "[1,2]");
    // The status holds for this endpoint only, as the open on the other one still gives 0.
    service.Knobs().SetOpenStatus(sysInfo, 5);
    EXPECT_EQ(service.Core().Open(sysInfo, "c").status, 5);
    EXPECT_EQ(service.Core().Open(std::string(kQuillerEndpoint), "c").status, 0);

    struct Case {
        const char* name;
        std::function<void(ServiceKnobs&)> set;
        std::int32_t status;
        bool emptyReply;
    };
    // The first row sets nothing and gives the normal answer to compare with. std::nullopt in
    // place of a command covers the whole module, while a knob for command 4 leaves command 3
    // alone.
    const Case cases[] = {
        {"none", [](ServiceKnobs&) {}, 0, false},
        {"status", [&](ServiceKnobs& k) { k.SetCommandStatus(sysInfo, "SMBiosService", 3, 0x20000007); },
         0x20000007, true},
        {"module-wide status", [&](ServiceKnobs& k) { k.SetCommandStatus(sysInfo, "SMBiosService", std::nullopt, 0x20000002); },
         0x20000002, true},
        {"other command untouched", [&](ServiceKnobs& k) { k.SetCommandStatus(sysInfo, "SMBiosService", 4, 0x20000007); },
         0, false},
        {"empty reply", [&](ServiceKnobs& k) { k.SetEmptyReply(sysInfo, "SMBiosService", 3); }, 0, true},
        {"status beats empty reply",
         [&](ServiceKnobs& k) {
             // Both knobs are set for the same command; the status wins and the empty reply adds
             // nothing to it.
             k.SetEmptyReply(sysInfo, "SMBiosService", 3);
             k.SetCommandStatus(sysInfo, "SMBiosService", 3, 0x20000006);
         },
         0x20000006, true},
    };
    for (const auto& c : cases) {
        // Drops the knobs of the previous row, and before the first row the open status set above.
        service.Knobs().Clear();
        c.set(service.Knobs());
        auto reply = Call(service, kSmbiosServiceModule, 3, readString);
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.reply.empty(), c.emptyReply) << c.name;
    }
}

TEST_F(ServiceCoreTest, DelayKnobPassesOnTheClock)
{
    SimulatedService service;
    service.Knobs().SetDelay(std::string(kSysInfoEndpoint), "WMIService", 16, Platform::Milliseconds(3000));
    auto before = TestClock().TickCount64();
    auto reply = Call(service, kWmiServiceModule, 16,
                      R"({"property":"CurrentValue","wmiClass":"NorvikBIOS_BIOSEnumeration","filter":"Name=\"Fast Charge\"","wmiNamespace":"ROOT\\Norvik\\Kelmivo"})");
    EXPECT_EQ(reply.status, 0);
    // The delay shows on the test clock to the millisecond. The comparison has no tolerance, so
    // anything else that moved this clock during the call would break it.
    EXPECT_EQ(TestClock().TickCount64() - before, 3000u);
}

TEST_F(ServiceCoreTest, LogLinesNeverCarryThePassword)
{
    SimulatedService service;
    std::vector<std::string> lines;
    service.Core().SetLogSink([&](const std::string& line) { lines.push_back(line); });
    Call(service, kWmiServiceModule, 64, R"({"name":"Fast Charge","value":"Enable","password":"hunter2"})");
    // The key is capitalised here, so it has to be matched without regard to case. The third
    // request is no JSON, so there is no key to go by at all.
    Call(service, kWmiServiceModule, 128, R"({"Password":"hunter2"})");
    Call(service, kWmiServiceModule, 64, R"(not json password=hunter2)");
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines)
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    // When the request can be parsed, only the password value is masked and the other fields stay
    // readable in the log.
    EXPECT_NE(lines[0].find(R"("name":"Fast Charge")"), std::string::npos);
    EXPECT_NE(lines[0].find(R"("password":"***")"), std::string::npos);
    EXPECT_EQ(RedactSecrets("dummy"), "dummy");
}

TEST_F(ServiceCoreTest, InstalledInProcessTheServiceAnswersOrvanel)
{
    SimulatedService service;
    InstallServiceInProcess(service);
    using namespace Platform::Orvanel;
    RpcHandle binding = nullptr, context = nullptr;
    // One more than the size passed below, which leaves room for the terminating null.
    char16_t info[kServerInfoMaxSize + 1];
    ASSERT_EQ(OpenRpcConnection(u"NorvikSysInfoRpcEndpoint", u"Family_test", kServerInfoMaxSize, info, &binding,
                                &context),
              0);
    EXPECT_EQ(std::u16string(info), u"{\"Version\":\"2.1.0.5\"}");
    RpcHandle block = nullptr;
    ASSERT_EQ(RpcExecuteCommand(context, u"SMBiosService", 3, u"{\"type\":2,\"index\":4}", {}, &block), 0);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(block)), u"{\"result\":{\"instance\":2,\"1\":\"Norvik\"}}");
    // The reply block is the caller's to free, and LiveReplyBlocks() counts those still held, so
    // the count of 0 proves that none leaked.
    RpcUserFreeMem(block);
    EXPECT_EQ(LiveReplyBlocks(), 0u);
    EXPECT_EQ(CloseRpcConnection(&binding, &context), 0);
    // Takes the server out again, so that later tests in this process don't find it installed.
    Platform::Rpc::InstallInProcessServer(nullptr);
}

} // namespace
} // namespace Simulators::Service
