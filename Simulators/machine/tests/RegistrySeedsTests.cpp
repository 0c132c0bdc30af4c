/*
 * Seeds the registry from a simulated machine and reads the values back through RegistryKey,
 * comparing them with the machine's own monitors and adapters and with fixed texts. The tests that
 * call SeedMachineRegistry cover the writing too, while the last one looks only at the list
 * MachineRegistrySeeds returns.
 */
#include "Simulators/machine/RegistrySeeds.h"

#include "Platform/core/ProjectVersion.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Simulators {
namespace {

using RegistrySeedsTest = Platform::Testing::PlatformTest;

TEST_F(RegistrySeedsTest, CarryTheMatchingIdsDriverKeysAndEdids)
{
    Platform::SimulatedMachine m = Platform::SimulatedMachine::Default();
    // Has to be set before seeding: the default machine names no board product and would leave the
    // BIOS key out.
    m.baseBoardProduct = "22D8";
    ASSERT_TRUE(SeedMachineRegistry(m));

    const Platform::MachineMonitor& panel = *m.FindMonitor("internal");
    auto instance = Platform::RegistryKey::Open(
        HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\NVK4E21\\" + panel.instanceId);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->GetString("Driver"), panel.DriverKey());
    auto parameters = instance->OpenSubKey("Device Parameters");
    ASSERT_TRUE(parameters);
    EXPECT_EQ(parameters->GetBinary("EDID"), panel.edid);

    // Adapter 1 is the NVIDIA one and adapter 0 the Intel one, so these checks depend on the order
    // of the default machine's adapters.
    auto video = Platform::RegistryKey::Open(
        HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Video\\" + m.adapters[1].videoKey + "\\0000");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->GetString("MatchingDeviceId"), "PCI\\VEN_10DE&DEV_25A2&SUBSYS_22D81E2B");

    // The display-class driver keys: Intel's carries a release version, NVIDIA's none.
    const std::string classes = "SYSTEM\\CurrentControlSet\\Control\\Class\\";
    auto intel = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, classes + m.adapters[0].DriverKey());
    ASSERT_TRUE(intel);
    EXPECT_EQ(intel->GetString("DriverDesc"), "Intel(R) Iris(R) Xe Graphics");
    EXPECT_EQ(intel->GetString("Ver"), "31.0.101.4255");
    EXPECT_EQ(intel->GetString("ReleaseVersion"), "31.0.101.4255");
    EXPECT_EQ(intel->GetString("DriverDate"), "3-8-2023");
    auto settings = intel->OpenSubKey("Settings");
    ASSERT_TRUE(settings);
    // A missing value becomes an empty list, on which at(0) throws, so the test fails instead of
    // reading past the end.
    EXPECT_EQ(settings->GetMultiString("InstalledDisplayDrivers").value_or(std::vector<std::string>{}).at(0),
              "igdumdim0.dll");
    auto nvidia = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, classes + m.adapters[1].DriverKey());
    ASSERT_TRUE(nvidia);
    // Expects the value to be absent, which differs from one that is present with empty text.
    EXPECT_EQ(nvidia->GetString("ReleaseVersion"), std::nullopt);
    // With a shared driver key, the values of one adapter would overwrite those of the other.
    EXPECT_NE(m.adapters[0].DriverKey(), m.adapters[1].DriverKey());

    auto bios = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\BIOS");
    ASSERT_TRUE(bios);
    EXPECT_EQ(bios->GetString("BaseBoardProduct"), "22D8");

    auto version = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    ASSERT_TRUE(version);
    // The major and minor numbers and UBR are read as DWORDs but the build as text, so a seed of
    // the wrong type fails here even if its digits are right.
    EXPECT_EQ(version->GetDword("CurrentMajorVersionNumber"), 10u);
    EXPECT_EQ(version->GetDword("CurrentMinorVersionNumber"), 0u);
    EXPECT_EQ(version->GetString("CurrentBuild"), "19045");
    EXPECT_EQ(version->GetDword("UBR"), 1u);
}

TEST_F(RegistrySeedsTest, CarryTheVersionAndBuildTheInstallerWritesForVistrel)
{
    ASSERT_TRUE(SeedMachineRegistry(Platform::SimulatedMachine::Default()));
    // As Vistrel opens its key; the hive ignores case.
    auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Lumira\\Norvik Vistrel");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetString("Version"), std::string(Platform::ProjectVersion));
    EXPECT_EQ(key->GetString("BUILD_INFO"), std::string(Platform::ProjectBuildInfo));
    // Four numbers, as Windows versions are, and a build text that names that version.
    const std::string version(Platform::ProjectVersion);
    // Three dots separate four parts, as in 1.2.3.4.
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
    // Searching backwards from position 0 can match only at the very start, so the result is 0
    // when the build text begins with the version and npos otherwise.
    EXPECT_EQ(std::string(Platform::ProjectBuildInfo).rfind(version, 0), 0u) << Platform::ProjectBuildInfo;
}

TEST_F(RegistrySeedsTest, AMachineWithoutBoardProductSeedsNoBiosKey)
{
    const auto seeds = MachineRegistrySeeds(Platform::SimulatedMachine::Default());
    for (const auto& seed : seeds) {
        EXPECT_EQ(seed.key.find("BIOS"), std::string::npos);
    }
    // An empty machine yields no seeds at all, so the values of the operating system and the
    // installer must stay out of this list.
    EXPECT_TRUE(MachineRegistrySeeds(Platform::SimulatedMachine::Empty()).empty());
}

} // namespace
} // namespace Simulators
