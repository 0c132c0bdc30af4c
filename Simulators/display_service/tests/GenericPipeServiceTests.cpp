/*
 * Checks the service's fixed-layout records mostly by passing them straight to Handle, which
 * writes its answer into the same buffer and returns what it understood. One test goes through the
 * real pipe instead, since framing is checked before a record is handled. Effects are then looked
 * for outside the record: in the registry, in the list of kept requests, or as a marker file whose
 * delay runs on the test clock.
 */
#include "Simulators/display_service/GenericPipeService.h"

#include "Vistrel/plugins/service/PipeMessage.h"

#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/pipes/NamedPipeClient.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Simulators::DisplayService {
namespace {

using Lumira::PutText;
using Lumira::PutU32;

class GenericPipeServiceTest : public Platform::Testing::PlatformTest {
protected:
    GenericPipeServiceTest() { Platform::InstallCrypt32Module(); }

    // The text fields lie end to end: key at 16 to 316, name at 316 to 416, data at 416 to 516.
    // Code 12 at offset 4 is only the starting value; tests overwrite it to send the same layout
    // as another command.
    static std::vector<std::uint8_t> WriteRequest(std::string_view key)
    {
        std::vector<std::uint8_t> record(520, 0);
        PutU32(record, 4, 12);
        PutText(record, 16, 300, key);
        PutText(record, 316, 100, "Internal_UID");
        PutText(record, 416, 100, "NVK4E21 (00000000)");
        return record;
    }

    // GoogleTest builds a new fixture for each test, so the request counts below start from zero.
    GenericPipeService service_;
};

TEST_F(GenericPipeServiceTest, MachineTextsAreWrittenOnlyUnderVistrelsKey)
{
    auto own = WriteRequest("HKLM\\Software\\Lumira\\Norvik Vistrel");
    EXPECT_EQ(service_.Handle(own).answer, 1u);
    EXPECT_EQ(Lumira::GetU32(own, 8), 1u);
    auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, VistrelMachineKey);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->GetString("Internal_UID"), "NVK4E21 (00000000)");

    // One path per way of missing the allowed key: an unrelated key, an escape through "..", a
    // sibling that merely begins with the same name, and the right path under the wrong hive.
    for (const char* path : {"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                             "HKLM\\Software\\Lumira\\Norvik Vistrel\\..\\..\\Other",
                             "HKLM\\Software\\Lumira\\Norvik Vistrel2", "HKCU\\Software\\Lumira\\Norvik Vistrel"}) {
        auto foreign = WriteRequest(path);
        EXPECT_EQ(service_.Handle(foreign).answer, 0u) << path;
    }
    // An answer of 0 alone would not show that nothing was written; the refused key must not have
    // been created either.
    EXPECT_FALSE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
}

TEST_F(GenericPipeServiceTest, MachineDataIsWrittenOnlyUnderVistrelsKey)
{
    auto own = WriteRequest("HKLM\\Software\\Lumira\\Norvik Vistrel\\Display");
    PutU32(own, 4, 13);
    EXPECT_EQ(service_.Handle(own).answer, 1u);
    auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, std::string(VistrelMachineKey) + "\\Display");
    ASSERT_TRUE(key.has_value());
    const auto data = key->GetBinary("Internal_UID");
    ASSERT_TRUE(data.has_value());
    // Code 13 stores the whole 100-byte field, not just the 18 characters of its text.
    EXPECT_EQ(data->size(), 100u);
    EXPECT_EQ((*data)[0], 'N');

    auto foreign = WriteRequest("HKLM\\Software\\Classes");
    PutU32(foreign, 4, 13);
    EXPECT_EQ(service_.Handle(foreign).answer, 0u);
}

TEST_F(GenericPipeServiceTest, WmiRequestsAnswerFromTheServicesPanel)
{
    std::vector<std::uint8_t> record(520, 0);
    PutU32(record, 4, 8);
    service_.Handle(record);
    EXPECT_EQ(Lumira::GetU32(record, 16), 11u);
    // The count is at 16 and the values follow from 20, four bytes each, so the last of the 11 is
    // at 20 + 40 = 60.
    EXPECT_EQ(Lumira::GetU32(record, 20 + 4 * 10), 100u);

    PutU32(record, 4, 9);
    // The previous answer left its count here; for code 9 the same offset carries the value to
    // set.
    PutU32(record, 16, 70);
    EXPECT_EQ(service_.Handle(record).answer, 1u);
    PutU32(record, 4, 7);
    service_.Handle(record);
    EXPECT_EQ(Lumira::GetU32(record, 16), 70u);
}

TEST_F(GenericPipeServiceTest, TheProfileToolIsRecordedAndAnswered)
{
    auto record = WriteRequest("");
    PutU32(record, 4, 10);
    const GenericRequest request = service_.Handle(record);
    EXPECT_EQ(request.answer, 1u);
    EXPECT_EQ(request.name, "Internal_UID");
    EXPECT_EQ(service_.Requests().size(), 1u);
}

TEST_F(GenericPipeServiceTest, AFrameThatIsNoMessageIsDroppedUnanswered)
{
    ASSERT_TRUE(service_.Start());
    // A protected frame whose sum is off. Plain noise would not do: it is
    // unprotected with this run's key, and one time in 256 its sum comes out right.
    std::vector<std::uint8_t> noise = Lumira::PipeMessage::Encode(WriteRequest(""));
    noise.resize(Lumira::PipeMessage::FrameSize(520));
    ASSERT_TRUE(Platform::CryptUnprotectMemory(noise.data(), static_cast<DWORD>(noise.size()),
                                               Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS));
    // XOR with a nonzero value changes the byte whatever it held. The frame has to be unprotected
    // first and protected again with the same flag, so that only the sum is wrong when the service
    // opens it.
    noise.back() ^= 0x5A;
    ASSERT_TRUE(Platform::CryptProtectMemory(noise.data(), static_cast<DWORD>(noise.size()),
                                             Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS));
    std::vector<std::uint8_t> reply(544);
    std::size_t read = 0;
    EXPECT_FALSE(Platform::CallNamedPipe("\\\\.\\pipe\\Tarvo_REQ_GENERIC_Service_NKVL", noise, reply, read,
                                         Platform::Milliseconds(15000)));
    service_.Stop();
    // The frame was not just left unanswered: it never became a request.
    EXPECT_TRUE(service_.Requests().empty());
}

std::vector<std::uint8_t> ToolRequest(std::string_view switches)
{
    std::vector<std::uint8_t> record(520, 0);
    PutU32(record, 0, 520);
    PutU32(record, 4, 10);
    PutText(record, 316, 100, "icctool.exe");
    PutText(record, 416, 100, switches);
    return record;
}

bool MarkerPresent()
{
    const std::string marker =
        Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData) + "\\Lumira\\Tintara\\shared\\calcomplete.done";
    return Platform::GetFileAttributes(marker) != INVALID_FILE_ATTRIBUTES;
}

// Nothing removes the marker between the steps, so the two cases that must leave none come before
// the one that writes it. "/lsrgb" and "/isrgb" differ only in their first letter, and only the
// second counts as a calibration.
TEST_F(GenericPipeServiceTest, OnlyACalibrationLeavesItsMarkerAndOnlyWhenTheToolFinishes)
{
    service_.SetCalibrationDelay(Platform::Milliseconds(0));
    auto load = ToolRequest("/lsrgb SDC416C 10");
    EXPECT_EQ(service_.Handle(load).answer, 1u);
    EXPECT_FALSE(MarkerPresent());

    // With no delay set the tool never finishes, yet the request is still answered with 1.
    service_.SetCalibrationDelay(std::nullopt);
    auto never = ToolRequest("/isrgb SDC416C");
    EXPECT_EQ(service_.Handle(never).answer, 1u);
    EXPECT_FALSE(MarkerPresent());

    service_.SetCalibrationDelay(Platform::Milliseconds(0));
    auto install = ToolRequest("/isrgb SDC416C");
    EXPECT_EQ(service_.Handle(install).answer, 1u);
    EXPECT_TRUE(MarkerPresent());
}

TEST_F(GenericPipeServiceTest, ADelayedCalibrationMarkerWaitsForTheClock)
{
    service_.SetCalibrationDelay(Platform::Milliseconds(1500));
    auto install = ToolRequest("/i3 SDC416C");
    EXPECT_EQ(service_.Handle(install).answer, 1u);
    TestClock().Advance(Platform::Milliseconds(1000));
    EXPECT_FALSE(MarkerPresent());
    // 1000 + 500 reaches the 1500 ms delay exactly, so the marker is due at the delay itself and
    // not only after it.
    TestClock().Advance(Platform::Milliseconds(500));
    // The marker is written on the service's timer thread: give it the processor until it has.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The limit runs on the real clock, so a marker that never comes fails the check below after
    // ten seconds instead of hanging the test.
    while (!MarkerPresent() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(MarkerPresent());
}

} // namespace
} // namespace Simulators::DisplayService
