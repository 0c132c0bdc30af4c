// Requests nested too deeply are no JSON to the service: logged withheld and
// answered as any text that is no JSON, by the service in process and by the daemon.
#include "Platform/testsupport/DeepNesting.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/service/AmporaServiceModule.h"
#include "Simulators/service/CustomTriggerServiceModule.h"
#include "Simulators/service/RequestRedaction.h"
#include "Simulators/service/tests/DaemonTestSupport.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Simulators::Service {
namespace {

using namespace Simulators::Service::Testing;
using Platform::Testing::kStackBreakingJsonNesting;
using Platform::Testing::NestedJsonArrays;

// Carries the same password as DeepRequest(), so a log line that echoed either request would show
// it. The answers to this flat text are the yardstick for the deep ones.
const std::string kNotJson = "not json password=hunter2";

// The password comes before the nesting, so a reader that gives up part-way down has already
// passed it.
std::string DeepRequest()
{
    return R"({"password":"hunter2","x":)" + NestedJsonArrays(kStackBreakingJsonNesting) + "}";
}

struct Command {
    std::string_view module;
    std::uint32_t command;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Command. Without it a failing case would not be named by its module and command.
void PrintTo(const Command& c, std::ostream* os) { *os << c.module << " " << c.command; }

// WithParamInterface is mixed in because PlatformTest is already the fixture base; TestWithParam
// would bring in a second ::testing::Test.
class DeepRequestTest : public Platform::Testing::PlatformTest, public ::testing::WithParamInterface<Command> {};

TEST_P(DeepRequestTest, IsAnsweredAsNoJsonAndLoggedWithheld)
{
    SimulatedService service;
    std::vector<std::string> lines;
    service.Core().SetLogSink([&](const std::string& line) { lines.push_back(line); });
    // The expected answer is taken from the same command at run time, so the table needs no
    // replies and each command may refuse text in its own way.
    const Platform::Rpc::CommandReply expected = Call(service, GetParam().module, GetParam().command, kNotJson);
    const Platform::Rpc::CommandReply deep = Call(service, GetParam().module, GetParam().command, DeepRequest());
    EXPECT_EQ(deep.status, expected.status);
    EXPECT_EQ(deep.reply, expected.reply);
    // One line is logged for each call, so lines[1] belongs to the deep request. The assertion
    // also guards the indexing below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].find("hunter2"), std::string::npos);
    // The failure message is cut to 200 characters, since a line that did echo the request would
    // be huge.
    EXPECT_NE(lines[1].find("<request withheld>"), std::string::npos) << lines[1].substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Table, DeepRequestTest,
                         ::testing::Values(Command{kWmiServiceModule, 2}, Command{kWmiServiceModule, 16},
                                           Command{kWmiServiceModule, 64}, Command{kSmbiosServiceModule, 3},
                                           Command{kCustomTriggerServiceModule, 4},
                                           Command{kAmporaServiceModule, 4}, Command{kAmporaServiceModule, 9}));

TEST(RequestRedactionTest, DeepTextsWithoutAPasswordAreKeptAsTheyCame)
{
    const std::string deep = NestedJsonArrays(kStackBreakingJsonNesting);
    // Depth alone is no reason to withhold: without a password the text comes back unchanged,
    // while the next line shows the whole text replaced, not just the value.
    EXPECT_EQ(RedactSecrets(deep), deep);
    EXPECT_EQ(RedactSecrets(DeepRequest()), "<request withheld>");
}

class DeepRequestDaemonTest : public Platform::Testing::PlatformTest {};

TEST_F(DeepRequestDaemonTest, DaemonAnswersAndServesOn)
{
    DaemonProcess daemon(Root());
    ASSERT_TRUE(daemon.Ready());
    const auto expected = RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"WMIService", 64,
                                         Platform::Utf8ToUtf16(kNotJson));
    const auto deep = RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"WMIService", 64,
                                     Platform::Utf8ToUtf16(DeepRequest()));
    EXPECT_EQ(deep.status, expected.status);
    EXPECT_EQ(deep.reply, expected.reply);
    // A normal request to another module shows that the daemon process outlived the deep one; the
    // exit code 0 below shows that it also ended in order.
    const auto after = RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"SMBiosService", 3, u"{\"type\":2,\"index\":4}");
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(daemon.Stop(), 0);
}

} // namespace
} // namespace Simulators::Service
