/*
 * Builds the application object, or runs the DPI loader alone, against fake User32 and Shcore
 * modules and checks which DPI call is made, in what order and with what result. The fakes share
 * one awareness value and one call log; the tests compare these with what they expect, or read the
 * module loader's own log. Modules and any preset awareness have to be in place before the app is
 * constructed, because the calls are made inside its constructor.
 */
#include "Vistrel/core/product/CTintaraApp.h"
#include "Vistrel/core/system/DpiApi.h"

#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lumira {
namespace {

// The process's awareness as the system keeps it: fixed by the first call
// that sets it.
int g_awareness = -1;
std::vector<std::string> g_calls;

HRESULT FakeSetProcessDpiAwareness(int awareness)
{
    // Logged before the check, so a refused attempt leaves a trace too.
    g_calls.push_back("SetProcessDpiAwareness " + std::to_string(awareness));
    // -1 stands for not set yet. With 1 preset, a request for 2 gets E_ACCESSDENIED and the value
    // stays 1, as Windows treats a second attempt.
    if (g_awareness != -1) {
        return E_ACCESSDENIED;
    }
    g_awareness = awareness;
    return S_OK;
}

HRESULT FakeGetProcessDpiAwareness(HANDLE, int* awareness)
{
    *awareness = g_awareness == -1 ? PROCESS_DPI_UNAWARE : g_awareness;
    return S_OK;
}

HRESULT FakeGetDpiForMonitor(HMONITOR, int, UINT* x, UINT* y)
{
    *x = *y = 96;
    return S_OK;
}

BOOL FakeSetProcessDPIAware()
{
    g_calls.push_back("SetProcessDPIAware");
    // Changes the awareness only when none is fixed, yet answers TRUE either way, so the caller
    // can't tell the two apart from the result.
    if (g_awareness == -1) {
        g_awareness = PROCESS_SYSTEM_DPI_AWARE;
    }
    return TRUE;
}

class CTintaraAppTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        g_awareness = -1;
        g_calls.clear();
        Platform::RegisterModule({"User32.dll",
                                  Platform::LoadScope::SystemFolder,
                                  {{"SetProcessDPIAware", Platform::ToFarProc(&FakeSetProcessDPIAware)}},
                                  {}});
    }
    void TearDown() override { Platform::ResetModulesForTest(); }

    static void InstallShcore()
    {
        Platform::RegisterModule({"Shcore.dll",
                                  Platform::LoadScope::SystemFolder,
                                  {{"SetProcessDpiAwareness", Platform::ToFarProc(&FakeSetProcessDpiAwareness)},
                                   {"GetProcessDpiAwareness", Platform::ToFarProc(&FakeGetProcessDpiAwareness)},
                                   {"GetDpiForMonitor", Platform::ToFarProc(&FakeGetDpiForMonitor)}},
                                  {}});
    }
};

TEST_F(CTintaraAppTest, ConstructionFixesTheFrameworkFlagsAndMakesTheProcessPerMonitorAware)
{
    InstallShcore();
    CTintaraApp app;
    EXPECT_EQ(app.GetRestartManagerSupportFlags(), 1u);
    EXPECT_FALSE(app.IsStartupLaunch());
    // A successful first call ends the matter: one log entry, with no SetProcessDPIAware after it.
    EXPECT_EQ(g_calls, std::vector<std::string>{"SetProcessDpiAwareness 2"});
    EXPECT_EQ(g_awareness, PROCESS_PER_MONITOR_DPI_AWARE);
    EXPECT_NE(DpiApi::GetDpiForMonitor(), nullptr);
    EXPECT_NE(DpiApi::GetProcessDpiAwareness(), nullptr);
}

TEST_F(CTintaraAppTest, WithoutShcoreOnlySetProcessDPIAwareIsCalled)
{
    CTintaraApp app;
    EXPECT_EQ(g_calls, std::vector<std::string>{"SetProcessDPIAware"});
    EXPECT_EQ(g_awareness, PROCESS_SYSTEM_DPI_AWARE);
    EXPECT_EQ(DpiApi::SetProcessDpiAwareness(), nullptr);
}

TEST_F(CTintaraAppTest, AnAwarenessFixedByTheManifestStaysSystemAware)
{
    InstallShcore();
    g_awareness = PROCESS_SYSTEM_DPI_AWARE;
    CTintaraApp app;
    // The refused call for 2 is followed by the older one, which succeeds but leaves the value
    // fixed beforehand.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"SetProcessDpiAwareness 2", "SetProcessDPIAware"}));
    EXPECT_EQ(g_awareness, PROCESS_SYSTEM_DPI_AWARE);
}

TEST_F(CTintaraAppTest, SystemLibrariesAreLoadedFromTheSystemFolderOnly)
{
    InstallShcore();
    // A preset awareness makes the Shcore call fail, so the constructor goes on to User32 and both
    // libraries land in the log.
    g_awareness = PROCESS_SYSTEM_DPI_AWARE;
    CTintaraApp app;
    std::vector<std::string> requested;
    for (const auto& record : Platform::ModuleLoadLog()) {
        requested.push_back(record.requested);
        EXPECT_EQ(record.scope, Platform::LoadScope::SystemFolder);
    }
    EXPECT_EQ(requested, (std::vector<std::string>{"Shcore.dll", "User32.dll"}));
}

TEST_F(CTintaraAppTest, LoadClearsTheEntryPointsAndResolvesOnlyWhatTheLibraryHas)
{
    InstallShcore();
    ASSERT_NE(DpiApi::Load(), nullptr);
    Platform::SetFunctionAbsentForTest("Shcore.dll", "SetProcessDpiAwareness", true);
    // Null here reports the missing setter, not a missing library: GetDpiForMonitor is resolved
    // all the same.
    EXPECT_EQ(DpiApi::Load(), nullptr);
    EXPECT_EQ(DpiApi::SetProcessDpiAwareness(), nullptr);
    EXPECT_NE(DpiApi::GetDpiForMonitor(), nullptr);
    Platform::SetModuleAbsentForTest("Shcore.dll", true);
    Platform::ResetModulesForTest();
    // Load has to drop the GetDpiForMonitor pointer that the call before it resolved; keeping it
    // would leave a stale address.
    EXPECT_EQ(DpiApi::Load(), nullptr);
    EXPECT_EQ(DpiApi::GetDpiForMonitor(), nullptr);
    EXPECT_EQ(DpiApi::GetProcessDpiAwareness(), nullptr);
}

} // namespace
} // namespace Lumira
