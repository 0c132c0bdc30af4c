/*
 * Checks how a snapshot of the Windows display configuration maps a display record to the index of
 * its path, with -1 for no match. Each test sets up the simulated machine before it creates the
 * displays, takes a record from them and looks it up in a snapshot made with a chosen query flag.
 */
#include "Vistrel/plugins/displays/CCD_Display_Info.h"

#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/TopologyMachines.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

using namespace Platform;

class CCD_Display_InfoTest : public Platform::Testing::PlatformTest {};

TEST_F(CCD_Display_InfoTest, EachDisplayFindsThePathOfItsSourceAndEdid)
{
    Lumira::Testing::UseTopologyMachine();
    Lumira::Testing::MachineDisplays displays;
    // QueryDisplayConfig demands a topology id pointer with QDC_DATABASE_CURRENT and fails on
    // null, so a path count of 2 shows that the pointer was supplied.
    const CCD_Display_Info snapshot(QDC_DATABASE_CURRENT, &displays);
    ASSERT_EQ(snapshot.GetPathCount(), 2u) << "the query took the topology id place";
    DisplayInfo record;
    ASSERT_TRUE(displays.GetDisplayInfo(0x10002, record));
    EXPECT_EQ(snapshot.FindPathOfDisplay(record), 1);
    record.adapterDeviceName = "\\\\.\\DISPLAY3";
    EXPECT_EQ(snapshot.FindPathOfDisplay(record), -1) << "a source without a path";
    EXPECT_EQ(CCD_Display_Info(QDC_ALL_PATHS, &displays).GetPathCount(), 6u);
}

TEST_F(CCD_Display_InfoTest, IdenticalClonesTakeThePathAtTheirMonitorNumber)
{
    Lumira::Testing::UseTopologyMachine(true, 0x0A0A);
    Lumira::Testing::MachineDisplays displays;
    const CCD_Display_Info snapshot(QDC_ONLY_ACTIVE_PATHS, &displays);
    DisplayInfo first, second;
    ASSERT_TRUE(displays.GetDisplayInfo(0x10001, first));
    ASSERT_TRUE(displays.GetDisplayInfo(0x20001, second));
    // Clones share source and EDID, so those two alone cannot separate them. A plain first-match
    // search would give both displays the same index; the expected 1 and 0 need the monitor number
    // as well.
    EXPECT_EQ(snapshot.FindPathOfDisplay(first), 1);
    EXPECT_EQ(snapshot.FindPathOfDisplay(second), 0);
}

TEST_F(CCD_Display_InfoTest, ADisplayWithoutEdidMatchesNoPath)
{
    Lumira::Testing::UseTopologyMachine();
    // Cleared before the displays are created, so the record read below already comes from a
    // monitor without EDID.
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& machine) { machine.FindMonitor("b")->edid.clear(); }));
    Lumira::Testing::MachineDisplays displays;
    DisplayInfo record;
    ASSERT_TRUE(displays.GetDisplayInfo(0x10002, record));
    EXPECT_EQ(CCD_Display_Info(QDC_ONLY_ACTIVE_PATHS, &displays).FindPathOfDisplay(record), -1);
}

TEST_F(CCD_Display_InfoTest, AFailedQueryLeavesAnEmptySnapshot)
{
    Lumira::Testing::UseTopologyMachine();
    Lumira::Testing::MachineDisplays displays;
    DisplayInfo record;
    ASSERT_TRUE(displays.GetDisplayInfo(0x10001, record));
    // The record is read before this loop, so its lookup cannot suffer from the injected faults.
    for (const auto fault : {DisplayConfigFault::BufferSizes, DisplayConfigFault::Query}) {
        FailDisplayConfigForTest(fault, static_cast<LONG>(ERROR_GEN_FAILURE));
        const CCD_Display_Info snapshot(QDC_ONLY_ACTIVE_PATHS, &displays);
        EXPECT_EQ(snapshot.GetPathCount(), 0u);
        EXPECT_EQ(snapshot.GetModeCount(), 0u);
        EXPECT_EQ(snapshot.FindPathOfDisplay(record), -1);
    }
}

} // namespace
} // namespace Lumira
