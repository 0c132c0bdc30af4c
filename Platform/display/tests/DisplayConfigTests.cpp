/*
 * Checks reading and changing the display configuration as arrays of paths and modes. Query asks
 * for the buffer sizes, fetches both arrays and returns them as a Snapshot, which tests inspect or
 * edit and hand to SetDisplayConfig. Paths refer to modes by index, so the two arrays of a
 * snapshot belong together. Results are checked through a new query, the display settings or the
 * simulated machine itself.
 */
#include "Platform/display/DisplayConfig.h"

#include "Platform/display/DisplayDevices.h"
#include "Platform/display/DisplaySettings.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

// `result` starts at -1, which is not the success value 0, so a snapshot that was never filled
// does not look like a good one.
struct Snapshot {
    LONG result = -1;
    std::vector<DISPLAYCONFIG_PATH_INFO> paths;
    std::vector<DISPLAYCONFIG_MODE_INFO> modes;
    UINT topology = 0;
};

// The counts go in as capacity and come back as the number filled in, hence the second resize. The
// topology pointer is passed only for QDC_DATABASE_CURRENT: that query requires it and the
// active-paths query refuses it, as BadQueriesAreRefused shows. If the size call fails, its error
// is returned with empty arrays.
Snapshot Query(UINT flags)
{
    Snapshot snapshot;
    UINT pathCount = 0;
    UINT modeCount = 0;
    if ((snapshot.result = GetDisplayConfigBufferSizes(flags, &pathCount, &modeCount)) != 0) {
        return snapshot;
    }
    snapshot.paths.resize(pathCount);
    snapshot.modes.resize(modeCount);
    snapshot.result = QueryDisplayConfig(flags, &pathCount, snapshot.paths.data(), &modeCount, snapshot.modes.data(),
                                         (flags & QDC_DATABASE_CURRENT) ? &snapshot.topology : nullptr);
    snapshot.paths.resize(pathCount);
    snapshot.modes.resize(modeCount);
    return snapshot;
}

// The header selects the request: its type, the size of the whole structure, and the adapter and
// source id taken from the path. A failed lookup gives "?", which matches no expected name.
std::string SourceName(const DISPLAYCONFIG_PATH_INFO& path)
{
    DISPLAYCONFIG_SOURCE_DEVICE_NAME name;
    name.header = {DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME, DisplayConfigSourceNameSize, path.sourceInfo.adapterId,
                   path.sourceInfo.id};
    return DisplayConfigGetDeviceInfo(&name) == 0 ? name.viewGdiDeviceName : "?";
}

// Same request scheme as SourceName, but with the target half of the path. A failure is reported
// here and the structure is still returned.
DISPLAYCONFIG_TARGET_DEVICE_NAME TargetName(const DISPLAYCONFIG_PATH_INFO& path)
{
    DISPLAYCONFIG_TARGET_DEVICE_NAME name;
    name.header = {DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME, DisplayConfigTargetNameSize, path.targetInfo.adapterId,
                   path.targetInfo.id};
    EXPECT_EQ(DisplayConfigGetDeviceInfo(&name), 0);
    return name;
}

class DisplayConfigTest : public Testing::PlatformTest {
protected:
    // One adapter: A on DISPLAY1 at (0, 0), B on DISPLAY2 to its right, DISPLAY3 unused.
    void SetUp() override
    {
        SimulatedMachine machine;
        auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x10DE, 0x2206, 0));
        auto first = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, Simulators::MakeMonitor("a", "NVK", 0x4E21, "Alpha"));
        first.primary = true;
        adapter.outputs.push_back(first);
        adapter.outputs.push_back(
            Simulators::MakeOutput(2, RECT{1920, 0, 4480, 1440}, Simulators::MakeMonitor("b", "GSM", 0x5B7F, "Beta", 2560, 1440)));
        // No monitor and an empty rectangle: a source that is free, so it shows up only when all
        // paths are asked for.
        adapter.outputs.push_back(Simulators::MakeOutput(3, RECT{}, std::nullopt));
        ASSERT_TRUE(SetCurrentMachine(machine));
    }
};

TEST_F(DisplayConfigTest, ActivePathsNameTheirSourcesAndTheTargetsEdidIds)
{
    const Snapshot active = Query(QDC_ONLY_ACTIVE_PATHS);
    ASSERT_EQ(active.result, 0);
    ASSERT_EQ(active.paths.size(), 2u);
    // Each active path has one source mode and one target mode, so two paths give four.
    EXPECT_EQ(active.modes.size(), 4u);
    EXPECT_EQ(SourceName(active.paths[0]), "\\\\.\\DISPLAY1");
    EXPECT_EQ(SourceName(active.paths[1]), "\\\\.\\DISPLAY2");
    const auto& edid = CurrentMachine()->FindMonitor("b")->edid;
    const auto target = TargetName(active.paths[1]);
    EXPECT_EQ(target.flags, DISPLAYCONFIG_TARGET_EDID_IDS_VALID);
    // Both ids are expected with the lower EDID byte in the low half: bytes 8 and 9 for the
    // manufacturer, 10 and 11 for the product.
    EXPECT_EQ(target.edidManufactureId, edid[8] | edid[9] << 8);
    EXPECT_EQ(target.edidProductCodeId, edid[10] | edid[11] << 8);
    // The index is valid only in the mode array of the same snapshot. The source mode holds the
    // desktop position, the target mode the signal size.
    const auto& source = active.modes[active.paths[1].sourceInfo.modeInfoIdx];
    EXPECT_EQ(source.infoType, DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE);
    EXPECT_EQ(source.sourceMode.position, (POINT{1920, 0}));
    EXPECT_EQ(active.modes[active.paths[1].targetInfo.modeInfoIdx].targetMode.targetVideoSignalInfo.activeSize.cx, 2560u);
}

TEST_F(DisplayConfigTest, TheDatabaseQueryGivesTheTopologyAndAllPathsAddTheFreeSources)
{
    const Snapshot current = Query(QDC_DATABASE_CURRENT);
    ASSERT_EQ(current.result, 0);
    EXPECT_EQ(current.topology, DISPLAYCONFIG_TOPOLOGY_EXTEND);
    const Snapshot all = Query(QDC_ALL_PATHS);
    ASSERT_EQ(all.result, 0);
    EXPECT_EQ(all.paths.size(), 6u) << "three sources times two targets";
    // The four inactive combinations bring no modes, so the count is the same as for the active
    // paths.
    EXPECT_EQ(all.modes.size(), 4u);
    EXPECT_EQ(SourceName(all.paths[5]), "\\\\.\\DISPLAY3");
    EXPECT_EQ(all.paths[5].flags & DISPLAYCONFIG_PATH_ACTIVE, 0u);
}

TEST_F(DisplayConfigTest, BadQueriesAreRefused)
{
    UINT paths = 2, modes = 4;
    std::vector<DISPLAYCONFIG_PATH_INFO> pathArray(2);
    std::vector<DISPLAYCONFIG_MODE_INFO> modeArray(4);
    UINT topology = 0;
    // A topology pointer with a query that does not give one, then none with the query that needs
    // it. Both are parameter errors although the arrays are large enough.
    EXPECT_EQ(QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &paths, pathArray.data(), &modes, modeArray.data(), &topology),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(QueryDisplayConfig(QDC_DATABASE_CURRENT, &paths, pathArray.data(), &modes, modeArray.data(), nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    // One less than the four modes of the two active paths.
    modes = 3;
    EXPECT_EQ(QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &paths, pathArray.data(), &modes, modeArray.data(), nullptr),
              static_cast<LONG>(ERROR_INSUFFICIENT_BUFFER));
    FailDisplayConfigForTest(DisplayConfigFault::Query, static_cast<LONG>(ERROR_GEN_FAILURE));
    // The capacity is put back so that the injected fault is the only reason left to fail.
    modes = 4;
    EXPECT_EQ(QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &paths, pathArray.data(), &modes, modeArray.data(), nullptr),
              static_cast<LONG>(ERROR_GEN_FAILURE));
    EXPECT_EQ(Query(QDC_ONLY_ACTIVE_PATHS).result, 0) << "the knob counts down";
}

TEST_F(DisplayConfigTest, AMonitorWithoutEdidHasNoEdidIds)
{
    // Without EDID bytes the valid flag has to be off as well, so that a caller can tell a missing
    // id from a real one.
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& machine) { machine.FindMonitor("a")->edid.clear(); }));
    const auto target = TargetName(Query(QDC_ONLY_ACTIVE_PATHS).paths[0]);
    EXPECT_EQ(target.flags, 0u);
    EXPECT_EQ(target.edidManufactureId, 0u);
}

TEST_F(DisplayConfigTest, ValidatingChangesNothingAndApplyingLandsRotationPositionAndClones)
{
    Snapshot config = Query(QDC_ONLY_ACTIVE_PATHS);
    config.paths[1].targetInfo.rotation = DISPLAYCONFIG_ROTATION_ROTATE90;
    // Directly below A, which is 1080 high.
    config.modes[config.paths[1].sourceInfo.modeInfoIdx].sourceMode.position = POINT{0, 1080};
    // Captures `config` by reference, so each call sends its contents at that moment, including
    // the new query assigned further down.
    const auto set = [&](UINT flags) {
        return SetDisplayConfig(static_cast<UINT>(config.paths.size()), config.paths.data(),
                                static_cast<UINT>(config.modes.size()), config.modes.data(), flags);
    };
    EXPECT_EQ(set(SDC_VALIDATE | SDC_USE_SUPPLIED_DISPLAY_CONFIG | SDC_ALLOW_CHANGES), 0);
    // Validation succeeds, yet the output keeps its rotation value of 1 from before the edit.
    EXPECT_EQ(CurrentMachine()->FindOutput("\\\\.\\DISPLAY2")->rotation, 1);
    EXPECT_EQ(set(SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG | SDC_SAVE_TO_DATABASE), 0);
    DEVMODEW mode;
    ASSERT_TRUE(EnumDisplaySettingsW(u"\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmDisplayOrientation, DMDO_90);
    EXPECT_EQ(mode.dmPosition, (POINT{0, 1080}));
    // A quarter turn swaps the sides: 2560 by 1440 becomes 1440 by 2560.
    EXPECT_EQ(std::make_pair(mode.dmPelsWidth, mode.dmPelsHeight), std::make_pair(1440u, 2560u));

    // Both targets on the first source: B moves there and DISPLAY2 goes dark.
    config = Query(QDC_ONLY_ACTIVE_PATHS);
    // Copies the whole source half, mode index included, so both paths name the same source and
    // the same source mode.
    config.paths[1].sourceInfo = config.paths[0].sourceInfo;
    EXPECT_EQ(set(SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG), 0);
    const auto machine = CurrentMachine();
    EXPECT_EQ(machine->FindOutput("\\\\.\\DISPLAY1")->monitors.size(), 2u);
    EXPECT_FALSE(machine->FindOutput("\\\\.\\DISPLAY2")->attachedToDesktop);
    EXPECT_EQ(Query(QDC_DATABASE_CURRENT).topology, DISPLAYCONFIG_TOPOLOGY_CLONE);
    // The validation and both applies are recorded; queries do not count.
    EXPECT_EQ(SetDisplayConfigCallsForTest().size(), 3u);
}

TEST_F(DisplayConfigTest, ImpossibleConfigurationsAndTheRefusalKnobLeaveTheMachine)
{
    // A full copy of the machine, compared at the end, so a partly applied configuration would
    // show in whatever it had changed.
    const auto before = *CurrentMachine();
    Snapshot config = Query(QDC_ONLY_ACTIVE_PATHS);
    // Takes the snapshot as a parameter so that each case can spoil a copy of its own and leave
    // `config` usable for the last one.
    const auto set = [&](const Snapshot& c) {
        return SetDisplayConfig(static_cast<UINT>(c.paths.size()), c.paths.data(), static_cast<UINT>(c.modes.size()),
                                c.modes.data(), SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG);
    };
    Snapshot twice = config;
    // Two paths to one target: each index is fine, but the configuration is impossible, hence a
    // different error from the two cases below.
    twice.paths[1].targetInfo.id = twice.paths[0].targetInfo.id;
    EXPECT_EQ(set(twice), static_cast<LONG>(ERROR_BAD_CONFIGURATION));
    Snapshot badIndex = config;
    // The four modes have indexes 0 to 3.
    badIndex.paths[0].sourceInfo.modeInfoIdx = 9;
    EXPECT_EQ(set(badIndex), static_cast<LONG>(ERROR_INVALID_PARAMETER));
    Snapshot wrongType = config;
    // This index is in range but leads to a target mode where a source mode is needed.
    wrongType.paths[0].sourceInfo.modeInfoIdx = wrongType.paths[0].targetInfo.modeInfoIdx;
    EXPECT_EQ(set(wrongType), static_cast<LONG>(ERROR_INVALID_PARAMETER));
    FailDisplayConfigForTest(DisplayConfigFault::Set, static_cast<LONG>(ERROR_GEN_FAILURE));
    // A real change, so that the final comparison would notice if the refused call had applied it.
    config.paths[0].targetInfo.rotation = DISPLAYCONFIG_ROTATION_ROTATE180;
    EXPECT_EQ(set(config), static_cast<LONG>(ERROR_GEN_FAILURE));
    EXPECT_EQ(*CurrentMachine(), before);
}

TEST_F(DisplayConfigTest, CloneAndExtendTopologies)
{
    // Topology flags take the place of supplied arrays, so both are null with a count of zero. The
    // fixture starts out extended; cloning first makes the later extend a real change.
    ASSERT_EQ(SetDisplayConfig(0, nullptr, 0, nullptr, SDC_APPLY | SDC_TOPOLOGY_CLONE), 0);
    EXPECT_EQ(Query(QDC_DATABASE_CURRENT).topology, DISPLAYCONFIG_TOPOLOGY_CLONE);
    ASSERT_EQ(SetDisplayConfig(0, nullptr, 0, nullptr, SDC_APPLY | SDC_TOPOLOGY_EXTEND), 0);
    const Snapshot extended = Query(QDC_DATABASE_CURRENT);
    EXPECT_EQ(extended.topology, DISPLAYCONFIG_TOPOLOGY_EXTEND);
    ASSERT_EQ(extended.paths.size(), 2u);
    // Different source ids show that the targets no longer share a source.
    EXPECT_NE(extended.paths[0].sourceInfo.id, extended.paths[1].sourceInfo.id);
}

} // namespace
} // namespace Platform
