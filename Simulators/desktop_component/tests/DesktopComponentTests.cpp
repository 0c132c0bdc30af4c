/*
 * Tests the desktop component inside the test process, with the library's settings client at the
 * other end of an in-process connection pair. A call such as ServiceGetKrel travels from the
 * library over the package end to the component, which asks the simulated service installed as the
 * in-process RPC server, and the reply comes back the same way. The library keeps its connection
 * and validation status in state shared by the process, so the fixture resets them around each
 * test. One test skips the connection and calls Answer directly.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/SettingsReply.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/PackageIdentity.h"
#include "Simulators/desktop_component/DesktopComponent.h"
#include "Simulators/service/ServiceRpcServer.h"
#include "Simulators/service/SimulatedService.h"

#include <gtest/gtest.h>

namespace Simulators::DesktopComponent {
namespace {

using Norvik::AmporaClientLibrary::KRELAccess::AppServiceAccess;
using Norvik::AmporaClientLibrary::KRELAccess::PowerAccesser;
using Norvik::AmporaClientLibrary::KRELAccess::SettingsReplyError;
using Norvik::AmporaClientLibrary::ViewModel::CommonViewModel;

constexpr const char* kService = "NorvikAmporaDesktopService";

class DesktopComponentTest : public Platform::Testing::PlatformTest {
protected:
    // Connect comes last because resetting the shared state afterwards could undo the connection
    // it hands to the library.
    void SetUp() override
    {
        Service::InstallServiceInProcess(service);
        CommonViewModel::ResetSharedStateForTest();
        Connect(Platform::PackageIdentity::FamilyName());
    }

    void TearDown() override
    {
        // The component goes first: its destructor lets a request in progress finish, and that
        // request may still need the RPC server removed below. Removing the server keeps later
        // tests from reaching a service that is destroyed with this fixture.
        component.reset();
        CommonViewModel::ResetSharedStateForTest();
        Platform::Rpc::InstallInProcessServer(nullptr);
    }

    // The package (serving end, kept by the library) and the component (calling end).
    void Connect(const std::string& packageFamily, DesktopComponentKnobs knobs = {})
    {
        // Drops any earlier component before its connection is replaced, so a test can call
        // Connect again after SetUp.
        component.reset();
        // Only the package's family varies. The component's own family stays that of this process,
        // so passing another name yields a package it must not answer.
        auto [package, desktop] =
            Platform::AppServiceConnection::CreateInProcessPair(kService, packageFamily, Platform::PackageIdentity::FamilyName());
        desktopEnd = desktop;
        // The component is listening before the library gets its end, so the first request already
        // finds someone to answer it.
        component = std::make_unique<DesktopComponent>(desktopEnd, Platform::PackageIdentity::FamilyName(), knobs);
        CommonViewModel::SetAppServiceConnection(package);
    }

    // get() blocks until the reply is in and rethrows a failure, which is how SettingsReplyError
    // reaches the EXPECT_THROW checks.
    std::string Get(const char* name) { return AppServiceAccess::Instance().ServiceGetKrel(name).get(); }

    Service::SimulatedService service;
    std::shared_ptr<Platform::AppServiceConnection> desktopEnd;
    std::unique_ptr<DesktopComponent> component;
};

TEST_F(DesktopComponentTest, ThePeakShiftScheduleArrivesWithoutANamespace)
{
    auto accessor = std::make_shared<PowerAccesser>();
    // The nested parts of the schedule are optional, so each level is created on the way down to
    // Tuesday's time span.
    accessor->SetPeakValue.Input.emplace().Data.emplace().Tuesday.emplace().Timespan =
        Norvik::AmporaClientLibrary::Helpers::PowerControl::Timespan{"18:00", "21:00"};
    accessor->SetPowerValue().get();
    ASSERT_TRUE(accessor->GetPeakValueKrel && accessor->GetPeakValueKrel->Output);
    EXPECT_EQ(accessor->GetPeakValueKrel->Output->Data->Tuesday->Timespan->Stop, "21:00");
    EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 0);
    // Looks at the raw text as well, because a parsed schedule does not show whether the document
    // named a namespace.
    EXPECT_EQ(Get("PowerControl.PeakShift").find("xmlns"), std::string::npos);
}

// Two names lead to the same battery charge setting, and a name nobody knows gives an empty text
// rather than an error.
TEST_F(DesktopComponentTest, SettingNamesOfEveryCopyAreServed)
{
    struct Case {
        const char* name;
        const char* response;
    };
    for (const Case& c : {Case{"F10Setting.BatteryChargeControl", "Let Norvik manage my battery charging"},
                          Case{"PowerControl.BatteryChargeControl", "Let Norvik manage my battery charging"},
                          Case{"PowerControl.KOVAIHSSupport", "True"}, Case{"PowerControl.CheckKOVAIHS", "True"},
                          Case{"PowerControl.BatterySwitchThreshold", "80"}, Case{"No.Such.Setting", ""}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Get(c.name), c.response);
    }
    // A set that succeeds replies with the value now in force; "abc" is no device mode, so the
    // next one comes back empty.
    EXPECT_EQ(AppServiceAccess::Instance().ServiceSetKrel("F10Setting.BatteryChargeControl", "Maximize my battery health").get(),
              "Maximize my battery health");
    EXPECT_EQ(AppServiceAccess::Instance().ServiceSetKrel("PowerControl.DeviceMode", "abc").get(), "");
    EXPECT_NE(AppServiceAccess::Instance().ServiceExecuteKrel("Battery.Info").get().find("GetBatteryInfoOutput"),
              std::string::npos);
    // Built by hand and sent through SendRequest, since the ServiceGetKrel family of calls offers
    // no way to send an unknown kind.
    Platform::ValueSet unknownKind;
    unknownKind.Insert("request", std::string("dropKrel"));
    unknownKind.Insert("value", std::string("PowerControl.DeviceMode"));
    EXPECT_EQ(AppServiceAccess::Instance().SendRequest(unknownKind).get(), "");
}

// A validation request needs no "value", and its reply uses three keys of its own instead of
// "response". With the SMBIOS data cleared, "error" changes from empty to "2".
TEST_F(DesktopComponentTest, ValidationAnswersTheThreeTexts)
{
    Platform::ValueSet request;
    request.Insert("request", std::string("validateAmpora"));
    const auto reply = component->Answer(request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->TryGetString("error"), "");
    EXPECT_EQ(reply->TryGetString("peakshift"), "True");
    EXPECT_EQ(reply->TryGetString("chargeinfo"), "True");
    service.Smbios().Clear();
    EXPECT_EQ(component->Answer(request)->TryGetString("error"), "2");
}

TEST_F(DesktopComponentTest, KnobsSetTheStatusOrLeaveTheRequestUnanswered)
{
    // Each change starts from default knobs, so nothing carries over: the errorText step runs with
    // managed off again and gives status 9, not 6.
    auto with = [&](auto change) {
        DesktopComponentKnobs changed;
        change(changed);
        component->SetKnobs(changed);
    };
    with([](DesktopComponentKnobs& k) { k.managed = true; });
    EXPECT_EQ(Get("PowerControl.DeviceMode"), "0");
    EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 6);

    with([](DesktopComponentKnobs& k) { k.errorText = "0x80000004"; });
    EXPECT_EQ(Get("PowerControl.DeviceMode"), "0x80000004");
    EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 9);

    // Needed from here on, as an unanswered request ends only when its time runs out on the test
    // clock.
    TestClock().SetAutoAdvance(true);
    with([](DesktopComponentKnobs& k) { k.noAnswer = true; });
    EXPECT_THROW(Get("PowerControl.DeviceMode"), SettingsReplyError);
    // Comes last because it closes the connection for good, and no later request in this test
    // could be answered.
    with([](DesktopComponentKnobs& k) { k.closeOnRequest = true; });
    EXPECT_THROW(Get("PowerControl.DeviceMode"), SettingsReplyError);
    EXPECT_FALSE(desktopEnd->IsOpen());
}

TEST_F(DesktopComponentTest, AnotherPackageGetsNoAnswer)
{
    // Replaces the pair made by SetUp with one whose package end belongs to another family.
    Connect("Other.Package_x1y2z3");
    TestClock().SetAutoAdvance(true);
    EXPECT_THROW(Get("PowerControl.DeviceMode"), SettingsReplyError);
}

} // namespace
} // namespace Simulators::DesktopComponent
