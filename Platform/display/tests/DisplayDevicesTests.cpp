/*
 * Checks how display devices are listed from the simulated machine: graphics sources first, then
 * the monitors on a named source. Adapters and Monitors run the enumeration until it answers FALSE
 * and turn each device into a row of name, text, flags and id. ExpectSame compares such rows with
 * the expected ones, in order. Tests either use the default machine, alter it, or build one of
 * their own before listing.
 */
#include "Platform/display/DisplayDevices.h"

#include "Platform/core/Text.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

using Platform::SimulatedMachine;

class DisplayDevicesTest : public Testing::PlatformTest {};

// Serves for both the rows found and the rows expected. The tests fill it by position, so the
// member order matters.
struct Expected {
    std::string name;
    std::string text;
    DWORD flags;
    std::string id;
};

// A null device name asks for the sources themselves. The index rises until the call fails, so the
// first FALSE ends the list.
std::vector<Expected> Adapters()
{
    std::vector<Expected> found;
    DISPLAY_DEVICEW device;
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        found.push_back({Utf16ToUtf8(device.DeviceName), Utf16ToUtf8(device.DeviceString), device.StateFlags,
                         Utf16ToUtf8(device.DeviceID)});
    }
    return found;
}

// With a source name the same call lists the monitors on it. An unknown source and a source
// without monitors both give an empty list. `flags` can ask for the interface name in place of the
// device id.
std::vector<Expected> Monitors(const std::string& source, DWORD flags = 0)
{
    std::vector<Expected> found;
    const std::u16string name = Utf8ToUtf16(source);
    DISPLAY_DEVICEW device;
    for (DWORD i = 0; EnumDisplayDevicesW(name.c_str(), i, &device, flags); ++i) {
        found.push_back({Utf16ToUtf8(device.DeviceName), Utf16ToUtf8(device.DeviceString), device.StateFlags,
                         Utf16ToUtf8(device.DeviceID)});
    }
    return found;
}

// The size check is fatal because the loop indexes both lists. It leaves only this helper; the
// calling test goes on.
void ExpectSame(const std::vector<Expected>& actual, const std::vector<Expected>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << i;
        EXPECT_EQ(actual[i].text, expected[i].text) << i;
        EXPECT_EQ(actual[i].flags, expected[i].flags) << i;
        EXPECT_EQ(actual[i].id, expected[i].id) << i;
    }
}

TEST_F(DisplayDevicesTest, TheDefaultMachinesSourcesAndMonitors)
{
    // DISPLAY2 is listed although nothing is attached to it: its flags are 0. Its id equals that
    // of DISPLAY1 because the id describes the adapter, which they share.
    ExpectSame(Adapters(),
               {{"\\\\.\\DISPLAY1", "Intel(R) Iris(R) Xe Graphics",
                 DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE,
                 "PCI\\VEN_8086&DEV_9A49&SUBSYS_22D81E2B&REV_01"},
                {"\\\\.\\DISPLAY2", "Intel(R) Iris(R) Xe Graphics", 0, "PCI\\VEN_8086&DEV_9A49&SUBSYS_22D81E2B&REV_01"},
                {"\\\\.\\DISPLAY3", "NVIDIA GeForce RTX 3050 Laptop GPU", DISPLAY_DEVICE_ATTACHED_TO_DESKTOP,
                 "PCI\\VEN_10DE&DEV_25A2&SUBSYS_22D81E2B&REV_A1"}});

    ExpectSame(Monitors("\\\\.\\DISPLAY1"),
               {{"\\\\.\\DISPLAY1\\Monitor0", "Generic PnP Monitor", DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED,
                 "MONITOR\\NVK4E21\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0000"}});
    EXPECT_TRUE(Monitors("\\\\.\\DISPLAY2").empty());
    // Source names are matched without regard to case; the interface name on request.
    ExpectSame(Monitors("\\\\.\\display3", EDD_GET_DEVICE_INTERFACE_NAME),
               {{"\\\\.\\DISPLAY3\\Monitor0", "Generic PnP Monitor", DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED,
                 "\\\\?\\DISPLAY#NVK6A10#5&2f3e4d5c&0&UID4353#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}"}});
    EXPECT_TRUE(Monitors("\\\\.\\DISPLAY9").empty());
}

TEST_F(DisplayDevicesTest, FlagsFollowTheFixtureForInactiveAndClonedMonitors)
{
    SimulatedMachine m = SimulatedMachine::Empty();
    auto& adapter = Simulators::AddAdapter(m, Simulators::MakeAdapter("a", "Adapter A", 0x1234, 0x5678, 0x00011E2B));
    auto first = Simulators::MakeMonitor("one", "ABC", 1, "One");
    auto second = Simulators::MakeMonitor("two", "ABC", 2, "Two");
    // Inactive but still connected: the monitor must stay in the list and lose only the ACTIVE
    // flag.
    second.active = false;
    auto output = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, first);
    output.monitors.push_back(second);
    adapter.outputs.push_back(output);
    auto& render = Simulators::AddAdapter(m, Simulators::MakeAdapter("r", "Render", 1, 2, 0));
    // Outputs of a software adapter are not listed, so source 7 must not appear below.
    render.software = true;
    render.outputs.push_back(Simulators::MakeOutput(7, RECT{}, std::nullopt));
    ASSERT_TRUE(Platform::SetCurrentMachine(m));

    // The output was not marked primary, so only the desktop flag is set. The subsystem number is
    // written with all eight digits, leading zeros included.
    ExpectSame(Adapters(), {{"\\\\.\\DISPLAY1", "Adapter A", DISPLAY_DEVICE_ATTACHED_TO_DESKTOP,
                             "PCI\\VEN_1234&DEV_5678&SUBSYS_00011E2B&REV_01"}});
    const auto monitors = Monitors("\\\\.\\DISPLAY1");
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].flags, DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED);
    EXPECT_EQ(monitors[1].name, "\\\\.\\DISPLAY1\\Monitor1");
    EXPECT_EQ(monitors[1].flags, DISPLAY_DEVICE_ATTACHED);
}

TEST_F(DisplayDevicesTest, AMachineWithoutAdaptersHasNoDisplayDevices)
{
    ASSERT_TRUE(Platform::SetCurrentMachine(SimulatedMachine::Empty()));
    DISPLAY_DEVICEW device;
    // A marker: a failed call must not write to the structure.
    device.DeviceName = u"untouched";
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, &device, 0));
    EXPECT_EQ(device.DeviceName, u"untouched");
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, nullptr, 0));
}

TEST_F(DisplayDevicesTest, ARemoteSessionSourceSaysSo)
{
    ASSERT_TRUE(UpdateCurrentMachine(
        [](SimulatedMachine& machine) { machine.adapters.front().outputs.front().remote = true; }));
    const auto sources = Adapters();
    ASSERT_FALSE(sources.empty());
    // Masked to two flags, so other flags on this source, such as the primary one, do not matter.
    EXPECT_EQ(sources[0].flags & (DISPLAY_DEVICE_REMOTE | DISPLAY_DEVICE_ATTACHED_TO_DESKTOP),
              DISPLAY_DEVICE_REMOTE | DISPLAY_DEVICE_ATTACHED_TO_DESKTOP);
    // The mark belongs to one output and must not spread to the next source.
    EXPECT_EQ(sources[1].flags & DISPLAY_DEVICE_REMOTE, 0u);
}

TEST_F(DisplayDevicesTest, TheNarrowFormGivesTheSameTexts)
{
    DISPLAY_DEVICEA narrow;
    ASSERT_TRUE(EnumDisplayDevicesA("\\\\.\\DISPLAY1", 0, &narrow, 0));
    // The same id the wide form gives for this monitor in the default machine test.
    EXPECT_EQ(narrow.DeviceID, "MONITOR\\NVK4E21\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0000");
    EXPECT_EQ(narrow.DeviceKey,
              "\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Class\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0000");
    // Index 1 is the second source, and its key ends in a number of its own, \0001, while the
    // monitor above has \0000.
    ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 1, &narrow, 0));
    EXPECT_EQ(narrow.DeviceName, "\\\\.\\DISPLAY2");
    EXPECT_NE(narrow.DeviceKey.find("\\0001"), std::string::npos);
}

} // namespace
} // namespace Platform
