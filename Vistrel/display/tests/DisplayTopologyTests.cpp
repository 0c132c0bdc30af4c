/*
 * Checks how DisplayTopology::Build turns the current simulated machine and its seeded registry
 * into tables of active monitors, models, EDIDs and vendor tags. A test describes adapters with
 * their outputs and monitors, makes that machine current, seeds the registry from it and then
 * builds into an empty topology. The results are read from the topology's public fields and
 * through FindDeviceNameByEdid, which leads from an EDID back to a monitor's device name.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/machine/CurrentMachine.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Simulators/machine/RegistrySeeds.h"
#include "Vistrel/display/DisplayTopology.h"

#include <gtest/gtest.h>

namespace DisplayTesting {
namespace {

class DisplayTopologyTest : public DisplaySdkTest {
protected:
    // Must run before Build, which takes no machine argument. Seeding the registry from the same
    // description keeps the two sources in agreement. A failed assertion here leaves only this
    // helper, so the calling test still goes on.
    void Use(const Platform::SimulatedMachine& machine)
    {
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        ASSERT_TRUE(Simulators::SeedMachineRegistry(machine));
    }
};

TEST_F(DisplayTopologyTest, TheDefaultMachinesMonitorsModesAndEdids)
{
    // The default machine is already current, so only its registry has to be seeded.
    ASSERT_TRUE(Simulators::SeedMachineRegistry(*Platform::CurrentMachine()));
    DisplayTopology topology;
    DisplayTopology::Build(topology);
    ASSERT_EQ(topology.activeMonitors.size(), 2u);
    EXPECT_EQ(topology.activeMonitors[1].device.DeviceName, "\\\\.\\DISPLAY3\\Monitor0");
    EXPECT_EQ(topology.activeMonitors[1].info.szDevice, "\\\\.\\DISPLAY3");
    EXPECT_EQ(topology.activeMonitors[1].settings.dmPelsWidth, 2560u);
    EXPECT_EQ(topology.models, (std::vector<std::string>{"NVK4E21", "NVK6A10"}));
    EXPECT_EQ(topology.driverValues[1], "{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001");
    // A marker that a match must replace and that a miss, further down, must leave alone.
    std::string name = "untouched";
    const auto& edid = Platform::CurrentMachine()->FindMonitor("external")->edid;
    ASSERT_TRUE(topology.FindDeviceNameByEdid(edid.data(), name));
    EXPECT_EQ(name, "\\\\.\\DISPLAY3\\Monitor0");
    // 128 bytes is the length of a base EDID block; filled with ones it equals no monitor of this
    // machine.
    std::vector<BYTE> other(128, 1);
    name = "untouched";
    EXPECT_FALSE(topology.FindDeviceNameByEdid(other.data(), name));
    EXPECT_EQ(name, "untouched");
    // The first member of each pair is the adapter's vendor tag. The value 4 is the one
    // SetAdapterVendor stores for an NVIDIA description.
    EXPECT_EQ(topology.monitorsByAdapter[0].first, 1);
    EXPECT_EQ(topology.monitorsByAdapter[1].first, 4);
}

TEST_F(DisplayTopologyTest, IdenticalMonitorsKeepOneModelEntryAndTheFirstName)
{
    Platform::SimulatedMachine machine;
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "NVIDIA GeForce", 0x10DE, 0x2504, 0x1));
    for (int i = 1; i <= 2; ++i) {
        // Both monitors get the same maker, product and name, so they share a model. The driver
        // index ("0001", "0002") and the instance suffix ("_1", "_2") keep them separate devices.
        auto monitor = Simulators::MakeMonitor("m" + std::to_string(i), "NVK", 0x7777, "Twin");
        monitor.driverIndex = "000" + std::to_string(i);
        monitor.instanceId += "_" + std::to_string(i);
        adapter.outputs.push_back(Simulators::MakeOutput(i, RECT{(i - 1) * 100, 0, i * 100, 100}, monitor));
    }
    Use(machine);
    DisplayTopology topology;
    DisplayTopology::Build(topology);
    // The table by model folds the twins into one entry, while the table by device name keeps
    // both.
    EXPECT_EQ(topology.edidByModel.size(), 1u);
    EXPECT_EQ(topology.edidByDeviceName.size(), 2u);
    std::string name;
    // The EDID of the second twin equals that of the first, so the search stops at DISPLAY1
    // although m2 sits on the second output.
    ASSERT_TRUE(topology.FindDeviceNameByEdid(machine.FindMonitor("m2")->edid.data(), name));
    EXPECT_EQ(name, "\\\\.\\DISPLAY1\\Monitor0");
}

TEST_F(DisplayTopologyTest, TheVendorTagIsResetForAnAdapterWithoutAVendorWord)
{
    Platform::SimulatedMachine machine;
    auto& nvidia = Simulators::AddAdapter(machine, Simulators::MakeAdapter("a", "NVIDIA GeForce", 0x10DE, 0x2504, 0x1));
    nvidia.outputs.push_back(Simulators::MakeOutput(1, RECT{0, 0, 100, 100}, Simulators::MakeMonitor("m1", "NVK", 1, "A")));
    // The plain adapter comes after the NVIDIA one on purpose: a tag carried over from the
    // previous adapter would read 4 here and not -1.
    auto& plain = Simulators::AddAdapter(machine, Simulators::MakeAdapter("b", "Basic Display", 0x1234, 0x1, 0x1));
    plain.outputs.push_back(Simulators::MakeOutput(2, RECT{100, 0, 200, 100}, Simulators::MakeMonitor("m2", "NVK", 2, "B")));
    Use(machine);
    DisplayTopology topology;
    DisplayTopology::Build(topology);
    ASSERT_EQ(topology.monitorsByAdapter.size(), 2u);
    EXPECT_EQ(topology.monitorsByAdapter[0].first, 4);
    EXPECT_EQ(topology.monitorsByAdapter[1].first, -1);
}

TEST_F(DisplayTopologyTest, DisplayOneIsNotTheHandleOfDisplayTen)
{
    Platform::SimulatedMachine machine;
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "NVIDIA GeForce", 0x10DE, 0x2504, 0x1));
    // All ten outputs exist, but only the first and the tenth have a monitor. "DISPLAY1" is a
    // prefix of "DISPLAY10", so matching names by prefix would pair the tenth monitor with the
    // first output.
    for (int i = 1; i <= 10; ++i) {
        auto output = Simulators::MakeOutput(i, RECT{(i - 1) * 100, 0, i * 100, 100},
                                             i == 1 || i == 10 ? std::optional(Simulators::MakeMonitor(
                                                                     "m" + std::to_string(i), "NVK", static_cast<std::uint16_t>(i), "M"))
                                                               : std::nullopt);
        adapter.outputs.push_back(output);
    }
    Use(machine);
    DisplayTopology topology;
    DisplayTopology::Build(topology);
    // The eight outputs without a monitor add nothing to the list, so the tenth output's monitor
    // stands at index 1.
    ASSERT_EQ(topology.activeMonitors.size(), 2u);
    EXPECT_EQ(topology.activeMonitors[1].device.DeviceName, "\\\\.\\DISPLAY10\\Monitor0");
    EXPECT_EQ(topology.activeMonitors[1].info.szDevice, "\\\\.\\DISPLAY10");
}

TEST_F(DisplayTopologyTest, AdapterVendorFromTheFirstVendorWord)
{
    DisplayTopology plain;
    EXPECT_TRUE(DisplayTopology::SetAdapterVendor(plain, "NVIDIA Quadro"));
    EXPECT_EQ(plain.adapterVendor, 4);
    // The same topology is used again, so this also shows that a later vendor word overwrites the
    // stored 4 with 2.
    EXPECT_TRUE(DisplayTopology::SetAdapterVendor(plain, "AMD Radeon"));
    EXPECT_EQ(plain.adapterVendor, 2);
    EXPECT_FALSE(DisplayTopology::SetAdapterVendor(plain, "Mirror Driver"));
}

} // namespace
} // namespace DisplayTesting
