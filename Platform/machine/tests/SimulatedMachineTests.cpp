/*
 * Tests the simulated machine from its built-in default through its JSON form to the copy that the
 * process serves. The first tests build machines in memory and compare ids, lookups and round
 * trips through ToJson, FromJson, Save and Load; a long list of bad fixtures must be refused with
 * a reason. The last tests go through CurrentMachine, which reads machine.json under the test's
 * root and keeps the result, so a file has to be in place before the first call or be followed by
 * ResetCurrentMachine.
 */
#include "Platform/machine/CurrentMachine.h"
#include "Platform/machine/Edid.h"
#include "Platform/machine/SimulatedMachine.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace Platform {
namespace {

using nlohmann::json;

class MachineTest : public Testing::PlatformTest {
protected:
    // Writes the text as it stands, without going through Save, so a test can also plant a file
    // that is no JSON. The stream closes on return, so the text is on disk before the next call
    // reads it.
    void WriteFile(const std::filesystem::path& file, const std::string& text)
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
};

TEST_F(MachineTest, DefaultMachineHasTwoMonitorsOnTwoHardwareAdapters)
{
    const SimulatedMachine m = SimulatedMachine::Default();
    ASSERT_EQ(m.adapters.size(), 3u);
    EXPECT_EQ(m.adapters[0].DeviceId(), "PCI\\VEN_8086&DEV_9A49&SUBSYS_22D81E2B&REV_01");
    EXPECT_EQ(m.adapters[1].DeviceId(), "PCI\\VEN_10DE&DEV_25A2&SUBSYS_22D81E2B&REV_A1");
    // Same as the DeviceId above without its "&REV_01" tail, since the default fixture sets no
    // matching id of its own or one equal to that.
    EXPECT_EQ(m.adapters[0].MatchingDeviceId(), "PCI\\VEN_8086&DEV_9A49&SUBSYS_22D81E2B");
    EXPECT_TRUE(m.adapters[2].software);
    EXPECT_TRUE(m.adapters[2].outputs.empty());
    EXPECT_NE(m.adapters[0].luidLow, m.adapters[1].luidLow);

    const MachineMonitor* panel = m.FindMonitor("internal");
    const MachineMonitor* external = m.FindMonitor("external");
    ASSERT_TRUE(panel && external);
    EXPECT_TRUE(panel->internal);
    EXPECT_EQ(panel->DeviceId(), "MONITOR\\NVK4E21\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0000");
    EXPECT_EQ(external->DeviceInterfaceName(),
              "\\\\?\\DISPLAY#NVK6A10#5&2f3e4d5c&0&UID4353#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}");
    // The EDID bytes and the plain fields describe the same monitor twice, so they must not drift
    // apart when the default is edited.
    for (const MachineMonitor* monitor : {panel, external}) {
        auto id = ReadEdidIdentity(monitor->edid);
        ASSERT_TRUE(id) << monitor->id;
        EXPECT_EQ(id->pnpId, monitor->pnpId);
        EXPECT_EQ(id->productCode, monitor->productCode);
        EXPECT_EQ(id->model, monitor->model);
    }
    // The presets switch the external monitor's display mode: listed, and at "Standard".
    const MachineVcpControl* mode = external->ddc.FindControl(0xDC);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->current, 0u);
    // The spaces around the entry make the search match the whole DC list, not a part of a longer
    // one.
    EXPECT_NE(external->ddc.capabilities.find(" DC(00 02 03 04 05) "), std::string::npos);
    const MachineOutput* primary = m.FindOutput("\\\\.\\DISPLAY1");
    ASSERT_TRUE(primary);
    EXPECT_TRUE(primary->primary);
    EXPECT_FALSE(m.FindOutput("\\\\.\\display1")); // device names compare exactly
}

// Sets fields to values other than their defaults before the trip. A field that ToJson or FromJson
// forgot would come back as its default, and the comparison of whole machines would fail.
TEST_F(MachineTest, JsonAndFileRoundTripKeepEveryField)
{
    SimulatedMachine m = SimulatedMachine::Default();
    m.baseBoardProduct = "22D8";
    m.os = MachineOsVersion{6, 1, 7601, 1, 0};
    m.FindMonitor("external")->hdr = true;
    m.FindMonitor("external")->defaultProfile = "Photos and Videos (P3-D65).icm";
    m.FindMonitor("external")->connector = 3;
    // An empty EDID means a monitor that has none. It has to survive as such and must not be
    // rebuilt from the fields, as happens when a fixture leaves the key out.
    m.FindMonitor("internal")->edid.clear();
    m.adapters.front().outputs.front().remote = true;
    m.adapters.front().outputs.front().modes = {{1280, 720, 60}, {1920, 1080, 120}};

    auto fromJson = SimulatedMachine::FromJson(m.ToJson());
    ASSERT_TRUE(fromJson);
    EXPECT_EQ(*fromJson, m);

    // The test does not create the "copy" folder itself, so Save has to cope with a parent folder
    // that is not there yet.
    const auto file = Root() / "copy" / "machine.json";
    ASSERT_TRUE(m.Save(file));
    auto loaded = SimulatedMachine::Load(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, m);
}

TEST_F(MachineTest, ATextThatIsNoUtf8IsSavedWithReplacementCharacters)
{
    SimulatedMachine m = SimulatedMachine::Default();
    // C3 BC is a valid two-byte character and must stay as it is; FF cannot occur in UTF-8 and
    // comes back as EF BF BD, the replacement character U+FFFD.
    m.adapters.front().description = "Gr\xC3\xBC:\xFF x";
    const auto file = Root() / "machine.json";
    ASSERT_TRUE(m.Save(file));
    auto loaded = SimulatedMachine::Load(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->adapters.front().description, "Gr\xC3\xBC:\xEF\xBF\xBD x");
}

TEST_F(MachineTest, AMonitorsConnectorIsItsOwnOrItsPlaceOnTheAdapter)
{
    // Output 0 has one monitor, output 1 none and output 2 two. Counting across the outputs gives
    // the first monitor of output 2 place 1, while the second would have place 2 but carries its
    // own connector 7.
    MachineAdapter adapter;
    adapter.outputs.resize(3);
    adapter.outputs[0].monitors.resize(1);
    adapter.outputs[2].monitors.resize(2);
    adapter.outputs[2].monitors[1].connector = 7;
    EXPECT_EQ(adapter.ConnectorOf(0, 0), 0);
    EXPECT_EQ(adapter.ConnectorOf(2, 0), 1);
    EXPECT_EQ(adapter.ConnectorOf(2, 1), 7);
    EXPECT_EQ(adapter.ConnectorOf(1, 0), -1) << "no such monitor";
}

TEST_F(MachineTest, AFixtureWithoutEdidGetsOneBuiltFromItsFieldsAndNumbersInAnyForm)
{
    // Mixes the accepted number forms: hex text, a plain number and decimal text. 39497 is 0x9A49
    // and the revision "4" prints as "REV_04". The desktop leaves out left and top, which stay 0.
    const json fixture = json::parse(R"({
      "adapters": [{
        "id": "a", "description": "Adapter", "vendorId": "0x8086", "deviceId": 39497, "subSysId": "0x12345678",
        "revision": "4", "futureField": {"ignored": true},
        "outputs": [{"deviceName": "\\\\.\\DISPLAY1", "desktop": {"right": 1280, "bottom": 800},
                     "monitors": [{"id": "m", "pnpId": "ABC", "productCode": "0x0102", "model": "Small",
                                   "widthPx": 1280, "heightPx": 800}]}]
      }]
    })");
    std::string error;
    auto m = SimulatedMachine::FromJson(fixture, &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->adapters[0].DeviceId(), "PCI\\VEN_8086&DEV_9A49&SUBSYS_12345678&REV_04");
    const MachineMonitor* monitor = m->FindMonitor("m");
    ASSERT_TRUE(monitor);
    auto id = ReadEdidIdentity(monitor->edid);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->pnpId, "ABC");
    EXPECT_EQ(id->productCode, 0x0102);
    EXPECT_EQ(id->widthPx, 1280);
    EXPECT_EQ(m->FindOutput("\\\\.\\DISPLAY1")->desktop, (RECT{0, 0, 1280, 800}));
}

TEST_F(MachineTest, FixturesThatDescribeNoMachineAreRefusedWithAReason)
{
    // Each text is well-formed JSON, so the refusal has to come from FromJson and not from the
    // parser. The range cases sit just or far outside their fields: 0x10000 is one more than 16
    // bits hold, 4294967296 is 2^32 and too big for an int, and 1111111111e1 is 11111111110, above
    // the 32-bit limit of 4294967295.
    const char* fixtures[] = {
        R"([1, 2])",
        R"({"adapters": [{"outputs": [{"monitors": []}]}]})",                       // output without a name
        R"({"adapters": [{"vendorId": "zz"}]})",                                     // not a number
        R"({"adapters": [{"outputs": [{"deviceName": "x", "monitors": [{"edid": "0G"}]}]}]})", // not hex
        R"({"adapters": [{"outputs": [{"deviceName": "x", "monitors": [{"edid": "000"}]}]}]})", // odd digits
        R"({"adapters": {"id": "not a list"}})",
        // A number its field cannot hold: casting it is undefined, cutting it a wrong id.
        R"({"adapters":[{"outputs":[{"deviceName":"1","colorPipeline":[{"samples":1111111111e1}]}]}]})",
        R"({"adapters":[{"outputs":[{"deviceName":"1","colorPipeline":[{"type":1.5}]}]}]})",
        R"({"adapters":[{"outputs":[{"deviceName":"1","monitors":[{"widthPx":4294967296}]}]}]})",
        R"({"adapters":[{"outputs":[{"deviceName":"1","monitors":[{"productCode":"0x10000"}]}]}]})",
        R"({"adapters":[{"outputs":[{"deviceName":"1","monitors":[{"serialNumber":-1}]}]}]})",
        R"({"adapters":[{"outputs":[{"deviceName":"1","monitors":[{"ddc":{"readMs":1e300}}]}]}]})",
        R"({"adapters":[{"vendorId":"-1"}]})",
        R"({"adapters":[{"luid":{"high":"1"}}]})",
        R"({"os":{"servicePackMajor":65536}})",
        // A value of another type than its field's.
        R"({"adapters":[{"id":7}]})",
        R"({"adapters":[{"outputs":[{"deviceName":"1","monitors":[{"active":"yes"}]}]}]})",
        R"({"adapters":[{"outputs":[{"deviceName":"1","monitors":[{"ddc":{"controls":{}}}]}]}]})",
        R"({"adapters":[{"outputs":[{"deviceName":"1","modes":[7]}]}]})",
        R"({"adapters":[{"outputs":{"deviceName":"1"}}]})",
        R"({"power":{"battery":{"chargeRateMw":18446744073709551615}}})",
        R"({"audioEndpoints":[{"id":"x","active":1}]})",
        R"({"power":{"energySaver":3}})",
        R"({"power":{"energySaver":"2"}})",
        R"({"baseBoardProduct":7})",
    };
    for (const char* text : fixtures) {
        std::string error;
        EXPECT_FALSE(SimulatedMachine::FromJson(json::parse(text), &error)) << text;
        // A refusal without a message would leave whoever wrote the fixture with no hint of what
        // to change.
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST_F(MachineTest, CurrentMachineReadsTheRootsFixtureOrServesTheDefault)
{
    // No machine.json has been written yet, so this call serves the default and keeps it.
    EXPECT_EQ(*CurrentMachine(), SimulatedMachine::Default());

    SimulatedMachine small = SimulatedMachine::Empty();
    small.baseBoardProduct = "22D8";
    small.os.build = 19045;
    WriteFile(Root() / "machine.json", small.ToJson().dump());
    // Without this the machine kept from the first call would be served again and the new file
    // would go unread.
    ResetCurrentMachine();
    EXPECT_EQ(*CurrentMachine(), small);
}

TEST_F(MachineTest, ABrokenFixtureIsReportedAndTheDefaultServed)
{
    WriteFile(Root() / "machine.json", "{ not json");
    // Has to exist before the first CurrentMachine call, because that call reads the file and
    // reports the error.
    DebugCapture capture;
    EXPECT_EQ(*CurrentMachine(), SimulatedMachine::Default());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("machine"), std::string::npos);
}

TEST_F(MachineTest, AChangeIsWrittenForOtherProcessesAndOldSnapshotsStayAsTheyWere)
{
    // Holds on to the machine as it was; the update must publish a new one instead of changing the
    // object that earlier callers still read.
    auto before = CurrentMachine();
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) { m.FindMonitor("external")->active = false; }));
    EXPECT_TRUE(before->FindMonitor("external")->active);
    EXPECT_FALSE(CurrentMachine()->FindMonitor("external")->active);

    // Loads the file directly, past the copy kept in this process, to see what another process
    // would find.
    auto onDisk = SimulatedMachine::Load(MachineFilePath());
    ASSERT_TRUE(onDisk);
    EXPECT_FALSE(onDisk->FindMonitor("external")->active);
}

} // namespace
} // namespace Platform
