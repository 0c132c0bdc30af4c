/*
 * Asks DXGI_API whether the output with a given device name shows HDR content, on a simulated
 * machine whose external monitor does. The fixture installs the DXGI module and marks that
 * monitor; a test then loads the module, builds the object on its handle and frees the module
 * after the last question. Outputs, faults and missing functions are put in place before the
 * question they should affect. Counts of live DXGI objects show whether anything taken from the
 * module is still held.
 */
#include "Vistrel/core/system/DXGI_API.h"

#include "Platform/display/DxgiModule.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

class DxgiApiTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        Platform::InstallDxgiModule();
        // The external monitor on the discrete adapter shows HDR content.
        ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& machine) {
            machine.FindMonitor("external")->hdr = true;
        }));
    }
    void TearDown() override { Platform::ResetModulesForTest(); }
};

TEST_F(DxgiApiTest, TheModuleComesFromTheSystemFolder)
{
    HMODULE dxgi = DXGI_API::LoadModule();
    ASSERT_NE(dxgi, nullptr);
    auto log = Platform::ModuleLoadLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].requested, "dxgi.dll");
    EXPECT_EQ(log[0].scope, Platform::LoadScope::SystemFolder);
    EXPECT_EQ(log[0].error, static_cast<DWORD>(ERROR_SUCCESS));
    Platform::FreeLibrary(dxgi);
}

TEST_F(DxgiApiTest, AnswersByTheExactDeviceNameAndReleasesEverything)
{
    HMODULE dxgi = DXGI_API::LoadModule();
    DXGI_API api(dxgi);
    EXPECT_TRUE(api.EnumOutputs("\\\\.\\DISPLAY3"));
    EXPECT_FALSE(api.EnumOutputs("\\\\.\\DISPLAY1"));
    // Differs only in case from the name that answered true, so the comparison is case-sensitive.
    EXPECT_FALSE(api.EnumOutputs("\\\\.\\display3"));
    EXPECT_FALSE(api.EnumOutputs("\\\\.\\DISPLAY9"));
    // api is still alive here, so the references have to be released inside EnumOutputs, not in a
    // destructor, and before FreeLibrary gives the module back.
    EXPECT_EQ(Platform::GetDxgiObjectCounts().Live(), 0);
    Platform::FreeLibrary(dxgi);
}

TEST_F(DxgiApiTest, SoftwareAdaptersAndAdaptersWithoutDescriptionAreSkipped)
{
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& machine) {
        auto monitor = Simulators::MakeMonitor("soft", "NVK", 0x1111, "Soft HDR");
        monitor.hdr = true;
        machine.FindAdapter("render")->outputs.push_back(Simulators::MakeOutput(9, RECT{}, monitor));
    }));
    HMODULE dxgi = DXGI_API::LoadModule();
    DXGI_API api(dxgi);
    EXPECT_FALSE(api.EnumOutputs("\\\\.\\DISPLAY9"));
    // DISPLAY3 answers true without this fault, so the change of answer comes from the missing
    // description.
    Platform::SetDxgiAdapterDescriptionFaultForTest("dgpu", true);
    EXPECT_FALSE(api.EnumOutputs("\\\\.\\DISPLAY3"));
    EXPECT_EQ(Platform::GetDxgiObjectCounts().Live(), 0);
    Platform::FreeLibrary(dxgi);
}

TEST_F(DxgiApiTest, WithoutTheModuleOrItsFactoryTheAnswerIsFalse)
{
    // A null handle is a valid argument, so the result of a failed LoadModule can be passed
    // straight in.
    EXPECT_FALSE(DXGI_API(nullptr).EnumOutputs("\\\\.\\DISPLAY3"));
    Platform::SetFunctionAbsentForTest("dxgi.dll", "CreateDXGIFactory2", true);
    HMODULE dxgi = DXGI_API::LoadModule();
    EXPECT_FALSE(DXGI_API(dxgi).EnumOutputs("\\\\.\\DISPLAY3"));
    Platform::FreeLibrary(dxgi);
    Platform::SetModuleAbsentForTest("dxgi.dll", true);
    EXPECT_EQ(DXGI_API::LoadModule(), nullptr);
}

} // namespace
} // namespace Lumira
