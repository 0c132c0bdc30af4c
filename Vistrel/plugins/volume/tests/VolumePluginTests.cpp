/*
 * Runs the plugin against a simulated machine with two monitors and three audio endpoints, and
 * checks both its answers and the events it raises. Each test calls Start, which builds the
 * plugin, makes it ready and throws away the events of the start. Take then waits for the
 * platform's notices before it returns what was raised, so event lists can be compared exactly.
 * The Apply methods are often called directly because they return the level reached, which the
 * queued sets do not.
 */
#include "Vistrel/plugins/volume/VolumePlugin.h"

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/TopologyMachines.h"

#include "Platform/audio/AudioEndpoints.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <mutex>

namespace Lumira {
namespace {

namespace Audio = Platform::Audio;

const std::string Speakers = "{0.0.0.00000000}.{speakers}";
const std::string MonitorB = "{0.0.0.00000000}.{monitor-b}";
const std::string ContainerB = "{0b0b0b0b-0000-0000-0000-00000000000b}";

// Collects event names in the order raised. The mutex is needed because notices can arrive on the
// platform's thread while the test reads the list.
class VolumeEvents : public IDataEvent {
public:
    void OnDataEvent(std::uint32_t source, const DataEventArgs* args) override
    {
        if (source == VolumePlugin::Id && args) {
            std::lock_guard lock(mutex);
            names.push_back(args->name);
        }
    }
    // What was raised once the platform has delivered every change.
    std::vector<std::string> Take()
    {
        // Waits before locking, since OnDataEvent needs the same mutex to record what is still on
        // its way.
        Audio::WaitForAudioNotificationsForTest();
        std::lock_guard lock(mutex);
        // Leaves the list empty, so each call returns only what was raised since the one before.
        return std::exchange(names, {});
    }
    std::mutex mutex;
    std::vector<std::string> names;
};

class VolumePluginTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        Lumira::Testing::UseTopologyMachine();
        // Monitor B has speakers of its own; monitor A reports no container.
        ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& machine) {
            machine.FindMonitor("b")->containerId = ContainerB;
            // The unplugged endpoint shares monitor B's container but is inactive. If it were
            // enumerated, it could replace monitor B's own endpoint in the display list.
            machine.audioEndpoints = {{Speakers, "Speakers", "{00000000-0000-0000-0000-000000000001}", true},
                                      {MonitorB, "Monitor B", ContainerB, true},
                                      {"{0.0.0.00000000}.{unplugged}", "Unplugged", ContainerB, false}};
        }));
        product_.AddListener(EventType::Data, VolumePlugin::Id, &events_);
    }
    void TearDown() override
    {
        // The plugin goes first, while the product it holds as owner and the listener are still in
        // place.
        plugin_.reset();
        product_.RemoveListener(EventType::Data, VolumePlugin::Id, &events_);
    }

    VolumePlugin& Start()
    {
        plugin_ = std::make_unique<VolumePlugin>(&product_);
        plugin_->SetReady();
        events_.Take();
        return *plugin_;
    }

    Lumira::Testing::PluginTestProduct product_;
    VolumeEvents events_;
    std::unique_ptr<VolumePlugin> plugin_;
};

TEST_F(VolumePluginTest, MasterSetsAreClampedAndARefusedOneKeepsTheLevel)
{
    auto& volume = Start();
    EXPECT_EQ(volume.ApplyMasterVolume(150), 100);
    EXPECT_EQ(volume.GetMasterVolume(), 100);
    // The request goes out as -0.2 and is refused, so the answer is the 100 set before.
    EXPECT_EQ(volume.ApplyMasterVolume(-20), 100);
    EXPECT_TRUE(volume.SetMasterVolume(30));
    EXPECT_EQ(volume.GetMasterVolume(), 30);
}

TEST_F(VolumePluginTest, WithoutADefaultDeviceNothingIsSet)
{
    ASSERT_TRUE(
        Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& machine) { machine.audioEndpoints.clear(); }));
    Audio::ResetAudioForTest();
    auto& volume = Start();
    // True only says that the request was taken; the direct call below returns 0 because there is
    // no master control.
    EXPECT_TRUE(volume.SetMasterVolume(40));
    EXPECT_EQ(volume.ApplyMasterVolume(40), 0);
    EXPECT_FALSE(volume.SetMute(true));
}

TEST_F(VolumePluginTest, MuteIsAnnouncedFirstAndThenOnlyOnChanges)
{
    auto& volume = Start();
    EXPECT_TRUE(volume.SetMute(false) == false);
    // lastMute_ goes from -1 to 0 on this first notice, so the mute event comes although the
    // device was not muted before.
    EXPECT_EQ(events_.Take(), (std::vector<std::string>{"volume.volume", "volume.mute"}));
    volume.ApplyMasterVolume(20);
    EXPECT_EQ(events_.Take(), std::vector<std::string>{"volume.volume"});
    EXPECT_TRUE(volume.SetMute(true));
    EXPECT_EQ(events_.Take(), (std::vector<std::string>{"volume.volume", "volume.mute"}));
}

TEST_F(VolumePluginTest, DeviceMuteAnswersTheAddressedDevice)
{
    auto& volume = Start();
    EXPECT_TRUE(volume.SetEndpointMute(MonitorB, true));
    EXPECT_EQ(volume.GetEndpointMute(MonitorB), 1);
    // The master is still the speakers, so this shows that the mute reached monitor B alone.
    EXPECT_EQ(volume.GetMute(), 0);
    EXPECT_FALSE(volume.SetEndpointMute("{unknown}", true));
}

TEST_F(VolumePluginTest, DisplaysReachTheSpeakersInTheirMonitorsContainer)
{
    auto& volume = Start();
    const auto displays = volume.Displays();
    ASSERT_EQ(displays.size(), 2u);
    // The second adapter has index 1, and 0x10000 + (1 + 1) is 0x10002.
    EXPECT_EQ(displays[1].display, 0x10002u);
    EXPECT_EQ(displays[1].endpointId, MonitorB);
    EXPECT_TRUE(displays[0].endpointId.empty());

    EXPECT_TRUE(volume.SetDisplayVolume(0x10002, 35));
    EXPECT_EQ(volume.GetDisplayVolume(0x10002), 35);
    // Remembered so that the calls below can be shown to leave the master's level alone.
    const std::int32_t speakers = volume.GetEndpointVolume(Speakers);

    // A display without speakers, or one the list does not have, changes nothing.
    for (std::uint32_t display : {0x10001u, 0x10009u}) {
        // 0x10001 is monitor A, which is listed but has no endpoint; 0x10009 is not in the list.
        // Both setters answer true all the same.
        EXPECT_TRUE(volume.SetDisplayVolume(display, 90)) << display;
        EXPECT_TRUE(volume.SetDisplayMute(display, true)) << display;
        EXPECT_TRUE(volume.SetDefaultDisplay(display)) << display;
        EXPECT_EQ(volume.GetDisplayVolume(display), 0) << display;
    }
    EXPECT_EQ(volume.GetEndpointVolume(Speakers), speakers);
    EXPECT_EQ(volume.GetEndpointVolume(MonitorB), 35);
    EXPECT_EQ(volume.GetEndpointMute(MonitorB), 0);
    // The default is still the speakers, whose container belongs to neither monitor, so no display
    // is found.
    EXPECT_EQ(volume.GetDefaultDisplay(), 0u);

    volume.SetDefaultDisplay(0x10002);
    EXPECT_EQ(volume.GetDefaultDisplay(), 0x10002u);
}

TEST_F(VolumePluginTest, ChoosingTheDefaultRaisesNoMasterDeviceEvent)
{
    auto& volume = Start();
    EXPECT_TRUE(volume.SelectMasterEndpoint(MonitorB));
    std::string id;
    volume.GetMasterEndpoint(id);
    EXPECT_EQ(id, MonitorB);
    // The plugin makes monitor B its master before it asks the system, so the notice that follows
    // finds nothing new.
    EXPECT_TRUE(events_.Take().empty());
    EXPECT_FALSE(volume.SelectMasterEndpoint("{unknown}"));
}

TEST_F(VolumePluginTest, ADefaultTheSystemRefusesIsRefusedAndKeepsTheMaster)
{
    auto& volume = Start();
    Audio::SetDefaultEndpointRefusedForTest(true);
    EXPECT_FALSE(volume.SelectMasterEndpoint(MonitorB));
    std::string id;
    volume.GetMasterEndpoint(id);
    // The master was switched before the refusal, so this checks that the former id was put back.
    EXPECT_EQ(id, Speakers);
    EXPECT_TRUE(events_.Take().empty());
}

TEST_F(VolumePluginTest, RemovingTheDefaultMakesTheNewDefaultTheMaster)
{
    auto& volume = Start();
    Audio::RemoveAudioEndpointForTest(Speakers);
    // No master event is expected: the plugin looks up the new default while it handles the
    // removal.
    EXPECT_EQ(events_.Take(), std::vector<std::string>{"volume.device-removed"});
    std::string id;
    volume.GetMasterEndpoint(id);
    EXPECT_EQ(id, MonitorB);
    // The id has left the table, so 0 here means an unknown device and not a level.
    EXPECT_EQ(volume.ApplyDeviceVolume(Speakers, 20), 0);
    EXPECT_EQ(volume.ApplyMasterVolume(60), 60);
    events_.Take();

    // Back again, and plugged in once more while known.
    Audio::AddAudioEndpointForTest({Speakers, "Speakers", ""});
    // The second arrival finds the endpoint in the table and adds nothing, but it is announced
    // again.
    Audio::AddAudioEndpointForTest({Speakers, "Speakers", ""});
    EXPECT_EQ(events_.Take(), (std::vector<std::string>{"volume.device-added", "volume.device-added"}));
    EXPECT_EQ(volume.ApplyDeviceVolume(Speakers, 20), 20);
}

TEST_F(VolumePluginTest, ALongDefaultIdIsKeptWhole)
{
    // The id is 319 characters long: 18 before the run of letters, 300 letters and the closing
    // brace.
    const std::string longId = "{0.0.0.00000000}.{" + std::string(300, 'a') + "}";
    Audio::AddAudioEndpointForTest({longId, "Long", ""});
    auto& volume = Start();
    // Set through the platform and not through the plugin, so the change arrives as a notice and
    // is announced.
    ASSERT_TRUE(SUCCEEDED(Audio::SetDefaultEndpoint(longId)));
    EXPECT_EQ(events_.Take(), std::vector<std::string>{"volume.masterDevice"});
    std::string id;
    volume.GetMasterEndpoint(id);
    EXPECT_EQ(id, longId);
    // The same id again is already the master, so the notice is dropped without an event.
    ASSERT_TRUE(SUCCEEDED(Audio::SetDefaultEndpoint(longId)));
    EXPECT_TRUE(events_.Take().empty());
}

} // namespace
} // namespace Lumira
