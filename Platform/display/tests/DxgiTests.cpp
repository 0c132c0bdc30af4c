/*
 * Loads the simulated dxgi.dll through the module loader, fetches its factory functions by name
 * and walks from factory to adapters to outputs as a client would. What the objects describe is
 * compared with the current machine. A factory works on the machine as it was when the factory was
 * made, so a test that changes the machine does so first. Objects are reference counted, and the
 * tests compare object counts at the end to show that each reference was given back.
 */
#include "Platform/display/Dxgi.h"

#include "Platform/core/Text.h"
#include "Platform/display/DxgiModule.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class DxgiTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // The module is installed before LoadLibrary asks for it, and the reset comes first so
        // that it cannot undo the installation.
        ResetModulesForTest();
        InstallDxgiModule();
        module_ = LoadLibrary("dxgi.dll", LoadScope::SystemFolder);
        ASSERT_TRUE(module_);
    }
    void TearDown() override
    {
        // Google Test runs this even after a failed assertion in SetUp, so module_ can be null
        // here. The handle is given back before the modules are reset.
        FreeLibrary(module_);
        ResetModulesForTest();
    }

    // Gives the caller one reference to release, or null when the function is missing or the
    // creation fails.
    IDXGIFactory4* MakeFactory()
    {
        auto create = reinterpret_cast<PFN_CREATE_DXGI_FACTORY2>(GetProcAddress(module_, "CreateDXGIFactory2"));
        if (!create) {
            return nullptr;
        }
        void* factory = nullptr;
        // The cast from void* holds because the object was asked for by the identifier of this
        // same interface.
        return SUCCEEDED(create(0, IID_IDXGIFactory4, &factory)) ? static_cast<IDXGIFactory4*>(factory) : nullptr;
    }

    HMODULE module_ = nullptr;
};

TEST_F(DxgiTest, AdaptersAndOutputsMatchTheMachineAndEveryObjectIsReleased)
{
    // Taken before the first object exists, so the checks at the end compare differences and do
    // not depend on earlier counts.
    const auto baseline = GetDxgiObjectCounts();
    const auto machine = Platform::CurrentMachine();
    IDXGIFactory4* factory = MakeFactory();
    ASSERT_TRUE(factory);

    UINT adapterIndex = 0;
    IDXGIAdapter1* adapter = nullptr;
    std::vector<std::string> outputNames;
    while (factory->EnumAdapters1(adapterIndex, &adapter) != DXGI_ERROR_NOT_FOUND) {
        ASSERT_TRUE(adapter);
        // Keeps the index inside the vector, and ends the test if the enumeration runs past the
        // machine's adapters.
        ASSERT_LT(adapterIndex, machine->adapters.size());
        const auto& expected = machine->adapters[adapterIndex];
        DXGI_ADAPTER_DESC1 desc;
        ASSERT_EQ(adapter->GetDesc1(&desc), S_OK);
        EXPECT_EQ(Utf16ToUtf8(desc.Description), expected.description);
        EXPECT_EQ(desc.VendorId, expected.vendorId);
        EXPECT_EQ(desc.DeviceId, expected.deviceId);
        EXPECT_EQ(desc.SubSysId, expected.subSysId);
        EXPECT_EQ(desc.Revision, expected.revision);
        EXPECT_EQ(desc.AdapterLuid, (LUID{expected.luidLow, expected.luidHigh}));
        EXPECT_EQ(desc.DedicatedVideoMemory, expected.dedicatedVideoMemory);
        EXPECT_EQ((desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0, expected.software);

        IDXGIOutput* output = nullptr;
        for (UINT o = 0; adapter->EnumOutputs(o, &output) != DXGI_ERROR_NOT_FOUND; ++o) {
            ASSERT_TRUE(output);
            DXGI_OUTPUT_DESC outDesc;
            ASSERT_EQ(output->GetDesc(&outDesc), S_OK);
            // The device name ties the output to its source, so the check does not depend on the
            // two being in the same order.
            const auto* source = machine->FindOutput(Utf16ToUtf8(outDesc.DeviceName));
            ASSERT_TRUE(source);
            EXPECT_EQ(outDesc.DesktopCoordinates, source->desktop);
            EXPECT_EQ(outDesc.AttachedToDesktop != FALSE, source->attachedToDesktop);
            outputNames.push_back(Utf16ToUtf8(outDesc.DeviceName));
            output->Release();
        }
        // The pointer still held a released output when the last call was made, so null here shows
        // that a failed enumeration clears it. The same holds for the adapter below.
        EXPECT_EQ(output, nullptr);
        adapter->Release();
        ++adapterIndex;
    }
    EXPECT_EQ(adapter, nullptr);
    EXPECT_EQ(adapterIndex, machine->adapters.size());
    // The unused source has no monitor and is not an output; the render-only adapter has none.
    EXPECT_EQ(outputNames, (std::vector<std::string>{"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY3"}));

    // Release returns the references that remain. Zero means that the released adapters and
    // outputs left none on the factory.
    EXPECT_EQ(factory->Release(), 0u);
    const auto after = GetDxgiObjectCounts();
    // One factory, three adapters and two outputs. The calls that ended the loops must not have
    // created anything.
    EXPECT_EQ(after.created - baseline.created, 1 + 3 + 2);
    EXPECT_EQ(after.Live(), baseline.Live());
}

TEST_F(DxgiTest, TheSixthOutputInterfaceTellsTheHdrColourSpace)
{
    // Must come before MakeFactory, since a factory made earlier would still describe the monitor
    // without HDR.
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& m) {
        m.FindMonitor("external")->hdr = true;
        m.FindMonitor("external")->bitsPerColor = 10;
    }));
    IDXGIFactory4* factory = MakeFactory();
    ASSERT_TRUE(factory);
    struct Case {
        UINT adapter;
        UINT colourSpace;
        UINT bits;
    };
    // Adapter 0 drives an ordinary 8-bit output with gamma 2.2 and P709 primaries. Adapter 1
    // drives the monitor changed above, which must report the G2084 curve, P2020 primaries and 10
    // bits.
    for (const Case c : {Case{0, DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709, 8}, Case{1, DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020, 10}}) {
        IDXGIAdapter1* adapter = nullptr;
        ASSERT_EQ(factory->EnumAdapters1(c.adapter, &adapter), S_OK);
        IDXGIOutput* output = nullptr;
        ASSERT_EQ(adapter->EnumOutputs(0, &output), S_OK);
        void* six = nullptr;
        // A successful query adds a reference of its own, so the new pointer and the output are
        // each released below.
        ASSERT_EQ(output->QueryInterface(IID_IDXGIOutput6, &six), S_OK);
        DXGI_OUTPUT_DESC1 desc;
        ASSERT_EQ(static_cast<IDXGIOutput6*>(six)->GetDesc1(&desc), S_OK);
        EXPECT_EQ(desc.ColorSpace, c.colourSpace);
        EXPECT_EQ(desc.BitsPerColor, c.bits);
        static_cast<IDXGIOutput6*>(six)->Release();
        output->Release();
        adapter->Release();
    }
    factory->Release();
    EXPECT_EQ(GetDxgiObjectCounts().Live(), 0);
}

TEST_F(DxgiTest, UnknownInterfacesAndFlagsAreRefusedWithoutAnObject)
{
    auto create2 = reinterpret_cast<PFN_CREATE_DXGI_FACTORY2>(GetProcAddress(module_, "CreateDXGIFactory2"));
    auto create1 = reinterpret_cast<PFN_CREATE_DXGI_FACTORY1>(GetProcAddress(module_, "CreateDXGIFactory1"));
    ASSERT_TRUE(create1 && create2);
    // A non-null marker, never dereferenced: only a call that clears the pointer on failure can
    // turn it into null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(create2(0, IID_IDXGIOutput6, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(create2(0x10, IID_IDXGIFactory4, &object), DXGI_ERROR_INVALID_CALL);
    EXPECT_EQ(object, nullptr);
    // With nowhere to put the object, the call must refuse before it creates one, or the count at
    // the end would not be zero.
    EXPECT_EQ(create2(0, IID_IDXGIFactory4, nullptr), DXGI_ERROR_INVALID_CALL);
    ASSERT_EQ(create1(IID_IDXGIFactory1, &object), S_OK);
    auto* factory = static_cast<IDXGIFactory1*>(object);
    IDXGIAdapter1* adapter = nullptr;
    ASSERT_EQ(factory->EnumAdapters1(0, &adapter), S_OK);
    void* wrong = reinterpret_cast<void*>(1);
    // An adapter is not an output. The refused query adds no reference, so a single Release still
    // frees the adapter.
    EXPECT_EQ(adapter->QueryInterface(IID_IDXGIOutput, &wrong), E_NOINTERFACE);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_EQ(factory->EnumAdapters1(0, nullptr), DXGI_ERROR_INVALID_CALL);
    adapter->Release();
    factory->Release();
    EXPECT_EQ(GetDxgiObjectCounts().Live(), 0);
}

TEST_F(DxgiTest, TheFactoryFunctionOrTheLibraryCanBeMissing)
{
    // Set while the module is already loaded, so the lookup has to honour it on each call. The
    // other factory function stays available.
    SetFunctionAbsentForTest("dxgi.dll", "CreateDXGIFactory2", true);
    EXPECT_EQ(GetProcAddress(module_, "CreateDXGIFactory2"), nullptr);
    EXPECT_NE(GetProcAddress(module_, "CreateDXGIFactory1"), nullptr);

    // Stops new loads in both scopes, while the handle from SetUp remains for TearDown to free.
    SetModuleAbsentForTest("dxgi.dll", true);
    EXPECT_EQ(LoadLibrary("dxgi.dll", LoadScope::SystemFolder), nullptr);
    EXPECT_EQ(LoadLibrary("C:\\Program Files\\Norvik Vistrel\\dxgi.dll", LoadScope::ProgramFolder), nullptr);
}

TEST_F(DxgiTest, AFactorySeesTheMachineAsItWasWhenMadeAndADescriptionCanFail)
{
    IDXGIFactory4* before = MakeFactory();
    ASSERT_TRUE(before);
    ASSERT_TRUE(Platform::SetCurrentMachine(Platform::SimulatedMachine::Empty()));
    IDXGIFactory4* after = MakeFactory();
    ASSERT_TRUE(after);

    IDXGIAdapter1* adapter = nullptr;
    EXPECT_EQ(after->EnumAdapters1(0, &adapter), DXGI_ERROR_NOT_FOUND);
    // The machine is empty by now, yet the older factory still finds its second adapter.
    ASSERT_EQ(before->EnumAdapters1(1, &adapter), S_OK);
    // The fault is looked up when the description is read: the same adapter object fails while it
    // is set and works again once it is cleared.
    SetDxgiAdapterDescriptionFaultForTest("dgpu", true);
    DXGI_ADAPTER_DESC1 desc;
    EXPECT_EQ(adapter->GetDesc1(&desc), E_FAIL);
    SetDxgiAdapterDescriptionFaultForTest("dgpu", false);
    EXPECT_EQ(adapter->GetDesc1(&desc), S_OK);
    adapter->Release();
    before->Release();
    after->Release();
    EXPECT_EQ(GetDxgiObjectCounts().Live(), 0);
}

} // namespace
} // namespace Platform
