/*
 * Checks the device lists against small simulated machines. The fixture installs one adapter with
 * three monitors, and the tests walk the API as a client does: get a class list, enumerate a
 * device, read its properties or open its key, then release the handles. Buffer sizes are chosen
 * to fall just short or far short first, so the error and the reported size are both seen before
 * the call that succeeds. The last test swaps in a machine of its own to cover adapters.
 */
#include "Platform/devices/SetupApi.h"

#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/registry/Registry.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class SetupApiTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        SimulatedMachine machine = SimulatedMachine::Empty();
        // A reference into the machine, so the outputs added below become part of what
        // SetCurrentMachine receives.
        auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "GPU", 0x10DE, 0x2520, 0));
        auto first = Simulators::MakeMonitor("first", "NRV", 0x2701, "Dravik 27");
        first.name = "Dravik 27 Monitor";
        first.containerId = "{6a10c0de-0101-4e0b-9a2b-5c3d4e5f6a10}";
        // This becomes the last part of the monitor's driver key, the "\0007" expected further
        // down.
        first.driverIndex = "0007";
        // Placed between the two attached monitors, so that finding "bare" at index 1 proves that
        // a detached monitor takes up no position.
        auto unplugged = Simulators::MakeMonitor("unplugged", "NVK", 0x1111, "Gone");
        unplugged.attached = false;
        auto bare = Simulators::MakeMonitor("bare", "NVK", 0x2222, "Bare");
        bare.edid.clear();
        adapter.outputs.push_back(Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, first));
        adapter.outputs.push_back(Simulators::MakeOutput(2, RECT{}, unplugged));
        adapter.outputs.push_back(Simulators::MakeOutput(3, RECT{1920, 0, 3840, 1080}, bare));
        // Kept so a test can compare the bytes read through the key with those the machine was
        // given.
        edid_ = first.edid;
        ASSERT_TRUE(SetCurrentMachine(machine));
    }

    std::vector<std::uint8_t> edid_;
};

TEST_F(SetupApiTest, PresentMonitorsComeInMachineOrderWithDescriptionAndEdid)
{
    HDEVINFO set = SetupDiGetClassDevs("{4D36E96E-E325-11CE-BFC1-08002BE10318}", DIGCF_PRESENT);
    ASSERT_NE(set, INVALID_DEVINFO_VALUE);
    SP_DEVINFO_DATA device;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &device));
    std::string description;
    // The description has 17 characters, so a capacity of 17 lacks room for the NUL and is the
    // largest that must fail.
    EXPECT_FALSE(SetupDiGetDeviceRegistryProperty(set, &device, SPDRP_DEVICEDESC, &description, 17));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_TRUE(SetupDiGetDeviceRegistryProperty(set, &device, SPDRP_DEVICEDESC, &description, 128));
    EXPECT_EQ(description, "Dravik 27 Monitor");

    HDEVKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, 0x20019);
    ASSERT_NE(key, INVALID_DEVKEY_VALUE);
    std::string name;
    DWORD type = 0;
    // 64 bytes are too few for the 128-byte EDID, so the first read fails and puts the needed size
    // in `size`.
    std::vector<BYTE> data(64);
    DWORD size = static_cast<DWORD>(data.size());
    EXPECT_EQ(DeviceRegEnumValue(key, 0, &name, 128, &type, data.data(), &size), static_cast<LSTATUS>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 128u);
    data.resize(1024);
    // `size` is both input and output, so it must be set to the buffer's capacity again before
    // each read.
    size = static_cast<DWORD>(data.size());
    ASSERT_EQ(DeviceRegEnumValue(key, 0, &name, 128, &type, data.data(), &size), static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_EQ(name, "EDID");
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // The buffer is larger than the value; only the first `size` bytes were written by the call.
    EXPECT_EQ(std::vector<BYTE>(data.begin(), data.begin() + size), edid_);
    EXPECT_EQ(DeviceRegEnumValue(key, 1, &name, 128, &type, data.data(), &size), static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS));
    // The refused open creates no key, so there is nothing to close for it and the handle count at
    // the end stays right.
    EXPECT_EQ(SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, 0x20019), INVALID_DEVKEY_VALUE);
    EXPECT_EQ(DeviceRegCloseKey(key), static_cast<LSTATUS>(ERROR_SUCCESS));

    // The unplugged monitor is not present; the one without EDID bytes has a key without values.
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 1, &device));
    key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, 0x20019);
    // The successful read above left 128 here, the size of that EDID, not the buffer's capacity.
    size = static_cast<DWORD>(data.size());
    EXPECT_EQ(DeviceRegEnumValue(key, 0, &name, 128, &type, data.data(), &size), static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS));
    DeviceRegCloseKey(key);
    EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 2, &device));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    // One list and two keys were opened; zero shows that each was released.
    EXPECT_EQ(OpenSetupApiHandles(), 0u);

    // The display class lists the adapter, not its monitors.
    HDEVINFO adapters = SetupDiGetClassDevs("{4d36e968-e325-11ce-bfc1-08002be10318}", DIGCF_PRESENT);
    // The class GUID above is in lower case while the constant is in upper case, so this also
    // checks that case is ignored.
    ASSERT_TRUE(SetupDiEnumDeviceInfo(adapters, 0, &device));
    ASSERT_TRUE(SetupDiGetDeviceRegistryProperty(adapters, &device, SPDRP_DEVICEDESC, &description, 128));
    EXPECT_EQ(description, "GPU");
    EXPECT_FALSE(SetupDiEnumDeviceInfo(adapters, 1, &device));
    SetupDiDestroyDeviceInfoList(adapters);
}

TEST_F(SetupApiTest, ContainerIdAndDriverKeyAreDeviceProperties)
{
    HDEVINFO set = SetupDiGetClassDevs(GUID_DEVCLASS_MONITOR, DIGCF_PRESENT);
    ASSERT_NE(set, INVALID_DEVINFO_VALUE);
    SP_DEVINFO_DATA first;
    SP_DEVINFO_DATA bare;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &first));
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 1, &bare));

    GUID container;
    DEVPROPTYPE type = 0;
    DWORD required = 0;
    ASSERT_TRUE(SetupDiGetDeviceProperty(set, &first, &DEVPKEY_Device_ContainerId, &type,
                                         reinterpret_cast<BYTE*>(&container), sizeof(container), &required, 0));
    EXPECT_EQ(type, DEVPROP_TYPE_GUID);
    // The first group and the last byte of the container id set in the fixture, 6a10c0de and 10,
    // show that the text was parsed into GUID fields and not copied as characters.
    EXPECT_EQ(container.Data1, 0x6a10c0deu);
    EXPECT_EQ(container.Data4[7], 0x10);

    // The driver key is wide text with its NUL; a short buffer learns the size.
    const std::u16string expected = u"{4d36e96e-e325-11ce-bfc1-08002be10318}\\0007";
    // Four units are 8 bytes, while the key needs 88: 43 characters and the NUL, two bytes each.
    char16_t small[4];
    EXPECT_FALSE(SetupDiGetDeviceProperty(set, &first, &DEVPKEY_Device_Driver, &type, reinterpret_cast<BYTE*>(small),
                                          sizeof(small), &required, 0));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(required, (expected.size() + 1) * sizeof(char16_t));
    // Filled with 'x' so that the NUL in the last place can only come from the call; a zeroed
    // buffer would hide a missing one.
    std::u16string driver(required / sizeof(char16_t), u'x');
    ASSERT_TRUE(SetupDiGetDeviceProperty(set, &first, &DEVPKEY_Device_Driver, &type,
                                         reinterpret_cast<BYTE*>(driver.data()), required, &required, 0));
    EXPECT_EQ(type, DEVPROP_TYPE_STRING);
    // The NUL is compared too, as the 44th unit of the string.
    EXPECT_EQ(driver, expected + u'\0');

    // A monitor without a container, and a key no device has.
    EXPECT_FALSE(SetupDiGetDeviceProperty(set, &bare, &DEVPKEY_Device_ContainerId, &type,
                                          reinterpret_cast<BYTE*>(&container), sizeof(container), nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
    // The same fmtid as the driver key with another pid, so a match on fmtid alone would wrongly
    // find a value.
    const DEVPROPKEY other{DEVPKEY_Device_Driver.fmtid, 99};
    EXPECT_FALSE(SetupDiGetDeviceProperty(set, &first, &other, &type, reinterpret_cast<BYTE*>(&container),
                                          sizeof(container), nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
}

TEST_F(SetupApiTest, KnobsFailTheListTheDescriptionAndTheKey)
{
    // Both knobs name only "first" and leave the list itself working, so the failures below belong
    // to the description and the key.
    SetSetupApiKnobForTest(SetupApiKnob::NoDescription, "first");
    SetSetupApiKnobForTest(SetupApiKnob::NoHardwareKey, "first");
    HDEVINFO set = SetupDiGetClassDevs(GUID_DEVCLASS_MONITOR, DIGCF_PRESENT);
    SP_DEVINFO_DATA device;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &device));
    std::string description = "kept";
    EXPECT_FALSE(SetupDiGetDeviceRegistryProperty(set, &device, SPDRP_DEVICEDESC, &description, 128));
    // A failed read must not touch the caller's string.
    EXPECT_EQ(description, "kept");
    EXPECT_EQ(SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, 0x20019), INVALID_DEVKEY_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_KEY_DOES_NOT_EXIST);
    SetupDiDestroyDeviceInfoList(set);

    // Affects only lists asked for from now on, which is why the list used above could be made
    // first.
    SetSetupApiKnobForTest(SetupApiKnob::NoDeviceList);
    EXPECT_EQ(SetupDiGetClassDevs(GUID_DEVCLASS_MONITOR, DIGCF_PRESENT), INVALID_DEVINFO_VALUE);
}

TEST_F(SetupApiTest, DisplayClassListsTheHardwareAdaptersWithTheirDriverKeys)
{
    SimulatedMachine machine = SimulatedMachine::Empty();
    Simulators::AddAdapter(machine, Simulators::MakeAdapter("igpu", "Iris, \"Xe\"", 0x8086, 0x9A49, 0));
    auto render = Simulators::MakeAdapter("render", "Basic Render Driver", 0x1414, 0x008C, 0);
    // A software adapter is expected to be missing from the list, although it stands between two
    // that are listed.
    render.software = true;
    Simulators::AddAdapter(machine, render);
    auto bare = Simulators::MakeAdapter("bare", "No Driver", 0x10DE, 0x2520, 0);
    bare.driverIndex = "";
    machine.adapters.push_back(bare); // no driver key at all
    ASSERT_TRUE(SetCurrentMachine(machine));

    std::string guid;
    ASSERT_TRUE(SetupDiClassGuidsFromName("DISPLAY", &guid));
    EXPECT_EQ(guid, GUID_DEVCLASS_DISPLAY);
    // The failed call must leave `guid` alone, because the display GUID found above is used for
    // the list below.
    EXPECT_FALSE(SetupDiClassGuidsFromName("Printer", &guid));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_CLASS);

    HDEVINFO set = SetupDiGetClassDevs(guid, DIGCF_PRESENT);
    ASSERT_NE(set, INVALID_DEVINFO_VALUE);
    std::vector<std::pair<std::string, std::string>> seen; // description, driver key
    SP_DEVINFO_DATA device;
    // Enumerates the way a client does, without knowing the count: the loop ends at the first
    // index that fails.
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        std::string description;
        EXPECT_TRUE(SetupDiGetDeviceRegistryProperty(set, &device, SPDRP_DEVICEDESC, &description, 256));
        DEVPROPTYPE type = 0;
        char16_t key[128] = {};
        // Passing null for the required size is allowed; the caller simply does not learn it.
        const bool hasKey = SetupDiGetDeviceProperty(set, &device, &DEVPKEY_Device_Driver, &type,
                                                     reinterpret_cast<BYTE*>(key), sizeof key, nullptr, 0);
        // "-" marks an adapter whose driver key could not be read, so it still takes its place in
        // the comparison.
        seen.emplace_back(description, hasKey ? Utf16ToUtf8(key) : "-");
    }
    // Tells a normal end from a failure. The last adapter's missing driver key set
    // ERROR_NOT_FOUND, and the enumeration call that ended the loop replaced it.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    // Two entries for three adapters: "Basic Render Driver" is left out, and the quotes and comma
    // in the first description come through unchanged.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Iris, \"Xe\"", "{4d36e968-e325-11ce-bfc1-08002be10318}\\0000"}, {"No Driver", "-"}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    EXPECT_EQ(OpenSetupApiHandles(), 0u);
}

} // namespace
} // namespace Platform
