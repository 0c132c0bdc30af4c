/*
 * Tests the Dravik pipe service against a simulated machine with three monitors that speak DDC/CI.
 * One test goes through the real pipes, sending the service control before each call, and checks
 * the answers and the logged traffic. The others call the handlers directly, without starting the
 * service, to see which requests are refused and what the knobs change. Reads depend on an earlier
 * accepted write to the same display, and on the test clock being moved on in between.
 */
#include "Simulators/display_service/DravikPipeService.h"

#include "Vistrel/display/display_service/DravikPipes.h"

#include "Platform/display/DdcCiBus.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/pipes/NamedPipeClient.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace Simulators::DisplayService {
namespace {

namespace Dravik = Lumira::Dravik;
using Bytes = std::vector<std::uint8_t>;

class DravikPipeServiceTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        Platform::SimulatedMachine machine = Platform::SimulatedMachine::Empty();
        auto& adapter = AddAdapter(machine, MakeAdapter("gpu", "GPU", 0x10DE, 0x2520, 0));
        int number = 1;
        // The middle monitor has another maker code, so the service counts two displays, not
        // three: its display 1 is output 1 and its display 2 is output 3.
        for (auto [id, pnp] : {std::pair{"first", "NRV"}, std::pair{"other", "NVK"}, std::pair{"second", "NRV"}}) {
            auto monitor = MakeMonitor(id, pnp, 0x2701, id);
            monitor.ddc = Platform::MakeSpeakingDdc(id);
            adapter.outputs.push_back(MakeOutput(number, RECT{}, monitor));
            ++number;
        }
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    }

    // One call of a pipe with the service's control before it, as the driver makes them.
    static std::optional<Bytes> Call(std::string_view pipe, DWORD control, const Bytes& request, std::size_t room = 100)
    {
        // The control goes out and its handles are closed before the pipe is called, which is why
        // each control stands ahead of its request in the traffic log.
        SC_HANDLE manager = Platform::OpenSCManager(SC_MANAGER_CONNECT);
        SC_HANDLE service = Platform::OpenService(manager, Dravik::ServiceName, SERVICE_USER_DEFINED_CONTROL);
        EXPECT_TRUE(Platform::ControlService(service, control, nullptr));
        Platform::CloseServiceHandle(service);
        Platform::CloseServiceHandle(manager);
        Bytes reply(room);
        std::size_t read = 0;
        if (!Platform::CallNamedPipe(pipe, request, reply, read, Dravik::PipeTimeout)) {
            return std::nullopt;
        }
        // Cut to the bytes that came, so that comparing with an expected reply also checks its
        // length.
        reply.resize(read);
        return reply;
    }

    static Bytes Text(std::string_view text) { return {text.begin(), text.end()}; }

    DravikPipeService service_;
};

TEST_F(DravikPipeServiceTest, ServesTheNrvMonitorsOverItsPipesAndLogsControlsAndTrafficInOrder)
{
    ASSERT_TRUE(service_.Start());
    EXPECT_EQ(Call(Dravik::MessagePipe, Dravik::MessageControl, Text("EnumDisplays")), Text("2"));
    // Get VCP 0x10 to service display 2, the machine's third monitor.
    const Bytes getBrightness = {0x51, 0x82, 0x01, 0x10, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0x10};
    // The last byte of a DDC/CI message is the XOR of the address 0x6E and the bytes before it: 6E
    // ^ 51 ^ 82 ^ 01 ^ 10 = AC, the value the traffic log shows.
    EXPECT_TRUE(Call(Dravik::WritePipe, Dravik::WriteControl, Dravik::EncodeWrite(2, getBrightness)));
    // A DDC/CI display needs some 40 ms to prepare its reply. Moving the test clock by 60 passes
    // that without sleeping.
    TestClock().Advance(Platform::Milliseconds(60));
    const auto reply = Call(Dravik::ReadPipe, Dravik::ReadControl, Dravik::EncodeRead(2, 11));
    ASSERT_TRUE(reply);
    // 0x88 announces eight data bytes; with the two bytes before them and the checksum after them
    // that makes the 11 asked for. The data starts with the reply code 02, result 00 and the VCP
    // code 10 asked about.
    EXPECT_EQ(Bytes(reply->begin(), reply->begin() + 5), (Bytes{0x6E, 0x88, 0x02, 0x00, 0x10}));
    EXPECT_EQ(Call(Dravik::MessagePipe, Dravik::MessageControl, Text("Lock")), Text("OK"));
    service_.Stop();
    EXPECT_EQ(service_.Traffic(), (std::vector<std::string>{"control 202", "message EnumDisplays", "control 200",
                                                            "write 2 51 82 01 10 AC", "control 201", "read 2 11",
                                                            "control 202", "message Lock"}));
}

TEST_F(DravikPipeServiceTest, RequestsItCannotCarryOutAreClosedUnanswered)
{
    const Bytes getVersion = {0x51, 0x82, 0x01, 0xDF, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0xDF};
    auto shortLength = Dravik::EncodeWrite(1, getVersion);
    // The message has five bytes, so a length of 4 no longer agrees with what follows the header.
    shortLength[12] = 4;
    // The cases run in order on one service. The correct checksum would be 0x63, and only displays
    // 1 and 2 exist. The last read asks display 1 after its writes were refused, so it also shows
    // that a refused write leaves no reply waiting.
    const struct {
        const char* name;
        std::optional<Bytes> answer;
    } cases[] = {
        {"unknown message", service_.HandleMessage(Text("Reboot"))},
        {"length word off", service_.HandleWrite(shortLength)},
        {"header cut", service_.HandleWrite(Bytes(15, 0))},
        {"no such display", service_.HandleWrite(Dravik::EncodeWrite(3, getVersion))},
        {"bad checksum", service_.HandleWrite(Dravik::EncodeWrite(1, Bytes{0x51, 0x82, 0x01, 0xDF, 0x00}))},
        {"nothing wanted", service_.HandleRead(Dravik::EncodeRead(1, 0))},
        {"too much wanted", service_.HandleRead(Dravik::EncodeRead(1, Dravik::MaxRead + 1))},
        {"nothing asked yet", service_.HandleRead(Dravik::EncodeRead(1, 11))},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.answer.has_value()) << c.name;
    }
}

TEST_F(DravikPipeServiceTest, KnobsChangeTheCountAndDropReads)
{
    service_.SetKnobs(DravikKnobs{"9", true});
    EXPECT_EQ(service_.HandleMessage(Text("EnumDisplays")), Text("9"));
    const Bytes getVersion = {0x51, 0x82, 0x01, 0xDF, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0xDF};
    EXPECT_TRUE(service_.HandleWrite(Dravik::EncodeWrite(1, getVersion)));
    TestClock().Advance(Platform::Milliseconds(60));
    EXPECT_FALSE(service_.HandleRead(Dravik::EncodeRead(1, 11)));
    // With the knobs cleared the same read succeeds without a new write, so the dropped read did
    // not use up the waiting reply.
    service_.SetKnobs({});
    EXPECT_TRUE(service_.HandleRead(Dravik::EncodeRead(1, 11)));
}

} // namespace
} // namespace Simulators::DisplayService
