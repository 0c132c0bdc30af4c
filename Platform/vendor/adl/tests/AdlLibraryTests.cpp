/*
 * Checks the simulated AMD library purely through its exported entries, the way a client of the
 * real DLL reaches it. The fixture builds one GPU with three monitors, installs the library, loads
 * it and creates the library context with a malloc-based allocator; each test then looks entries
 * up by name and calls them. Arrays the library hands back come from that allocator and are freed
 * in the tests. The knobs and the call log are used to check forced statuses, faults and missing
 * entries.
 */
#include "Platform/vendor/adl/AdlLibrary.h"

#include "Platform/display/DdcCiBus.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace Platform {
namespace {

// The library calls this for the arrays it returns, so the tests must release them with std::free;
// changing one side means changing the other.
void* Allocate(int size) { return std::malloc(static_cast<std::size_t>(size)); }

// One AMD GPU with two sources; the second shows two monitors (connectors 1 and 2).
class AdlLibraryTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        SimulatedMachine machine;
        // The reference points into the local machine, so the outputs added through it must be
        // complete before SetCurrentMachine takes the machine. Later changes go through
        // UpdateCurrentMachine, as in the EDID test.
        auto& gpu = Simulators::AddAdapter(machine, Simulators::MakeAdapter("amd", "AMD Radeon", 0x1002, 0x73DF, 0));
        int product = 1;
        // The shared counter gives each monitor its own product number: m0 gets 1, m1 gets 2 and
        // m2 gets 3.
        auto speaking = [&](int n) {
            auto monitor = Simulators::MakeMonitor("m" + std::to_string(n), "NVK", static_cast<std::uint16_t>(product++), "M");
            monitor.ddc = MakeSpeakingDdc("M");
            return monitor;
        };
        gpu.outputs.push_back(Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, speaking(0)));
        gpu.outputs.push_back(Simulators::MakeOutput(2, RECT{1920, 0, 3840, 1080}, speaking(1)));
        gpu.outputs[1].monitors.push_back(speaking(2));
        ASSERT_TRUE(SetCurrentMachine(machine));
        ResetDdcCiBus();
        InstallAdlModule();
        TestClock().SetAutoAdvance(true);
        module_ = LoadLibrary("atiadlxx.dll", LoadScope::SystemFolder);
        ASSERT_NE(module_, nullptr);
        ASSERT_EQ(Entry<Adl::MainControlCreate>("ADL_Main_Control_Create")(&Allocate, 1), ADL_OK);
    }

    // Nothing checks that F matches the named entry, so a wrong pairing compiles and fails only
    // when called. An absent entry gives null, which must not be called.
    template <class F>
    F* Entry(const char* name)
    {
        return reinterpret_cast<F*>(GetProcAddress(module_, name));
    }

    HMODULE module_ = nullptr;
};

TEST_F(AdlLibraryTest, BothFilesExportAllEntriesAndAnyMayBeAbsent)
{
    HMODULE wow = LoadLibrary("atiadlxy.dll", LoadScope::SystemFolder);
    for (std::string_view name : kAdlEntryNames) {
        EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;
        EXPECT_NE(GetProcAddress(wow, name), nullptr) << name;
    }
    // The knob is turned after both modules were loaded, so this also shows that absence is
    // decided at each lookup and not at load time.
    SetAdlEntryAbsentForTest("ADL_Display_RegammaR1_Get", true);
    EXPECT_EQ(GetProcAddress(module_, "ADL_Display_RegammaR1_Get"), nullptr);
    EXPECT_EQ(GetProcAddress(wow, "ADL_Display_RegammaR1_Get"), nullptr);
    // The cast to a function without parameters is enough here because only the status of an entry
    // that answers "not supported" is looked at.
    EXPECT_EQ(reinterpret_cast<int (*)()>(GetProcAddress(module_, "ADL_Display_SLSGrid_Caps"))(), ADL_ERR_NOT_SUPPORTED);
}

TEST_F(AdlLibraryTest, EachSourceIsAnAdapterAndListsTheWholeGpusDisplays)
{
    int count = 0;
    ASSERT_EQ(Entry<Adl::NumberOfAdaptersGet>("ADL_Adapter_NumberOfAdapters_Get")(&count), ADL_OK);
    ASSERT_EQ(count, 2);
    ADLDisplayInfo* info = nullptr;
    int displays = 0;
    // Asking adapter 1 still yields three displays, because the list covers the GPU;
    // logicalAdapterIndex tells which source each one belongs to.
    ASSERT_EQ(Entry<Adl::DisplayInfoGet>("ADL_Display_DisplayInfo_Get")(1, &displays, &info, 0), ADL_OK);
    ASSERT_EQ(displays, 3);
    EXPECT_EQ(info[0].displayId.logicalAdapterIndex, 0);
    EXPECT_EQ(info[1].displayId.logicalAdapterIndex, 1);
    EXPECT_EQ(info[2].displayId.logicalIndex, 2);
    EXPECT_EQ(info[2].infoValue & ADL_DISPLAY_MAPPED, ADL_DISPLAY_MAPPED);
    std::free(info);

    ADLDisplayMap* maps = nullptr;
    ADLDisplayTarget* targets = nullptr;
    int mapCount = 0, targetCount = 0;
    // Source 1 shows one monitor and source 2 shows two, hence two maps, single and clone, over
    // three targets.
    ASSERT_EQ(Entry<Adl::DisplayMapConfigGet>("ADL_Display_DisplayMapConfig_Get")(0, &mapCount, &maps, &targetCount, &targets, 1),
              ADL_OK);
    ASSERT_EQ(mapCount, 2);
    EXPECT_EQ(targetCount, 3);
    EXPECT_EQ(maps[0].displayMapValue, ADL_DISPLAYMAP_SINGLE);
    EXPECT_EQ(maps[1].displayMapValue, ADL_DISPLAYMAP_CLONE);
    // The clone map is turned into a single one in the returned array, which is then passed back
    // whole; the second read must show the change.
    maps[1].displayMapValue = ADL_DISPLAYMAP_SINGLE;
    ASSERT_EQ(Entry<Adl::DisplayMapConfigSet>("ADL_Display_DisplayMapConfig_Set")(0, mapCount, maps, targetCount, targets), ADL_OK);
    std::free(maps);
    std::free(targets);
    ASSERT_EQ(Entry<Adl::DisplayMapConfigGet>("ADL_Display_DisplayMapConfig_Get")(0, &mapCount, &maps, &targetCount, &targets, 1),
              ADL_OK);
    EXPECT_EQ(maps[1].displayMapValue, ADL_DISPLAYMAP_SINGLE) << "the set configuration is the current one";
    std::free(maps);
    std::free(targets);
}

TEST_F(AdlLibraryTest, EdidBlocksAndDdcReachTheMonitor)
{
    // A block is 128 bytes, so 256 bytes hold blocks 0 and 1 and block 2 lies past the end. resize
    // fills just the bytes it adds, so the check looks at block 1.
    ASSERT_TRUE(
        UpdateCurrentMachine([](SimulatedMachine& m) { m.adapters[0].outputs[0].monitors[0].edid.resize(256, 0x5A); }));
    auto* edid = Entry<Adl::EdidDataGet>("ADL_Display_EdidData_Get");
    ADLDisplayEDIDData data;
    data.size = sizeof data;
    data.blockIndex = 1;
    ASSERT_EQ(edid(0, 0, &data), ADL_OK);
    EXPECT_EQ(data.edidData[0], 0x5A);
    data.blockIndex = 2;
    EXPECT_EQ(edid(0, 0, &data), ADL_ERR);

    char send[] = {0x6E, 0x51, char(0x82), 0x01, char(0xDF), 0};
    // The checksum is the XOR of all bytes before it, the 0x6E address included: 6E^51^82^01^DF =
    // 63.
    send[5] = static_cast<char>(0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0xDF);
    auto* ddc = Entry<Adl::DdcBlockAccessGet>("ADL_Display_DDCBlockAccess_Get");
    int none = 0;
    // Adapter 1 with display 2 is monitor m2. A receive length of 0 and a null buffer make this a
    // pure write.
    ASSERT_EQ(ddc(1, 2, 0, 0, sizeof send, send, &none, nullptr), ADL_OK);
    // DDC/CI has the host wait at least 40 ms before it fetches a reply to this request; 60 ms on
    // the test clock covers that.
    TestClock().Advance(Milliseconds(60));
    char read[] = {0x6F};
    char reply[12] = {};
    int length = sizeof reply;
    ASSERT_EQ(ddc(1, 2, 0, 0, 1, read, &length, reply), ADL_OK);
    // The second reply byte is 0x80 plus the payload length, so 0x88 announces eight bytes.
    EXPECT_EQ(static_cast<unsigned char>(reply[1]), 0x88);
    EXPECT_EQ(ddc(1, 7, 0, 0, sizeof send, send, &none, nullptr), ADL_ERR_INVALID_ADL_IDX);
}

TEST_F(AdlLibraryTest, KnobsForceAStatusOrRaiseAFault)
{
    int count = 0;
    SetAdlEntryStatusForTest("ADL_Adapter_NumberOfAdapters_Get", ADL_ERR);
    EXPECT_EQ(Entry<Adl::NumberOfAdaptersGet>("ADL_Adapter_NumberOfAdapters_Get")(&count), ADL_ERR);
    // Clearing the forced status first leaves the fault as the only knob set on this entry.
    SetAdlEntryStatusForTest("ADL_Adapter_NumberOfAdapters_Get", ADL_OK);
    SetAdlEntryFaultForTest("ADL_Adapter_NumberOfAdapters_Get", true);
    EXPECT_THROW(Entry<Adl::NumberOfAdaptersGet>("ADL_Adapter_NumberOfAdapters_Get")(&count), std::runtime_error);
    // The call that threw is still the last one in the log, so logging must come before the fault
    // is raised.
    EXPECT_EQ(AdlCallLog().back().entry, "ADL_Adapter_NumberOfAdapters_Get");
}

} // namespace
} // namespace Platform
