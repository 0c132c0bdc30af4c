/*
 * Drives the service client against pipes served in the test process and a simulated service
 * control manager. For a generic request the record's size is checked, the service is looked up
 * and woken with control 150, and the frame is exchanged in up to five tries until a valid answer
 * to that very request comes. The simulators keep what reached them, while the control log and the
 * clock's sleeps show how far a call got when nothing did. The last tests cover two helpers that
 * need no pipe, one reading brightness levels and one judging registry keys.
 */
#include "Vistrel/plugins/service/ServiceClient.h"

#include "Vistrel/plugins/service/GenericPipeRecord.h"
#include "Vistrel/plugins/service/PipeMessage.h"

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

#include <atomic>
#include <thread>

namespace Lumira {
namespace {

class ServiceClientTest : public Platform::Testing::PlatformTest {
protected:
    // Requests and answers are protected through Crypt32, so without the module no frame could be
    // made.
    ServiceClientTest() { Platform::InstallCrypt32Module(); }
    // Service knobs live outside the fixture; a test that sets OtherProcess, Absent or Refused
    // would otherwise hand it on to the next one.
    ~ServiceClientTest() override { Platform::ResetServiceControlForTest(); }
};

TEST_F(ServiceClientTest, WithoutTheServiceNothingIsSent)
{
    EXPECT_FALSE(ServiceClient::NotifyAppState(1));
    // A service that is not there ends the call without a single wait, unlike a missing pipe,
    // which is tried again.
    EXPECT_TRUE(TestClock().Sleeps().empty());
}

// Taking the wake-up control is no answer: without one the state was not taken.
TEST_F(ServiceClientTest, AServiceWithoutItsPipeIsTriedFiveTimesAndFails)
{
    auto registration = Platform::ServiceRegistration::Register("NKVLService", {150});
    EXPECT_FALSE(ServiceClient::NotifyAppState(1));
    // Five waits mean one for each try, and the single 150 in the log shows that the service is
    // woken once per call, not once per try.
    EXPECT_EQ(TestClock().Sleeps().size(), 5u);
    EXPECT_EQ(Platform::ServiceControlLog("NKVLService"), std::vector<DWORD>{150});
}

TEST_F(ServiceClientTest, TheDisplayServiceTakesTheStateAndAnswersOne)
{
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    EXPECT_TRUE(ServiceClient::NotifyAppState(1));
    EXPECT_TRUE(ServiceClient::NotifyAppState(0));
    service.Stop();
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].code, 14u);
    EXPECT_EQ(requests[0].state, 1u);
    EXPECT_EQ(requests[1].state, 0u);
    // The second call wakes the service again, although the first has just done so.
    EXPECT_EQ(Platform::ServiceControlLog("NKVLService"), (std::vector<DWORD>{150, 150}));
}

TEST_F(ServiceClientTest, IccToolSwitchesOverNinetyNineAreRefusedNotCut)
{
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    // The length is checked before the service is touched, so the control log is still empty
    // afterwards. Switches cut to 99 characters could mean something else to the tool.
    EXPECT_FALSE(ServiceClient::RunIccTool(std::string(100, 'x')));
    EXPECT_TRUE(Platform::ServiceControlLog("NKVLService").empty());
    EXPECT_TRUE(ServiceClient::RunIccTool(std::string(99, 'x')));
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
    // The pipe is up and would answer; what no longer matches is the process registered for the
    // service. The check has to come before the write, since a request cannot be taken back once
    // it is sent.
    Platform::SetServiceKnobForTest("NKVLService", Platform::ServiceKnob::OtherProcess);
    EXPECT_FALSE(ServiceClient::NotifyAppState(1));
    EXPECT_FALSE(ServiceClient::RunIccTool("/lsrgb NVK0A0A 1"));
    Platform::SetServiceKnobForTest("", Platform::ServiceKnob::Absent);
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
        // The edges differ for each i, so the comparison below proves that the first eight
        // rectangles were sent, and in order.
        rects[i] = {i, i + 1, i + 100, i + 200};
    }
    EXPECT_TRUE(ServiceClient::SendScalerRects(rects));
    // An empty list is a request of its own: it is sent and answered, not skipped.
    EXPECT_TRUE(ServiceClient::SendScalerRects({}));
    Platform::SetServiceKnobForTest("NKVLService", Platform::ServiceKnob::OtherProcess);
    EXPECT_FALSE(ServiceClient::SendScalerRects(rects)); // another process serves: nothing sent
    scaler.Stop();
    const auto requests = scaler.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], std::vector<RECT>(rects.begin(), rects.begin() + 8));
    EXPECT_TRUE(requests[1].empty());
}

// A generic pipe of this process that answers every request with `status`
// under the request's size and code, its checksum spoilt or its code another
// when asked.
class AnsweringServer {
public:
    AnsweringServer(std::uint32_t status, bool badChecksum, bool otherCode = false)
        : server_(Platform::NamedPipeServer::Create(ServiceClient::GenericPipeName, Platform::PipeMode::Message))
    {
        // Without a pipe no thread is started, so a test has to ask Serving before it counts on
        // answers.
        if (!server_) {
            return;
        }
        // The settings are captured by value because the thread goes on after the constructor's
        // parameters are gone.
        serving_ = std::thread([this, status, badChecksum, otherCode] {
            while (auto connection = server_->Accept(Platform::kPipeWaitForever)) {
                std::vector<std::uint8_t> frame(544);
                std::size_t read = 0;
                if (!connection->Read(frame, read)) {
                    continue; // a client that sent nothing gets nothing
                }
                // Cut to the bytes read, because Unprotect judges a frame by its length.
                frame.resize(read);
                std::vector<std::uint8_t> record(520, 0);
                if (PipeMessage::Unprotect(frame) && frame.size() >= 8) {
                    PutU32(record, 0, GetU32(frame, 0));
                    // An answer must carry the request's code to be accepted; otherCode turns 15
                    // into 16 and leaves the rest of the frame valid.
                    PutU32(record, 4, GetU32(frame, 4) + (otherCode ? 1 : 0));
                }
                PutU32(record, 8, status);
                auto answer = PipeMessage::Encode(record);
                // Protection is lifted, the frame's last byte changed and protection put back, so
                // the client can still unprotect the answer and it is the checksum that fails.
                if (badChecksum) {
                    EXPECT_TRUE(
                        Platform::CryptUnprotectMemory(answer.data(), 528, Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS));
                    answer[527] ^= 0x5A;
                    EXPECT_TRUE(
                        Platform::CryptProtectMemory(answer.data(), 528, Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS));
                }
                // A client that gave up takes its answer with it; the client's side is what is tested.
                static_cast<void>(connection->Write(std::span<const std::uint8_t>(answer.data(), 528)));
                ++answered;
            }
        });
    }
    ~AnsweringServer() { Stop(); }
    void Stop()
    {
        // Stopping the pipe lets the waiting Accept return nothing, which ends the loop and makes
        // the join possible. A second call, from the destructor, finds nothing left to join.
        if (server_) {
            server_->Stop();
        }
        if (serving_.joinable()) {
            serving_.join();
        }
    }
    bool Serving() const { return server_ != nullptr; }

    // Counts the answers written, not the requests accepted; the serving thread raises it, so the
    // total is final only after Stop.
    std::atomic<int> answered{0};

private:
    std::unique_ptr<Platform::NamedPipeServer> server_;
    std::thread serving_;
};

std::array<std::uint8_t, GenericPipe::RecordSize> GenericRecord(std::uint32_t code)
{
    // The braces zero the record, so the status at byte 8 starts as 0 and shows whether an answer
    // was copied in. The size word must be RecordSize or the client refuses the record.
    std::array<std::uint8_t, GenericPipe::RecordSize> record{};
    PutU32(record, 0, GenericPipe::RecordSize);
    PutU32(record, 4, code);
    return record;
}

TEST_F(ServiceClientTest, ABadChecksumIsATriedAgainFailure)
{
    auto registration = Platform::ServiceRegistration::Register("NKVLService", {150});
    AnsweringServer server(1, true);
    ASSERT_TRUE(server.Serving());
    EXPECT_FALSE(ServiceClient::NotifyAppState(1)); // only bad answers came
    auto record = GenericRecord(15);
    EXPECT_FALSE(ServiceClient::SendGenericRequest(record));
    server.Stop();
    // Five tries for the application state and five for the generic request, each of them answered
    // with a bad sum.
    EXPECT_EQ(server.answered.load(), 10);
}

// A frame whose sum matches by chance, or the answer to another request, is
// no answer: the record keeps the request and the try is repeated.
TEST_F(ServiceClientTest, AnAnswerToAnotherRequestIsATriedAgainFailure)
{
    auto registration = Platform::ServiceRegistration::Register("NKVLService", {150});
    AnsweringServer server(1, false, true);
    ASSERT_TRUE(server.Serving());
    auto record = GenericRecord(15);
    EXPECT_FALSE(ServiceClient::SendGenericRequest(record));
    server.Stop();
    // All five answers carry status 1 but code 16 instead of 15. None is copied in, so the record
    // still holds code 15 and status 0.
    EXPECT_EQ(server.answered.load(), 5);
    EXPECT_EQ(GetU32(record, 4), 15u);
    EXPECT_EQ(GetU32(record, 8), 0u);
}

// The plug-in's requests read the low 16 bits of the status; the
// application's own requests the whole word.
TEST_F(ServiceClientTest, StatusWordsAreComparedAsEachSenderReadsThem)
{
    auto registration = Platform::ServiceRegistration::Register("NKVLService", {150});
    // The value 0x00020001 tells the two readings apart: its low 16 bits are 1, so the generic
    // request succeeds, while the whole word is 131073 and the application state fails.
    const struct {
        const char* name;
        std::uint32_t status;
        bool request;
        bool appState;
    } cases[] = {
        {"one", 1, true, true},
        {"one with high bits", 0x00020001, true, false},
        {"zero", 0, false, false},
        {"two", 2, false, false},
    };
    for (const auto& c : cases) {
        // Each case has its own server, whose destructor stops it at the end of the pass, before
        // the next one takes the same pipe name.
        AnsweringServer server(c.status, false);
        ASSERT_TRUE(server.Serving()) << c.name;
        auto record = GenericRecord(15);
        EXPECT_EQ(ServiceClient::SendGenericRequest(record), c.request) << c.name;
        // A valid answer is copied into the record even when its status means failure, so a caller
        // can still read the status after false.
        EXPECT_EQ(GetU32(record, 8), c.status) << c.name; // the answer replaced the record
        EXPECT_EQ(ServiceClient::NotifyAppState(1), c.appState) << c.name;
    }
}

TEST_F(ServiceClientTest, AGenericRecordOfAnotherSizeLeavesTheServiceManagerAlone)
{
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    // Taken after the start, so that only openings made by the request itself can change the
    // count.
    const std::size_t opens = Platform::ServiceManagerOpensForTest();
    auto record = GenericRecord(15);
    // Only the size word is changed, the array keeps its length. The request is turned away on
    // that word, before the manager is opened.
    PutU32(record, 0, 512);
    EXPECT_FALSE(ServiceClient::SendGenericRequest(record));
    EXPECT_EQ(Platform::ServiceManagerOpensForTest(), opens);
    EXPECT_TRUE(Platform::ServiceControlLog("NKVLService").empty());
    service.Stop();
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(ServiceClientTest, EveryGenericRequestWakesTheServiceFirst)
{
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    for (std::uint32_t code : {3u, 15u, 18u}) {
        auto record = GenericRecord(code);
        EXPECT_TRUE(ServiceClient::SendGenericRequest(record)) << code;
        // Compared after each request, so that a wake-up left out once and doubled later cannot
        // even out in the total.
        EXPECT_EQ(Platform::ServiceControlLog("NKVLService").size(), service.Requests().size()) << code;
    }
    EXPECT_EQ(Platform::ServiceControlLog("NKVLService"), (std::vector<DWORD>{150, 150, 150}));
}

// Without the manager no server can be checked against the service's
// process, so nothing is sent at all.
TEST_F(ServiceClientTest, WithoutTheServiceManagerNoGenericRequestIsSent)
{
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    // The service and its pipe keep running, so a request would arrive if the client went on
    // without the process check.
    Platform::SetServiceKnobForTest("", Platform::ServiceKnob::Refused);
    auto record = GenericRecord(15);
    EXPECT_FALSE(ServiceClient::SendGenericRequest(record));
    service.Stop();
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(ServiceClientTest, AnAnswerLeftUnprotectedIsRefused)
{
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    // The simulator takes the request but answers without protection. The client treats that as no
    // answer and tries again, so five requests arrive and the status stays 0.
    service.SetAnswerKnob(Simulators::DisplayService::AnswerKnob::ProtectionMissing);
    auto record = GenericRecord(18);
    PutU32(record, 16, 1);
    EXPECT_FALSE(ServiceClient::SendGenericRequest(record));
    EXPECT_EQ(GetU32(record, 8), 0u);
    service.Stop();
    EXPECT_EQ(service.Requests().size(), 5u);
}

TEST_F(ServiceClientTest, WithoutProtectionNoRequestLeaves)
{
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    // Encode has no frame to give in this state, and the plain record must not be written in its
    // place.
    Platform::SetMemoryProtectionKnobForTest(Platform::MemoryProtectionKnob::Missing);
    auto record = GenericRecord(15);
    EXPECT_FALSE(ServiceClient::SendGenericRequest(record));
    // Put back here because the fixture resets the service control only.
    Platform::SetMemoryProtectionKnobForTest(Platform::MemoryProtectionKnob::Normal);
    service.Stop();
    EXPECT_TRUE(service.Requests().empty());
}

TEST(ServiceClientReplies, BrightnessLevelsAreReadToTheirCountAndTheRecord)
{
    // The count is at byte 16 and the levels follow from 20, four bytes each: (520 - 20) / 4 = 125
    // fit the full record and (40 - 20) / 4 = 5 the short one. In 16 bytes the count itself lies
    // outside and reads as 0. The huge count would wrap if multiplied by four in 32 bits.
    const struct {
        const char* name;
        std::size_t recordSize;
        std::uint32_t count;
        std::size_t expected;
    } cases[] = {
        {"none", 520, 0, 0},
        {"eleven", 520, 11, 11},
        {"all that fit", 520, 125, 125},
        {"more than fit", 520, 126, 125},
        {"a huge count", 520, 0xFFFFFFFF, 125},
        {"a short record", 40, 11, 5},
        {"no room for the count", 16, 11, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> record(c.recordSize, 0);
        PutU32(record, 16, c.count);
        // Each slot with room is filled whatever the count says, so a reader that ignored the
        // count would return too many levels. In 520 bytes the last is i = 124, which ends exactly
        // at the record's end.
        for (std::size_t i = 0; 20 + 4 * i + 4 <= record.size(); ++i) {
            PutU32(record, 20 + 4 * i, static_cast<std::uint32_t>(i * 10));
        }
        const auto levels = ServiceClient::ReadBrightnessLevels(record);
        ASSERT_EQ(levels.size(), c.expected) << c.name;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(levels[i], static_cast<std::int32_t>(i * 10)) << c.name;
        }
    }
}

} // namespace
} // namespace Lumira

namespace Lumira {
namespace {

TEST(ServiceClientKeys, OnlyTheApplicationsOwnMachineKeyIsSent)
{
    // The root names no hive, so a key has to put HKLM in front of it. Letter case does not
    // matter. A longer key must go on with a backslash, which is why Vistrel2 fails, and one with
    // .. steps is refused although it begins with the root.
    constexpr std::string_view root = "Software\\Lumira\\Norvik Vistrel";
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
