/*
 * Tests how the monitor enumeration ties active outputs to their registry EDID, physical monitor
 * handles and DDC capabilities. Each test works on a simulated machine and a registry seeded from
 * it, and the two must agree because the enumeration draws on both. The enumerator is one shared
 * instance that remembers having run, so a test that changes the machine has to reset or mark it
 * before a new run can see the change.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/core/ConsoleOutput.h"
#include "Platform/machine/CurrentMachine.h"
#include "Simulators/machine/RegistrySeeds.h"

#include <gtest/gtest.h>

namespace DisplayTesting {
namespace {

class VistaDDCTest : public DisplaySdkTest {
protected:
    static constexpr const char* kExternal = "\\\\.\\DISPLAY3";

    // The base fixture sets up first, because the registry is seeded from whatever machine is
    // current at that moment.
    void SetUp() override
    {
        DisplaySdkTest::SetUp();
        ASSERT_TRUE(Simulators::SeedMachineRegistry(*Platform::CurrentMachine()));
    }

    // Changes the machine and then seeds the registry again, so that it does not go on describing
    // the machine as it was before.
    static void Change(const std::function<void(Platform::SimulatedMachine&)>& change)
    {
        ASSERT_TRUE(Platform::UpdateCurrentMachine(change));
        ASSERT_TRUE(Simulators::SeedMachineRegistry(*Platform::CurrentMachine()));
    }

    VistaDDC& vista_ = VistaDDC::Instance();
};

TEST_F(VistaDDCTest, ActiveMonitorsGetTheirRegistryEdidAndPhysicalMonitors)
{
    ASSERT_TRUE(vista_.Enumerate());
    const auto monitors = vista_.Monitors();
    ASSERT_EQ(monitors.count(kExternal), 1u);
    const auto& record = monitors.at(kExternal);
    const auto* machine = Platform::CurrentMachine()->FindMonitor("external");
    EXPECT_EQ(record.monitorDeviceName, "\\\\.\\DISPLAY3\\Monitor0");
    EXPECT_EQ(record.modelId, machine->HardwareId());
    EXPECT_NE(record.monitor, nullptr);
    ASSERT_GE(machine->edid.size(), 128u);
    // The comparison is bounded only by the record's bytes, so the size check above has to come
    // first to keep it inside the machine's EDID.
    EXPECT_TRUE(std::equal(record.edid.begin(), record.edid.end(), machine->edid.begin()));
    EXPECT_EQ(vista_.ModelEdids().at(record.modelId), record.edid);
    EXPECT_NE(vista_.FindHandle(kExternal), nullptr);

    EXPECT_TRUE(vista_.IsDDCSupported(kExternal));
    std::string caps;
    ASSERT_TRUE(vista_.GetCapabilitiesString(kExternal, caps));
    EXPECT_EQ(caps, machine->ddc.capabilities);
}

TEST_F(VistaDDCTest, MirroringOutputsAndInactiveMonitorsAreIgnored)
{
    struct Case {
        const char* name;
        std::function<void(Platform::SimulatedMachine&)> change;
    };
    const Case cases[] = {
        {"mirroring output", [](Platform::SimulatedMachine& m) { m.FindOutput(kExternal)->mirroring = true; }},
        {"attached, not active", [](Platform::SimulatedMachine& m) { m.FindMonitor("external")->active = false; }},
        {"active, not attached", [](Platform::SimulatedMachine& m) { m.FindMonitor("external")->attached = false; }},
    };
    // Each case starts from this copy. Without it the changes would pile up, and a later case
    // could pass because of an earlier one.
    const Platform::SimulatedMachine original = *Platform::CurrentMachine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Platform::SetCurrentMachine(original));
        // Forgets the previous case's enumeration; otherwise the Enumerate call below would keep
        // the old records.
        vista_.Reset();
        Change(c.change);
        vista_.Enumerate();
        EXPECT_EQ(vista_.Monitors().count(kExternal), 0u);
        // The clock records every sleep, so an unchanged count shows that the refusal came at
        // once.
        const auto before = TestClock().Sleeps().size();
        EXPECT_FALSE(vista_.IsDDCSupported(kExternal));
        EXPECT_EQ(TestClock().Sleeps().size(), before); // no wait for an unknown output
    }
}

TEST_F(VistaDDCTest, ASecondEnumerationKeepsTheHandlesUntilTheForcedOne)
{
    ASSERT_TRUE(vista_.Enumerate());
    HANDLE first = vista_.FindHandle(kExternal);
    Change([](Platform::SimulatedMachine& m) { m.FindOutput(kExternal)->mirroring = true; });
    // This call succeeds without looking at the machine again, so the output that now mirrors
    // keeps its first handle. Only after MarkNotEnumerated does a run notice the change and drop
    // it.
    EXPECT_TRUE(vista_.Enumerate());
    EXPECT_EQ(vista_.FindHandle(kExternal), first);
    vista_.MarkNotEnumerated();
    vista_.Enumerate();
    EXPECT_EQ(vista_.FindHandle(kExternal), nullptr);
}

TEST_F(VistaDDCTest, OnlyAnEnumerationThatRunsIsToldOnTheConsole)
{
    Platform::Testing::CaptureConsoleLines();
    ASSERT_TRUE(vista_.Enumerate());
    ASSERT_TRUE(vista_.Enumerate());
    vista_.MarkNotEnumerated();
    ASSERT_TRUE(vista_.Enumerate());
    // Three calls give two lines, since the second call finds the enumeration already done.
    EXPECT_EQ(Platform::Testing::CapturedConsoleLines(), (std::vector<std::string>{"Enumerating", "Enumerating"}));
}

} // namespace
} // namespace DisplayTesting
