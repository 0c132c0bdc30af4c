/*
 * Checks how TestSystemInfo decides which computer and which panel it runs on. Tests set up a
 * simulated machine, a marker folder, an INI file or a stored registry value, then ask
 * TestSystemInfo directly or through a DisplayProbe taken from a running product. TestSystemInfo
 * keeps answers between calls, so the machine must be in place before the first question, and a
 * later change shows up after a reload or reset. The last tests build machines with monitors of
 * their own, to find a panel by name and to read a brand code over DDC.
 */
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/StateRoot.h"
#include "Platform/files/IniFile.h"
#include "Simulators/machine/RegistrySeeds.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

// Adds to the shell fixture a way to plant the feature byte and a way to count debug lines.
class DetectionTest : public Testing::ShellTest {
protected:
    static void WriteFeatureByte(std::string_view value)
    {
        // The folder has to exist before the INI file can be written into it. The assertion below
        // needs a function returning void, and on failure it leaves this helper, not the calling
        // test.
        std::filesystem::create_directories(Platform::StateRoot() / "drive_c" / "Norvik" / "BIN");
        ASSERT_TRUE(Platform::WritePrivateProfileString("BIOS Strings", "FeatureByte", value,
                                                        "C:\\Norvik\\BIN\\qtarn_bbv2.ini"));
    }

    static std::size_t CountLines(const std::vector<std::string>& lines, std::string_view line)
    {
        // Counts whole lines that are equal to the text, so a line that merely contains it is not
        // counted.
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), std::string(line)));
    }
};

TEST_F(DetectionTest, TheMarkerFolderMakesAnyComputerSupportedAndItsPanelTypeSix)
{
    // This subsystem id is on no supported list, as the unknown-computer test below shows, so the
    // support seen here comes from the marker folder alone.
    UseMachineWithSubsystem(0x11111E2B);
    MakeTestMarker();
    App app([](App& a) { return std::make_unique<Product>(&a); });
    app.Init();
    EXPECT_TRUE(TestSystemInfo::IsSupportedPlatform());
    EXPECT_FALSE(TestSystemInfo::ReadFeatureByte());
    const DisplayProbe probe = DisplayProbe::FromProduct(app.GetProduct());
    EXPECT_EQ(TestSystemInfo::GetActiveMonitorType(probe), MonitorType::ExcludedPlatformPanel);
    // Asking for the active type also stores it: ExcludedPlatformPanel is written to the user's
    // key as 6.
    EXPECT_EQ(UserAppKey()->GetDword("System_Type"), 6u);
    app.Exit();
}

TEST_F(DetectionTest, TheTestConfigurationIsReadAgainOnlyWhenLoaded)
{
    UseMachineWithSubsystem(0x11111E2B);
    // Asking before the marker exists fixes the answer as false, which is what makes the next
    // check meaningful.
    EXPECT_FALSE(TestSystemInfo::IsTestMode());
    MakeTestMarker();
    EXPECT_FALSE(TestSystemInfo::IsTestMode()); // the first answer is kept
    TestSystemInfo::LoadTestConfig();
    EXPECT_TRUE(TestSystemInfo::IsTestMode());
    EXPECT_TRUE(TestSystemInfo::IsSupportedPlatform());
    // Removing the folder and loading again shows that the reload works in both directions, and
    // that platform support follows test mode.
    std::filesystem::remove_all(Root() / "drive_c" / "ProgramData" / "NorvikVistrel.test");
    TestSystemInfo::LoadTestConfig();
    EXPECT_FALSE(TestSystemInfo::IsTestMode());
    EXPECT_FALSE(TestSystemInfo::IsSupportedPlatform());
}

TEST_F(DetectionTest, AFeatureByteTokenCountsOnlyBeforeTheLastTwoCharacters)
{
    UseMachineWithSubsystem(0x22501E2B); // a feature-byte platform
    struct Case {
        const char* value;
        // The token must end before the last two characters. In "abnSxy" nS sits at positions 2
        // and 3 of 6, ahead of "xy", so it counts; in "abcdnT" nT is itself the last two and does
        // not. "nS" alone and an empty value leave nothing in front to search.
        bool found;
    } cases[] = {{"abnSxy", true}, {"abcdnT", false}, {"nS", false}, {"xnTab", true}, {"", false}};
    for (const auto& c : cases) {
        WriteFeatureByte(c.value);
        EXPECT_EQ(TestSystemInfo::ReadFeatureByte(), c.found) << c.value;
    }
}

TEST_F(DetectionTest, AnUnknownComputerTracesEachFeatureByteReadButCachesItsAnswer)
{
    // An unlisted computer makes the lookup fail, and the failure is what writes the traced line.
    UseMachineWithSubsystem(0x11111E2B);
    SetDebugLogLevel(3);
    Platform::DebugCapture capture;
    EXPECT_FALSE(TestSystemInfo::IsSupportedPlatform());
    EXPECT_FALSE(TestSystemInfo::IsSupportedPlatform());
    EXPECT_FALSE(TestSystemInfo::ReadFeatureByte());
    // The first support question traces once, the second is answered from the cache and traces
    // nothing, and the direct feature-byte read traces again: 1 + 0 + 1 = 2.
    EXPECT_EQ(CountLines(capture.Lines(), "[LumiraLBL] no supported subsys found"), 2u);
}

TEST_F(DetectionTest, AStoredTypeIsKeptWithoutProbing)
{
    // The value must be stored before Init, because it is loaded while the product starts.
    SetUserDword("System_Type", 7);
    App app([](App& a) { return std::make_unique<Product>(&a); });
    app.Init(); // the displays plug-in loads the stored type
    // The empty probe has no plug-ins to ask, so type 7 can come only from the stored value.
    EXPECT_EQ(TestSystemInfo::GetActiveMonitorType(DisplayProbe{}), MonitorType::SupportedPlatformPanel);
    app.Exit();
}

TEST_F(DetectionTest, WithoutPlugInsEveryDisplayTestIsFalse)
{
    // A default probe carries no plug-ins. The questions must then give neutral answers: index 0,
    // false, None, and -1 for a panel name that matches nothing.
    const DisplayProbe none;
    EXPECT_EQ(TestSystemInfo::GetProductDisplayIndex(none), 0u);
    EXPECT_FALSE(TestSystemInfo::IsProductDisplay(none, 1));
    EXPECT_FALSE(TestSystemInfo::IsSupportedPlatformDisplay(none, 1));
    EXPECT_EQ(TestSystemInfo::GetMonitorType(none, 0), MonitorType::None);
    EXPECT_EQ(TestSystemInfo::MatchWmiBrightnessPanel("NVK4E21"), -1);
}

} // namespace
} // namespace Lumira

namespace Lumira {
namespace {

// A type-8 system with two panels and no connection data: the internal one is
// found by its name and recorded.
TEST_F(DetectionTest, OnATypeEightSystemTheAllInOnePanelIsFoundByNameAndRecorded)
{
    Platform::SimulatedMachine machine;
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, 0x27001E2B));
    auto external = Simulators::MakeMonitor("external", "XYZ", 0x1111, "Desk");
    auto panel = Simulators::MakeMonitor("panel", "NVK", 0x4E21, "Panel");
    // The displays plug-in names a monitor by its EDID, read from the registry.
    panel.model = "All-in-One";
    // The model was changed after the monitor was made, so the EDID has to be rebuilt, and before
    // the panel is handed to its output below.
    Platform::RebuildEdid(panel);
    adapter.outputs.push_back(Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, external));
    adapter.outputs.push_back(Simulators::MakeOutput(2, RECT{1920, 0, 3840, 1080}, panel));
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    // Seeding comes before the product starts, since the plug-in reads monitor names from the
    // registry.
    ASSERT_TRUE(Simulators::SeedMachineRegistry(machine));

    App app([](App& a) { return std::make_unique<Product>(&a); });
    app.Init();
    // The id joins the maker "NVK", the product code 0x4E21 in hex and a number in brackets. The
    // same text must be in memory and in the user's key.
    EXPECT_EQ(TestSystemInfo::GetInternalDisplayUid(), "NVK4E21 (0)");
    EXPECT_EQ(UserAppKey()->GetString("Internal_UID"), "NVK4E21 (0)");
    const DisplayProbe probe = DisplayProbe::FromProduct(app.GetProduct());
    // 1 << 16 is 65536, and 65536 ^ 2 is 65538. The low part is the panel's output number 2, not
    // the external monitor's 1.
    EXPECT_EQ(TestSystemInfo::GetProductDisplayIndex(probe), (1u << 16) ^ 2u);
    EXPECT_EQ(TestSystemInfo::GetMonitorType(probe, 0), MonitorType::CalibratedLaptopPanel);
    EXPECT_EQ(TestSystemInfo::GetActiveMonitorType(probe), MonitorType::CalibratedLaptopPanel);
    // Type 8 is not one of the kept types: the next question probes again.
    EXPECT_EQ(UserAppKey()->GetDword("System_Type"), 0u);
    app.Exit();
}

} // namespace
} // namespace Lumira

#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/plugins/testing/DdcWorkerGate.h"

#include "Platform/machine/MachineDdc.h"

namespace Lumira {
namespace {

// The brand code 0xC6 makes type 5 from the DDC plug-in's cache: the test is
// answered while the plug-in's worker is busy with other monitor work.
TEST_F(DetectionTest, TheBrandCodeGivesTypeFiveFromTheCacheWhileTheDdcWorkerIsBusy)
{
    // Brand values 91 and 93 give the brand type; 90, right beside them, guards against a test
    // that accepts a whole range.
    struct Case {
        std::uint16_t brand;
        MonitorType type;
    } cases[] = {{91, MonitorType::BrandKey}, {93, MonitorType::BrandKey}, {90, MonitorType::None}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brand);
        Platform::SimulatedMachine machine;
        auto& adapter =
            Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, 0x11111E2B));
        auto monitor = Simulators::MakeMonitor("desk", "XYZ", 0x1111, "Desk");
        monitor.ddc = Platform::MakeSpeakingDdc("Desk");
        monitor.ddc.capabilities = "(prot(monitor)type(lcd)model(Desk)vcp(02 04 10 12 C6 C8 C9 DF)mccs_ver(2.1))";
        // The control reports the case's brand as its current value, and C6 is also listed in the
        // capabilities text above.
        monitor.ddc.controls.push_back({0xC6, 0, 0xFF, c.brand});
        adapter.outputs.push_back(Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, monitor));
        adapter.outputs.back().primary = true;
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        ASSERT_TRUE(Simulators::SeedMachineRegistry(machine));

        App app([](App& a) { return std::make_unique<Product>(&a); });
        app.Init();
        auto* ddc = dynamic_cast<IDdc*>(app.GetProduct()->GetPlugin(PluginIds::Ddc));
        ASSERT_NE(ddc, nullptr);
        IDdc::Token enumerated;
        ASSERT_TRUE(ddc->Enumerate(&enumerated, 0)); // its refresh caches the brand code
        ASSERT_TRUE(enumerated);
        // The brand code is cached by the enumeration's refresh, so the test waits for it to
        // finish before the worker is held.
        enumerated->Wait(-1);
        const DisplayProbe probe = DisplayProbe::FromProduct(app.GetProduct());
        const std::uint32_t display = TestSystemInfo::GetProductDisplayIndex(probe);
        auto type = static_cast<MonitorType>(-1); // nothing asked yet
        // The question runs while the worker is held. If it needed the worker it could not return
        // in time, so a true result together with the right type proves that the cache answered.
        EXPECT_TRUE(Testing::ReturnsWhileDdcWorkerHeld(*ddc, [&] {
            static_cast<void>(ddc->SetVCP(display, 0x10, 20)); // queued monitor work, when the display takes it
            type = TestSystemInfo::GetMonitorType(probe, display);
        })) << "the test waited on the DDC worker";
        EXPECT_EQ(type, c.type);
        app.Exit();
        // Drops what TestSystemInfo kept from this machine, so the next brand in the loop is
        // judged afresh.
        TestSystemInfo::ResetForTest();
    }
}

} // namespace
} // namespace Lumira
