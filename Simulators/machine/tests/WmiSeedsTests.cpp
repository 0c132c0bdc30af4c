/*
 * Writes wmi.json from a machine and reads it back through the WMI repository, so the JSON must
 * arrive there as rows with the expected property types. One test covers a machine with a panel
 * and a board, the other a machine with neither.
 */
#include "Simulators/machine/WmiSeeds.h"

#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/wmi/WmiRepository.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace Simulators {
namespace {

using WmiSeedsTest = Platform::Testing::PlatformTest;

// Gives empty text both for a missing property and for one that holds no text, so two results may
// be equal without either row having the property. The comparison of the two instance names below
// relies on the first having been checked against a full name.
std::string TextOf(const Platform::WmiRow& row, std::string_view name)
{
    const auto* value = Platform::FindWmiProperty(row, name);
    return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : std::string();
}

TEST_F(WmiSeedsTest, TheBuiltInPanelAloneHasABrightnessAndTheBoardItsProduct)
{
    Platform::SimulatedMachine m = Platform::SimulatedMachine::Default();
    m.baseBoardProduct = "22D8";
    ASSERT_TRUE(SeedMachineWmi(m));

    const auto& panel = *m.FindMonitor("internal");
    const auto panels = Platform::WmiClassRows("root\\WMI", "WmiMonitorBrightness");
    ASSERT_TRUE(panels);
    ASSERT_EQ(panels->size(), 1u);
    EXPECT_EQ(TextOf(panels->front(), "InstanceName"), "DISPLAY\\NVK4E21\\" + panel.instanceId + "_0");
    const auto* current = Platform::FindWmiProperty(panels->front(), "CurrentBrightness");
    ASSERT_TRUE(current);
    // std::get throws when the variant holds another type, so this also pins the brightness to a
    // 32-bit integer, and the line for the levels pins them to bytes.
    EXPECT_EQ(std::get<std::int32_t>(*current), kPanelStartBrightness);
    const auto* levels = Platform::FindWmiProperty(panels->front(), "Level");
    ASSERT_TRUE(levels);
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(*levels).size(), 11u);
    const auto methods = Platform::WmiClassRows("root\\WMI", "WmiMonitorBrightnessMethods");
    ASSERT_TRUE(methods);
    ASSERT_EQ(methods->size(), 1u);
    EXPECT_EQ(TextOf(methods->front(), "InstanceName"), TextOf(panels->front(), "InstanceName"));

    const auto board = Platform::WmiClassRows("root\\CIMV2", "Win32_BaseBoard");
    ASSERT_TRUE(board);
    EXPECT_EQ(TextOf(board->front(), "Product"), "22D8");
}

TEST_F(WmiSeedsTest, AMachineWithoutPanelOrBoardWritesNothing)
{
    Platform::SimulatedMachine m = Platform::SimulatedMachine::Default();
    m.baseBoardProduct.reset();
    // The monitors stay and lose only their internal flag, which shows that external monitors
    // alone produce no rows.
    for (auto& adapter : m.adapters) {
        for (auto& output : adapter.outputs) {
            for (auto& monitor : output.monitors) {
                monitor.internal = false;
            }
        }
    }
    EXPECT_TRUE(MachineWmi(m).is_null());
    ASSERT_TRUE(SeedMachineWmi(m));
    // SeedMachineWmi returns true whether it wrote or had nothing to write, so the file itself has
    // to be looked for.
    EXPECT_FALSE(std::filesystem::exists(Root() / "wmi.json"));
}

} // namespace
} // namespace Simulators
