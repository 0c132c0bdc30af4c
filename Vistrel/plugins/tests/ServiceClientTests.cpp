/*
 * Drives ServiceClient against a simulated service manager and simulated pipe servers.
 * NotifyAppState first sends the service control 150 and then tries the pipe, and it succeeds if
 * the control was taken even when the pipe fails. Tests therefore look at separate traces: the
 * control log, the clock's sleeps for the tries, and the requests a server received. Servers are
 * stopped before their requests are read. The last test checks a registry key filter and needs no
 * service.
 */
#include "Vistrel/plugins/ServiceClient.h"

#include "Vistrel/plugins/PipeMessage.h"

#include "Simulators/display_service/GenericPipeService.h"
#include "Simulators/display_service/ScalerPipeService.h"
#include "Simulators/display_service/SessionPipeService.h"

#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/core/LastError.h"

#include "Platform/devices/ServiceControlManager.h"
#include "Platform/pipes/NamedPipeServer.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <thread>

namespace Lumira {
namespace {

class ServiceClientTest : public Platform::Testing::PlatformTest {
protected:
    // Pipe frames are encoded with the memory protection calls, which need this module. The
    // destructor resets the service control state, so a knob set by one test does not reach the
    // next.
    ServiceClientTest() { Platform::InstallCrypt32Module(); }
    ~ServiceClientTest() override { Platform::ResetServiceControlForTest(); }
};

TEST_F(ServiceClientTest, WithoutTheServiceNothingIsSent)
{
    EXPECT_FALSE(ServiceClient::NotifyAppState(1));
    // No sleep means the call gave up before its first try at the pipe.
    EXPECT_TRUE(TestClock().Sleeps().empty());
}

TEST_F(ServiceClientTest, AServiceWithoutItsPipeIsTriedFiveTimesAndCountsItsControl)
{
    // The service is registered for as long as this object lives, but nothing serves its pipe. All
    // five tries fail, each with a sleep, and the call still returns true because control 150 was
    // delivered.
    auto registration = Platform::ServiceRegistration::Register("NKVLService", {150});
    EXPECT_TRUE(ServiceClient::NotifyAppState(1));
    EXPECT_EQ(TestClock().Sleeps().size(), 5u);
    EXPECT_EQ(Platform::ServiceControlLog("NKVLService"), std::vector<DWORD>{150});
}

TEST_F(ServiceClientTest, TheDisplayServiceTakesTheStateAndAnswersOne)
{
    // No separate registration is needed here: with this simulator running the service is known
    // and takes its control.
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    EXPECT_TRUE(ServiceClient::NotifyAppState(1));
    EXPECT_TRUE(ServiceClient::NotifyAppState(0));
    // Stopping first ends the serving, so the list read next can no longer change.
    service.Stop();
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].code, 14u);
    EXPECT_EQ(requests[0].state, 1u);
    EXPECT_EQ(requests[1].state, 0u);
    EXPECT_EQ(Platform::ServiceControlLog("NKVLService"), (std::vector<DWORD>{150, 150}));
}

TEST_F(ServiceClientTest, ProfileToolSwitchesOverNinetyNineAreRefusedNotCut)
{
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    EXPECT_FALSE(ServiceClient::RunProfileTool(std::string(100, 'x')));
    // The control log is empty too, so the length is checked before anything at all is sent.
    EXPECT_TRUE(Platform::ServiceControlLog("NKVLService").empty());
    // The return value is left unchecked; the request as received shows that all 99 characters
    // arrived.
    ServiceClient::RunProfileTool(std::string(99, 'x'));
    service.Stop();
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].code, 10u);
    EXPECT_EQ(requests[0].name, "icctool.exe");
    EXPECT_EQ(requests[0].value, std::string(99, 'x'));
}

TEST_F(ServiceClientTest, AGenericPipeServedByAnotherProcessGetsNothing)
{
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    // The pipe exists, but its server is not the service's process, so the client must not write
    // to it.
    Platform::SetServiceKnobForTest("NKVLService", Platform::ServiceKnob::OtherProcess);
    EXPECT_TRUE(ServiceClient::NotifyAppState(1)); // the control still counts
    Platform::SetServiceKnobForTest("", Platform::ServiceKnob::Absent);
    // With the service absent there is no control to deliver either, so nothing is left to count
    // as success.
    EXPECT_FALSE(ServiceClient::NotifyAppState(1));
    service.Stop();
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(ServiceClientTest, ScalerRectanglesPastEightAreDropped)
{
    auto registration = Platform::ServiceRegistration::Register("NKVLService", {150});
    Simulators::DisplayService::ScalerPipeService scaler;
    ASSERT_TRUE(scaler.Start());
    std::vector<RECT> rects(10);
    for (int i = 0; i < 10; ++i) {
        // Each rectangle is different, for example {3, 4, 103, 203} for i = 3, so a changed order
        // or a wrong choice would show below.
        rects[i] = {i, i + 1, i + 100, i + 200};
    }
    EXPECT_TRUE(ServiceClient::SendScalerRects(rects));
    // The scaler is still running, so the owner of the pipe is the only reason for the refusal.
    Platform::SetServiceKnobForTest("NKVLService", Platform::ServiceKnob::OtherProcess);
    EXPECT_FALSE(ServiceClient::SendScalerRects(rects)); // another process serves: nothing sent
    scaler.Stop();
    const auto requests = scaler.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Of ten rectangles, those with index 0 to 7 arrive, in order.
    EXPECT_EQ(requests[0], std::vector<RECT>(rects.begin(), rects.begin() + 8));
}

// A top-most window of this thread for the window operations.
HWND TopMostWindow()
{
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = "ServiceClientTestWindow";
    windowClass.lpfnWndProc = Platform::DefWindowProc;
    // The result is ignored because more than one test calls this: a class left from an earlier
    // call serves CreateWindowEx just as well.
    Platform::RegisterClassEx(windowClass);
    return Platform::CreateWindowEx(WS_EX_TOPMOST, "ServiceClientTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
}

// Reads the style from the window itself, so tests see what happened and not just what SetTopMost
// reported.
bool IsTopMost(HWND window) { return (Platform::GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

TEST_F(ServiceClientTest, WithoutTheHelperWindowTopMostIsClearedHere)
{
    HWND window = TopMostWindow();
    ASSERT_NE(window, nullptr);
    // No service is registered, so the client changes the window's style directly.
    EXPECT_TRUE(ServiceClient::SetTopMost(window, false));
    EXPECT_FALSE(IsTopMost(window));
    Platform::DestroyWindow(window);
    // The window is gone, so the direct change has nothing to act on and reports failure.
    EXPECT_FALSE(ServiceClient::SetTopMost(window, true));
}

TEST_F(ServiceClientTest, TheDisplayServicesHelperWindowTakesTopMostOverItsPipe)
{
    auto registration = Platform::ServiceRegistration::Register("NKVLService", {150});
    Simulators::DisplayService::SessionPipeService session;
    ASSERT_TRUE(session.Start());
    session.SetHelperWindow(true);
    HWND window = TopMostWindow();
    // True here means the request was handed over. The simulator only records it, so the style bit
    // below is still set.
    EXPECT_TRUE(ServiceClient::SetTopMost(window, false));
    EXPECT_TRUE(IsTopMost(window)); // the helper's business now

    // A helper window of another process is not the service's.
    Platform::SetServiceKnobForTest("NKVLService", Platform::ServiceKnob::OtherProcess);
    // The client now falls back to clearing the style itself and sends nothing, which is why one
    // request is expected in total.
    EXPECT_TRUE(ServiceClient::SetTopMost(window, false));
    EXPECT_FALSE(IsTopMost(window));
    session.Stop();
    session.SetHelperWindow(false);
    const auto requests = session.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(GetU32(requests[0], 4), 9u);
    // The record carries the window handle in four bytes, so only its low 32 bits are compared.
    // The field at 24 is the wanted state, 0 for not top-most.
    EXPECT_EQ(GetU32(requests[0], 12), static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)));
    EXPECT_EQ(GetU32(requests[0], 24), 0u);
    Platform::DestroyWindow(window);
}

TEST_F(ServiceClientTest, SecondSessionRequestsFailAfterTheirTries)
{
    auto registration = Platform::ServiceRegistration::Register("NKVLService", {150});
    std::array<std::uint8_t, ServiceClient::SessionRecordSize> record{};
    // The record starts with its own size at offset 0 and the request code at 4; the rest stays
    // zero.
    PutU32(record, 0, ServiceClient::SessionRecordSize);
    PutU32(record, 4, 25);
    EXPECT_FALSE(ServiceClient::SendSecondSessionRequest(record));
    // Nothing serves the pipe, so three tries are made, fewer than the five of the generic pipe,
    // and the field at 12 keeps its zero.
    EXPECT_EQ(TestClock().Sleeps().size(), 3u);
    EXPECT_EQ(GetU32(record, 12), 0u);
}

// A server that answers every request with a frame whose checksum is off.
TEST_F(ServiceClientTest, ABadChecksumIsATriedAgainFailure)
{
    auto registration = Platform::ServiceRegistration::Register("NKVLService", {150});
    auto server = Platform::NamedPipeServer::Create(ServiceClient::GenericPipeName, Platform::PipeMode::Message);
    ASSERT_NE(server, nullptr);
    int answered = 0;
    std::thread serving([&] {
        // Accept waits without limit and gives null once the server is stopped, which ends the
        // thread.
        while (auto connection = server->Accept(Platform::kPipeWaitForever)) {
            std::vector<std::uint8_t> frame(544);
            std::size_t read = 0;
            connection->Read(frame, read);
            std::vector<std::uint8_t> record(520, 0);
            // The answer itself says success, so a client that skipped the checksum would take the
            // first one and not try again.
            PutU32(record, 8, 1);
            auto answer = PipeMessage::Encode(record);
            Platform::CryptUnprotectMemory(answer.data(), 528, Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS);
            // Only the protection is lifted here; changing the last byte of the still scrambled
            // frame is enough to upset the checksum.
            answer[527] ^= 0x5A;
            Platform::CryptProtectMemory(answer.data(), 528, Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS);
            connection->Write(std::span<const std::uint8_t>(answer.data(), 528));
            ++answered;
        }
    });
    EXPECT_TRUE(ServiceClient::NotifyAppState(1)); // the control was taken
    // Stop has to come before join, or the thread would wait in Accept for ever. The plain counter
    // is read only after the join.
    server->Stop();
    serving.join();
    EXPECT_EQ(answered, 5);
}

} // namespace
} // namespace Lumira

namespace Lumira {
namespace {

TEST(ServiceClientKeys, OnlyTheApplicationsOwnMachineKeyIsSent)
{
    constexpr std::string_view root = "Software\\Lumira\\Norvik Vistrel";
    // The key must start with HKLM and then the root, in upper or lower case, and the root must
    // end there or at a backslash. A longer last name, a path that climbs out with "..", another
    // hive or no hive at all is refused.
    const std::pair<std::string_view, bool> cases[] = {
        {"HKLM\\Software\\Lumira\\Norvik Vistrel", true},
        {"HKLM\\software\\lumira\\norvik vistrel\\Display", true},
        {"HKLM\\Software\\Lumira\\Norvik Vistrel2", false},
        {"HKLM\\Software\\Lumira\\Norvik Vistrel\\..\\..\\Run", false},
        {"HKCU\\Software\\Lumira\\Norvik Vistrel", false},
        {"HKLM\\System\\CurrentControlSet", false},
        {"Software\\Lumira\\Norvik Vistrel", false},
    };
    for (const auto& [key, sent] : cases) {
        EXPECT_EQ(ServiceClient::IsApplicationMachineKey(key, root), sent) << key;
    }
    EXPECT_FALSE(ServiceClient::IsApplicationMachineKey("HKLM\\", ""));
}

} // namespace
} // namespace Lumira
