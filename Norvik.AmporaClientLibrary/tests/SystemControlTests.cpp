/*
 * Drives the device-mode and OLED operations of SystemControlViewModel, first against simulated
 * firmware and then against scripted service replies. Mode changes are checked through the
 * firmware's write log and the value read back, OLED switching through the list of registered
 * background tasks. The scripted tests give the operations the same reply text to show that they
 * read it differently. Tests that need the service to be unreachable set the open status before
 * creating the view model, because the road is settled by then.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/SystemControlViewModel.h"
#include "Norvik.AmporaClientLibrary/tests/LibraryTestSupport.h"
#include "Platform/power/EnergySaver.h"
#include "Platform/winrt/BackgroundTasks.h"

#include <gtest/gtest.h>

#include <atomic>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using Platform::Background::BackgroundTaskRegistration;
using Simulators::Service::FirmwareCommandType::DeviceMode;
using ViewModel::DeviceModes;
using ViewModel::SystemControlViewModel;
using ModeResult = std::pair<bool, DeviceModes>;

// Copies the registrations, so an entry can still be examined after its task is removed. A double
// registration shows up as a size of 2.
std::vector<BackgroundTaskRegistration> OledTasks()
{
    std::vector<BackgroundTaskRegistration> found;
    for (auto& task : BackgroundTaskRegistration::AllTasks()) {
        if (task.Name == "OLEDBackgroundTask") {
            found.push_back(task);
        }
    }
    return found;
}

class SystemControlFirmwareTest : public FirmwareLibraryTest {
protected:
    void TearDown() override
    {
        // An observer can hold references to locals of a test that has ended, so it is dropped
        // before the base class tears down the rest.
        service.Firmware().SetChangeObserver(nullptr);
        FirmwareLibraryTest::TearDown();
    }

    // Walks the write log from its end and returns the first byte of the latest DeviceMode write
    // that has input. Writes of other commands and writes without input are skipped; nullopt means
    // no such write was found.
    std::optional<std::uint8_t> LastModeWritten()
    {
        const auto writes = service.Firmware().Writes();
        for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
            if (it->commandType == DeviceMode && !it->input.empty()) {
                return it->input[0];
            }
        }
        return std::nullopt;
    }
};

TEST_F(SystemControlFirmwareTest, EachModeIsWrittenAsItsTextAndReadBack)
{
    SystemControlViewModel model;
    ASSERT_TRUE(CommonViewModel::IsBraxisAccess);
    struct Case {
        DeviceModes asked;
        std::uint8_t written;
        ModeResult result;
    };
    // Requests without a mode of their own fall back to 6: BatterySaver and the undefined value 42
    // are both written as 6, read back as Veyra and reported as success. The returned mode can
    // therefore differ from the one asked for.
    const Case cases[] = {
        {DeviceModes::Cool, 2, {true, DeviceModes::Cool}},
        {DeviceModes::Quiet, 5, {true, DeviceModes::Quiet}},
        {DeviceModes::Performance, 4, {true, DeviceModes::Performance}},
        {DeviceModes::Veyra, 6, {true, DeviceModes::Veyra}},
        {DeviceModes::BatterySaver, 6, {true, DeviceModes::Veyra}},
        {DeviceModes{42}, 6, {true, DeviceModes::Veyra}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.asked));
        EXPECT_EQ(model.SetDeviceMode(c.asked).get(), c.result);
        EXPECT_EQ(LastModeWritten(), c.written);
        EXPECT_EQ(model.GetCurrentDeviceMode().get(), c.result.second);
    }
}

TEST_F(SystemControlFirmwareTest, AReadBackOutsideTheModesIsAFailureAndReadsAsVeyra)
{
    SystemControlViewModel model;
    // The observer writes to the firmware itself; the flag ends the recursion if that write
    // notifies it again.
    bool rewriting = false;
    service.Firmware().SetChangeObserver([&] {
        if (!rewriting) {
            rewriting = true;
            // Overwrites the 2 just written for Cool with 3, which matches none of the written
            // modes, so the read-back cannot confirm the change.
            service.Firmware().SetBiosWmiBuffer(Simulators::Service::kBiosWmiRead, DeviceMode, {3});
            rewriting = false;
        }
    });
    // The same stored 3 gives two results: setting reports failure with DeviceModes{0}, while
    // reading falls back to Veyra. The mode in a failed pair is therefore not the current mode.
    EXPECT_EQ(model.SetDeviceMode(DeviceModes::Cool).get(), (ModeResult{false, DeviceModes{0}}));
    EXPECT_EQ(model.GetCurrentDeviceMode().get(), DeviceModes::Veyra);
}

TEST_F(SystemControlFirmwareTest, OnTheAppServiceRoadNothingIsWrittenAndTheModeIsVeyra)
{
    // Has to come before the model is created, since IsBraxisAccess is already expected to be
    // false right after that.
    service.Knobs().SetOpenStatus(std::string(kSysInfo), 5);
    ScriptedDesktopComponent component([](const Platform::ValueSet&) {
        return std::optional<Platform::ValueSet>(Texts({{"response", "2"}, {"qev", "False"}}));
    });
    SystemControlViewModel model;
    ASSERT_FALSE(CommonViewModel::IsBraxisAccess);
    EXPECT_EQ(model.SetDeviceMode(DeviceModes::Cool).get(), (ModeResult{false, DeviceModes{0}}));
    EXPECT_EQ(model.GetCurrentDeviceMode().get(), DeviceModes::Veyra);
    // The component would have answered "2", yet it received no request, so Veyra above is a
    // fallback and not a mode that was read.
    EXPECT_TRUE(component.Received().empty());
    EXPECT_FALSE(LastModeWritten());
}

TEST_F(SystemControlFirmwareTest, SwitchingOnTwiceRegistersOneHourlyTaskAndOffRemovesIt)
{
    SystemControlViewModel model;
    EXPECT_TRUE(model.IsOledSupported());
    EXPECT_TRUE(model.OledToggleOn());
    // The second call succeeds as well, but the count of one below shows that it adds no further
    // registration.
    EXPECT_TRUE(model.OledToggleOn());
    EXPECT_TRUE(model.GetOledToggleStatus());
    const auto tasks = OledTasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].EntryPoint, "Norvik.AmporaBackgroundTask.OLEDBackgroundTask");
    EXPECT_EQ(tasks[0].Trigger.Kind, Platform::Background::TriggerKind::Time);
    // FreshnessTime counts minutes, so 60 together with OneShot being false means one run every
    // hour.
    EXPECT_EQ(tasks[0].Trigger.FreshnessTime, 60u);
    EXPECT_FALSE(tasks[0].Trigger.OneShot);
    EXPECT_TRUE(tasks[0].Conditions.empty());
    EXPECT_TRUE(tasks[0].ForceRegistration);

    EXPECT_TRUE(model.OledToggleOff());
    EXPECT_TRUE(OledTasks().empty());
    EXPECT_FALSE(model.GetOledToggleStatus());
    // Uses the id from the copy taken before switching off, because the registration itself is
    // gone by now.
    EXPECT_EQ(Platform::Background::Testing::CancelledTasks(), std::vector<std::string>{tasks[0].TaskId});
    // Off with nothing registered still succeeds and changes nothing.
    EXPECT_TRUE(model.OledToggleOff());
    EXPECT_TRUE(OledTasks().empty());
}

TEST_F(SystemControlFirmwareTest, AnUnreachableServiceIsRefusedAndLeavesTheRegistration)
{
    service.Knobs().SetOpenStatus(std::string(kSysInfo), 5);
    SystemControlViewModel model;
    EXPECT_FALSE(model.IsOledSupported());
    EXPECT_FALSE(model.GetOledToggleStatus());
    EXPECT_FALSE(model.OledToggleOn());
    EXPECT_TRUE(OledTasks().empty());

    // Registers the task directly, because OledToggleOn refuses when the service is unreachable.
    // The failed switch-off then has a registration it must leave in place.
    model.RegisterOLEDTask();
    EXPECT_FALSE(model.OledToggleOff());
    EXPECT_EQ(OledTasks().size(), 1u);
}

TEST_F(SystemControlFirmwareTest, EnergySaverChangesReachOnlyALiveViewModel)
{
    std::atomic<int> calls{0};
    auto model = std::make_unique<SystemControlViewModel>();
    // The token stays in scope until the end of the test, so it is the destruction of the model,
    // not of the token, that silences the callback.
    auto token = model->AddBatterySaverStatusChanged([&] { ++calls; });
    Platform::Power::SetEnergySaverStatusForTest(Platform::Power::EnergySaverStatus::On);
    EXPECT_EQ(calls.load(), 1);
    model.reset();
    Platform::Power::SetEnergySaverStatusForTest(Platform::Power::EnergySaverStatus::Off);
    EXPECT_EQ(calls.load(), 1);
}

// Chosen replies of "AmporaService", as the service could give them.
class SystemControlRepliesTest : public ScriptedLibraryTest {
protected:
    // Scripts a service reply that carries the given text for one command number of the module.
    void Reply(std::uint32_t command, const std::string& result)
    {
        Script().ScriptCommand(std::string(kSysInfo), "AmporaService", command, std::nullopt,
                               Platform::Rpc::CommandScript::Reply(ResultReply(result)));
    }
};

TEST_F(SystemControlRepliesTest, EachOperationReadsItsReplyByItsOwnRule)
{
    SystemControlViewModel model;
    struct Case {
        const char* reply;
        bool supported;
        bool on;
        bool switched;
    };
    // Support needs a form of "true", the toggle counts as on for "1", and switching accepts
    // "true", "1" and "0". So "0" reads as unsupported and off, yet a switch answered with it
    // succeeds, while "FALSE" and the error text fail all four operations.
    const Case cases[] = {
        {"TRUE", true, false, true},  {"True", true, false, true},   {"true", true, false, true},
        {"1", false, true, true},     {"0", false, false, true},     {"FALSE", false, false, false},
        {"false", false, false, false}, {"failed to connect with result: 5", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The four operations below get the same text whichever of these commands they send, so
        // their results differ only by how each one reads it.
        for (std::uint32_t command : {4u, 5u, 6u, 7u}) {
            Reply(command, c.reply);
        }
        EXPECT_EQ(model.IsOledSupported(), c.supported);
        EXPECT_EQ(model.GetOledToggleStatus(), c.on);
        EXPECT_EQ(model.OledToggleOn(), c.switched);
        EXPECT_EQ(OledTasks().size(), c.switched ? 1u : 0u);
        EXPECT_EQ(model.OledToggleOff(), c.switched);
        // Holds for rows whose switch failed too, since their switch-on registered nothing. The
        // next row therefore starts without a task.
        EXPECT_TRUE(OledTasks().empty());
    }
}

TEST_F(SystemControlRepliesTest, AServiceErrorIsFalseAndRegistersNothing)
{
    SystemControlViewModel model;
    // Status 5 fails the call itself, so there is no reply text to read; the operations must turn
    // that into false and not let an exception out.
    for (std::uint32_t command : {4u, 5u, 7u}) {
        Script().ScriptCommand(std::string(kSysInfo), "AmporaService", command, std::nullopt,
                               Platform::Rpc::CommandScript::Status(5));
    }
    EXPECT_FALSE(model.IsOledSupported());
    EXPECT_FALSE(model.GetOledToggleStatus());
    EXPECT_FALSE(model.OledToggleOn());
    EXPECT_TRUE(OledTasks().empty());
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
