/*
 * Checks which driver the display system chooses for a machine's adapters, CPU and DDC mode, and
 * where it ends when no vendor driver serves. Most tests describe a simulated machine, put
 * recording drivers under the vendors' factory names and run one of the enumeration calls. The
 * recording drivers append their names to one shared list as they are loaded, which gives the
 * order of attempts, while UsedDriverNames gives the drivers that ended up in use. The two can
 * differ, because a driver may load and still add no display.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/core/Text.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/registry/Registry.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Simulators/machine/RegistrySeeds.h"
#include "Vistrel/display/DriverFactory.h"

#include <gtest/gtest.h>

namespace DisplayTesting {
namespace {

// Stands in a vendor's driver under its factory name and records the loads it was asked for.
class RecordingDriver : public BusDriver {
public:
    // The list is borrowed and not owned: it belongs to the fixture and has to be alive whenever
    // LoadLib runs.
    RecordingDriver(std::string name, DWORD kind, DWORD type, std::vector<std::string>* tried, bool produces)
        : BusDriver(kind, type), name_(std::move(name)), tried_(tried), produces_(produces)
    {
    }
    BOOL LoadLib() override
    {
        // Noted before anything else and whether or not a display follows, so a driver that
        // produces nothing still shows up as tried.
        tried_->push_back(name_);
        if (produces_) {
            AddDisplay(0x10001, std::make_shared<FakeDisplay>(GetDriverKind(), 0x10001));
        }
        return TRUE;
    }

private:
    std::string name_;
    std::vector<std::string>* tried_;
    bool produces_;
};

class DriverSelectionTest : public DisplaySdkTest {
protected:
    // Builds one adapter with one output and one monitor for each description, then makes the
    // machine current and seeds its registry. It has to run before the enumeration. With the
    // default CPU an Intel adapter leads to the base name "intel".
    void Machine(std::vector<std::string> adapters, std::string cpu = "11th Gen Intel(R) Core(TM) i7-1165G7")
    {
        Platform::SimulatedMachine machine;
        machine.cpuBrand = std::move(cpu);
        int number = 1;
        for (const auto& description : adapters) {
            // Any description without "intel", in whatever letter case, gets the NVIDIA vendor id
            // 0x10DE. "Basic Display Adapter" does too, so the test that ends with GDI shows that
            // the words decide and not the id.
            const bool intel = Platform::ToLowerAscii(description).find("intel") != std::string::npos;
            auto& adapter = Simulators::AddAdapter(
                machine, Simulators::MakeAdapter("a" + std::to_string(number), description, intel ? 0x8086 : 0x10DE,
                                                 intel ? 0x9A49 : 0x2504, 0x22D81E2B));
            // Outputs stand side by side: number 2 covers x from 1920 to 3840. The product codes
            // 0x1001, 0x1002 and so on give each monitor a model of its own.
            auto output = Simulators::MakeOutput(number, RECT{1920 * (number - 1), 0, 1920 * number, 1080},
                                                 Simulators::MakeMonitor("m" + std::to_string(number), "NVK",
                                                                         static_cast<std::uint16_t>(0x1000 + number), "M"));
            // Only the first output is primary; it is also the one at the origin.
            output.primary = number == 1;
            adapter.outputs.push_back(output);
            ++number;
        }
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        ASSERT_TRUE(Simulators::SeedMachineRegistry(machine));
    }

    // Every vendor name answers with a recording driver; `producing` names add a display.
    void StandInVendors(std::vector<std::string> producing = {})
    {
        const std::pair<const char*, std::pair<DWORD, DWORD>> bases[] = {
            {"intel", {kKindIntelCui, 6}}, {"intelIGCL06", {kKindIntelIgcl06, 12}}, {"intelIGCL10", {kKindIntelIgcl10, 13}},
            {"nvidia", {kKindNvidia, 10}}, {"amd", {kKindAmd, 11}}};
        for (const auto& [base, kindType] : bases) {
            for (const char* suffix : {"", "_noddcci", "_ddcci"}) {
                const std::string name = std::string(base) + suffix;
                // The whole name is compared, suffix included, so asking for "nvidia" does not
                // make "nvidia_ddcci" produce a display.
                const bool produces = std::find(producing.begin(), producing.end(), name) != producing.end();
                InstallDriverForTest(name, std::make_unique<RecordingDriver>(name, kindType.first, kindType.second, &tried_,
                                                                             produces));
            }
        }
    }


    // Factory names in the order they were loaded. A test that enumerates more than once clears it
    // between rounds.
    std::vector<std::string> tried_;
};

TEST_F(DriverSelectionTest, TheDdcModeSuffixNamesTheNvidiaDriver)
{
    // Mode 7 has no suffix of its own and falls back to the plain name, as mode 0 does.
    const std::pair<int, const char*> cases[] = {{0, "nvidia"}, {1, "nvidia_noddcci"}, {2, "nvidia_ddcci"}, {7, "nvidia"}};
    for (const auto& [mode, name] : cases) {
        Machine({"NVIDIA GeForce RTX 3060"});
        tried_.clear();
        // Only the expected name produces a display, so a wrong choice shows both in the attempts
        // and in the names used.
        StandInVendors({name});
        EXPECT_TRUE(system_->EnumerateAdapters(mode));
        ASSERT_FALSE(tried_.empty());
        EXPECT_EQ(tried_.front(), name) << mode;
        // All four rounds run on the same system, so a single name here also shows that each
        // enumeration starts its list of used names afresh.
        EXPECT_EQ(system_->UsedDriverNames(), std::vector<std::string>{name});
    }
}

// One row of the Intel rule: the CPU brand and the driver version go in, and the name of the first
// driver tried comes out.
struct IntelCase {
    const char* name;
    const char* cpu;
    const char* version; // "" none
    // True runs the row through EnumerateAdaptersAlt, false through EnumerateAdapters; the two do
    // not agree on every input.
    bool alternative;
    const char* expected;
};

class IntelRuleTest : public DriverSelectionTest, public ::testing::WithParamInterface<IntelCase> {};

TEST_P(IntelRuleTest, PicksTheIntelDriverGeneration)
{
    Machine({"Intel(R) Iris(R) Xe Graphics"}, GetParam().cpu);
    // Written after Machine has seeded the registry, so the seeding cannot overwrite it. An empty
    // version text skips the step.
    if (*GetParam().version) {
        SetIntelDriverVersion(GetParam().version);
    }
    StandInVendors({GetParam().expected});
    if (GetParam().alternative) {
        system_->EnumerateAdaptersAlt(0);
    } else {
        system_->EnumerateAdapters(0);
    }
    ASSERT_FALSE(tried_.empty());
    EXPECT_EQ(tried_.front(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntelRuleTest,
    ::testing::Values(IntelCase{"Generation11", "Intel(R) Core(TM) i7-1165G7", "30.0.101.1994", false, "intel"},
                      IntelCase{"Generation11Alt", "Intel(R) Core(TM) i7-1165G7", "30.0.101.1994", true, "intel"},
                      IntelCase{"AtTheThreshold", "Intel(R) Core(TM) i7-12700H", "30.0.101.1685", false, "intelIGCL06"},
                      IntelCase{"AboveTheThreshold", "Intel(R) Core(TM) i7-12700H", "30.0.101.1994", false, "intelIGCL10"},
                      IntelCase{"AltThreshold", "Intel(R) Core(TM) i7-12700H", "30.0.101.1692", true, "intelIGCL06"},
                      IntelCase{"GenerationZero", "Intel(R) Core(TM) Ultra 7 155H", "31.0.101.1000", false, "intelIGCL10"},
                      IntelCase{"GenerationZeroAlt", "Intel(R) Core(TM) Ultra 7 155H", "31.0.101.1000", true, "intel"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverSelectionTest, AnIntelAdapterWithoutADriverVersionFallsThrough)
{
    // This CPU needs a version to choose between the two IGCL drivers, and the test sets none.
    Machine({"Intel(R) Iris(R) Xe Graphics"}, "Intel(R) Core(TM) i7-12700H");
    StandInVendors();
    EXPECT_TRUE(system_->EnumerateAdapters(0));
    // The empty base name is the GDI driver's.
    EXPECT_TRUE(tried_.empty());
    EXPECT_EQ(system_->UsedDriverNames(), std::vector<std::string>{""});
    EXPECT_EQ(system_->GetFirstDisplay()->GetApiType(), kKindGdi);
}

TEST_F(DriverSelectionTest, NoVendorWordEndsWithTheGdiDriver)
{
    Machine({"Basic Display Adapter"});
    EXPECT_TRUE(system_->EnumerateAdapters(0));
    // This is the name the system used for the lookup; the driver reports a different one, "GDI
    // API", about itself.
    EXPECT_EQ(system_->UsedDriverNames(), std::vector<std::string>{"gpudriver"});
    std::string name;
    // Besides guarding the calls below, this puts the cursor on the first display, which the later
    // GetCurrentDisplay depends on.
    ASSERT_NE(system_->GetFirstDisplay(), nullptr);
    system_->GetFirstDisplay()->GetDriverName(&name);
    EXPECT_EQ(name, "GDI API");
    EXPECT_EQ(system_->GetCurrentDisplay()->GetApiType(), kKindGdi);
    EXPECT_EQ(GetDisplaySnapshot().size(), 1u);
}

TEST_F(DriverSelectionTest, VendorsThatDoNotLoadGiveWayToGdi)
{
    // The default machine: Intel and NVIDIA, neither vendor library built yet.
    EXPECT_TRUE(system_->EnumerateAdapters(0));
    EXPECT_EQ(system_->UsedDriverNames(), std::vector<std::string>{"gpudriver"});
    EXPECT_EQ(system_->GetCurrentDisplay(), nullptr); // the cursor is left at the end
    // A null current display does not mean an empty map: both displays are there, and
    // GetFirstDisplay would start the walk again.
    EXPECT_EQ(system_->DisplayMapSize(), 2u);
}

TEST_F(DriverSelectionTest, IntelBeforeNvidiaIsTriedFirst)
{
    Machine({"Intel(R) Iris(R) Xe Graphics", "NVIDIA GeForce RTX 3050"});
    StandInVendors({"nvidia"});
    EXPECT_TRUE(system_->EnumerateAdapters(0));
    EXPECT_EQ(tried_, (std::vector<std::string>{"intel", "nvidia"}));
    EXPECT_EQ(system_->UsedDriverNames(), std::vector<std::string>{"nvidia"});
}

TEST_F(DriverSelectionTest, FactoryNamesAreExact)
{
    std::string name;
    // Letter case counts, and a name the factory does not know yields the GDI driver and not null.
    system_->GetDriverByName("NVIDIA")->GetDriverName(&name);
    EXPECT_EQ(name, "GDI API");
    system_->GetDriverByName("")->GetDriverName(&name);
    EXPECT_EQ(name, "GDI API");
    system_->GetDriverByName("nvidia_ddcci")->GetDriverName(&name);
    EXPECT_EQ(name, "NV3 DDC API");
    // Asking twice hands out the same object, so whatever state a driver holds is shared by all
    // who look it up by that name.
    EXPECT_EQ(system_->GetDriverByName("amd"), system_->GetDriverByName("amd"));
    EXPECT_EQ(system_->GetDriverByName("amd")->GetDriverKind(), kKindAmd);
    EXPECT_FALSE(system_->GetDriverByName("amd")->LoadLib());
    // The lookup sets the current name, and the failed LoadLib does not take it back.
    EXPECT_EQ(system_->CurrentDriverName(), "amd");
}

TEST_F(DriverSelectionTest, DriverNamesArrayFillsOnlyTheCallersSlots)
{
    Machine({"Intel(R) Iris(R) Xe Graphics", "NVIDIA GeForce RTX 3050"}, "Intel(R) Core(TM) i7-1165G7");
    StandInVendors({"intel", "nvidia"});
    ASSERT_TRUE(system_->EnumerateAdapters(0));
    ASSERT_EQ(system_->UsedDriverNames().size(), 2u);
    char names[1][200] = {};
    // Goes in as the number of slots and comes back as the number filled. Two drivers are in use
    // but there is one slot, so only "intel" is written and the count stays 1.
    int count = 1;
    EXPECT_TRUE(system_->GetDriverNamesArray(names, &count));
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(names[0], "intel");
    std::list<std::string> list;
    EXPECT_TRUE(system_->GetDriverNames(list));
    // The list form has no limit and returns both names.
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(DriverSelectionTest, PrimaryAdapterEnumerationLeavesTheCursorOnTheFirst)
{
    Machine({"NVIDIA GeForce RTX 3060"});
    StandInVendors({"nvidia"});
    EXPECT_TRUE(system_->EnumeratePrimaryAdapter(0));
    // Unlike EnumerateAdapters, which can leave the cursor past the end, this call leaves a
    // current display to work with.
    EXPECT_NE(system_->GetCurrentDisplay(), nullptr);
}

} // namespace
} // namespace DisplayTesting
