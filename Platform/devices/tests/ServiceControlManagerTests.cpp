/*
 * Runs the service control manager from both sides: a service is registered, by this process or a
 * child, and then opened and sent codes as a client would. Some tests write the registration file
 * directly, to show that its contents alone do not make a service run and that odd numbers in it
 * are not taken for valid ones. The fixture clears the knobs after each test, so one test's
 * refusals do not reach the next.
 */
#include "Platform/devices/ServiceControlManager.h"

#include "Platform/core/LastError.h"
#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/HeldFile.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace Platform {
namespace {

class ServiceControlManagerTest : public Testing::PlatformTest {
protected:
    // A derived destructor runs before its base's, so this reset happens while the PlatformTest
    // part still exists.
    ~ServiceControlManagerTest() override { ResetServiceControlForTest(); }

    // The manager and the service, or null for the service.
    SC_HANDLE Open(std::string_view name)
    {
        manager_ = OpenSCManager(SC_MANAGER_CONNECT);
        return manager_ == nullptr ? nullptr : OpenService(manager_, name, SERVICE_USER_DEFINED_CONTROL);
    }

    SC_HANDLE manager_ = nullptr;
};

TEST_F(ServiceControlManagerTest, ARegisteredServiceTakesItsControlsAndLogsThem)
{
    // The object must live to the end of the test, because the service counts as registered only
    // while it does.
    auto registration = ServiceRegistration::Register("NKVLService", {150});
    ASSERT_NE(registration, nullptr);
    SC_HANDLE service = Open("NKVLService");
    ASSERT_NE(service, nullptr);
    SERVICE_STATUS status;
    EXPECT_TRUE(ControlService(service, 150, &status));
    EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
    // 151 lies in the user-defined range, so it is refused only because the service did not list
    // it.
    EXPECT_FALSE(ControlService(service, 151, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SERVICE_CONTROL);
    // The refused 151 must leave no trace in the log.
    EXPECT_EQ(ServiceControlLog("NKVLService"), std::vector<DWORD>{150});
    EXPECT_EQ(QueryServiceProcessId(service), static_cast<std::uint32_t>(::getpid()));
    EXPECT_TRUE(CloseServiceHandle(service));
    // A closed handle is refused even though the service itself is still registered.
    EXPECT_FALSE(ControlService(service, 150, &status));
}

TEST_F(ServiceControlManagerTest, AnUnregisteredServiceDoesNotOpen)
{
    {
        // The inner scope destroys the registration at once, so the open below finds a service
        // that existed and is gone.
        auto registration = ServiceRegistration::Register("NKVLService", {150});
    }
    EXPECT_EQ(Open("NKVLService"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
    // Names that look like paths are refused with either slash, when opening and when registering.
    EXPECT_EQ(Open("..\\x"), nullptr);
    EXPECT_EQ(ServiceRegistration::Register("../x", {150}), nullptr);
}

// Any process of the user can write a registration: a number past 32 bits
// must not be cut to another process's pid or to a control it accepts.
TEST_F(ServiceControlManagerTest, ARegistrationWithNumbersPast32BitsIsNotCutToOthers)
{
    const auto file = StateRoot() / "services" / "nkvlservice.json";
    ASSERT_TRUE(CreateDirectoryChain(file.parent_path()));
    // 4294967297 is 2^32 + 1, so keeping only the low 32 bits would leave 1.
    ASSERT_TRUE(WriteFileAtomic(file, R"({"pid":4294967297,"controls":[150]})")); // would be pid 1, which runs
    EXPECT_EQ(Open("NKVLService"), nullptr);

    const std::string own = std::to_string(::getpid());
    // The file is held and names this process, so the service opens and only the controls are in
    // question. None may count as 150: the first is 2^32 + 150, the second is written as a
    // floating-point number, the third is a string.
    auto held = HeldFile::Write(file, R"({"pid":)" + own + R"(,"controls":[4294967446,1.5e2,"150"]})");
    ASSERT_TRUE(held);
    SC_HANDLE service = Open("NKVLService");
    ASSERT_NE(service, nullptr);
    SERVICE_STATUS status;
    EXPECT_FALSE(ControlService(service, 150, &status)) << "2^32 + 150 was taken for 150";
    EXPECT_TRUE(CloseServiceHandle(service));
}

// The process id a registration names proves nothing: the service runs only
// while its process holds the registration.
TEST_F(ServiceControlManagerTest, AServiceWhoseProcessEndedOrWhosePidWasGivenAgainDoesNotRun)
{
    // release() gives up ownership without destroying the object, so the child keeps holding the
    // registration after the lambda returns.
    Testing::HeldChild service([] { return ServiceRegistration::Register("NKVLService", {150}).release() ? 0 : 1; });
    ASSERT_EQ(service.Ready(), 0);
    SC_HANDLE handle = Open("NKVLService");
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(ControlService(handle, 150, nullptr));
    EXPECT_EQ(QueryServiceProcessId(handle), static_cast<std::uint32_t>(service.Pid()));

    service.Kill(); // dead, not yet reaped
    // The handle was opened while the service ran, so this shows the state is checked on each call
    // and not just at opening.
    EXPECT_FALSE(ControlService(handle, 150, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
    EXPECT_EQ(QueryServiceProcessId(handle), std::nullopt);

    // The registration left behind, now naming a process that runs but never registered.
    Testing::HeldChild other([] { return 0; });
    ASSERT_EQ(other.Ready(), 0);
    const auto file = StateRoot() / "services" / "nkvlservice.json";
    // The file now names a live process, but nobody holds it, so the old handle must still report
    // the service as not active.
    ASSERT_TRUE(WriteFileAtomic(file, R"({"pid":)" + std::to_string(other.Pid()) + R"(,"controls":[150]})"));
    EXPECT_FALSE(ControlService(handle, 150, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
    EXPECT_EQ(QueryServiceProcessId(handle), std::nullopt);
    EXPECT_TRUE(CloseServiceHandle(handle));
}

TEST_F(ServiceControlManagerTest, KnobsMakeTheServiceAbsentOrRefusedAndTheManagerRefused)
{
    // The registration stays valid throughout, so each failure below comes from the knob alone.
    auto registration = ServiceRegistration::Register("NKVLService", {150});
    SetServiceKnobForTest("NKVLService", ServiceKnob::Absent);
    EXPECT_EQ(Open("NKVLService"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
    SetServiceKnobForTest("NKVLService", ServiceKnob::Refused);
    EXPECT_EQ(Open("NKVLService"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A new knob replaces the earlier one for the same name: the service opens again after
    // Refused.
    SetServiceKnobForTest("NKVLService", ServiceKnob::OtherProcess);
    SC_HANDLE service = Open("NKVLService");
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(ControlService(service, 150, nullptr));
    // The service was registered by this process, so without the knob this would be getpid().
    EXPECT_EQ(QueryServiceProcessId(service), static_cast<std::uint32_t>(::getppid()));
    SetServiceKnobForTest("", ServiceKnob::Refused);
    EXPECT_EQ(OpenSCManager(SC_MANAGER_CONNECT), nullptr);
}

} // namespace
} // namespace Platform
