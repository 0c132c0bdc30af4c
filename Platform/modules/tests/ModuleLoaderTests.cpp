/*
 * Exercises the module loader through its public calls: which folder each load scope accepts, how
 * functions are looked up, how handles are counted and what the load log keeps. The tests share
 * one registry, so the fixture resets it around each test and registers one module per scope. A
 * failure shows as a null or false result plus a last error, which has to be read before another
 * loader call can replace it. Full paths assume the default program folder, except where a test
 * moves the executable.
 */
#include "Platform/modules/ModuleLoader.h"

#include "Platform/core/LastError.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

// The 42 lets a test prove that the pointer it looked up really leads here.
int Answer() { return 42; }
int OtherAnswer() { return 7; }

class ModuleLoaderTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        ResetModulesForTest();
        // The fields are the file name, the folder it belongs to, its functions by name and its
        // string table, which these tests leave out.
        RegisterModule({"WRTExtension.dll", LoadScope::ProgramFolder, {{"InitVoiceCommand", ToFarProc(&Answer)}}, {}});
        RegisterModule({"dxgi.dll", LoadScope::SystemFolder, {{"CreateDXGIFactory2", ToFarProc(&OtherAnswer)}}, {}});
    }
    void TearDown() override { ResetModulesForTest(); }
};

// One row: path and scope go in, the expected last error comes out. Whether a handle is expected
// follows from the error.
struct LoadCase {
    const char* path;
    LoadScope scope;
    DWORD error; // ERROR_SUCCESS: loads
};

// Built on the fixture, so the registry is reset for each row and a module loaded by one row
// cannot affect the next.
class LoadScopeTest : public ModuleLoaderTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadScopeTest, LoadsOnlyFromTheScopesOwnFolder)
{
    const LoadCase& c = GetParam();
    // A non-zero marker: rows expecting ERROR_SUCCESS pass only if LoadLibrary itself sets the
    // last error on success.
    SetLastError(0xDEAD);
    HMODULE module = LoadLibrary(c.path, c.scope);
    EXPECT_EQ(GetLastError(), c.error) << c.path;
    EXPECT_EQ(module != nullptr, c.error == ERROR_SUCCESS) << c.path;
}

// The rows also fix which check wins. "..\WRTExtension.dll" is relative, yet gives
// ERROR_ACCESS_DENIED and not ERROR_INVALID_PARAMETER, so a parent step is refused first, even in
// a full path that would lead back into the right folder. A path in the right folder whose module
// is registered for the other scope gets as far as the lookup and gives ERROR_MOD_NOT_FOUND. Plain
// "dxgi" loads because ".dll" is added.
INSTANTIATE_TEST_SUITE_P(
    Paths, LoadScopeTest,
    ::testing::Values(
        // The extension: by full path in the program folder only.
        LoadCase{"C:\\Program Files\\Norvik Vistrel\\WRTExtension.dll", LoadScope::ProgramFolder, ERROR_SUCCESS},
        LoadCase{"c:/program files/NORVIK VISTREL/wrtextension.DLL", LoadScope::ProgramFolder, ERROR_SUCCESS},
        LoadCase{"WRTExtension.dll", LoadScope::ProgramFolder, ERROR_INVALID_PARAMETER},
        LoadCase{".\\WRTExtension.dll", LoadScope::ProgramFolder, ERROR_INVALID_PARAMETER},
        LoadCase{"plugins\\WRTExtension.dll", LoadScope::ProgramFolder, ERROR_INVALID_PARAMETER},
        LoadCase{"C:WRTExtension.dll", LoadScope::ProgramFolder, ERROR_INVALID_PARAMETER},
        LoadCase{"..\\WRTExtension.dll", LoadScope::ProgramFolder, ERROR_ACCESS_DENIED},
        LoadCase{"C:\\Program Files\\Norvik Vistrel\\..\\Norvik Vistrel\\WRTExtension.dll", LoadScope::ProgramFolder,
                 ERROR_ACCESS_DENIED},
        LoadCase{"C:\\Users\\user\\Downloads\\WRTExtension.dll", LoadScope::ProgramFolder, ERROR_ACCESS_DENIED},
        LoadCase{"C:\\Program Files\\Norvik Vistrel\\sub\\WRTExtension.dll", LoadScope::ProgramFolder,
                 ERROR_ACCESS_DENIED},
        LoadCase{"\\\\server\\share\\WRTExtension.dll", LoadScope::ProgramFolder, ERROR_ACCESS_DENIED},
        LoadCase{"C:\\Windows\\System32\\WRTExtension.dll", LoadScope::SystemFolder, ERROR_MOD_NOT_FOUND},
        // System libraries: by name or full path in the system folder only.
        LoadCase{"dxgi.dll", LoadScope::SystemFolder, ERROR_SUCCESS},
        LoadCase{"DXGI.DLL", LoadScope::SystemFolder, ERROR_SUCCESS},
        LoadCase{"dxgi", LoadScope::SystemFolder, ERROR_SUCCESS},
        LoadCase{"C:\\Windows\\System32\\dxgi.dll", LoadScope::SystemFolder, ERROR_SUCCESS},
        LoadCase{"C:\\Windows\\System32\\..\\System32\\dxgi.dll", LoadScope::SystemFolder, ERROR_ACCESS_DENIED},
        LoadCase{"C:\\Program Files\\Norvik Vistrel\\dxgi.dll", LoadScope::SystemFolder, ERROR_ACCESS_DENIED},
        LoadCase{"C:\\Program Files\\Norvik Vistrel\\dxgi.dll", LoadScope::ProgramFolder, ERROR_MOD_NOT_FOUND},
        LoadCase{"dxgi.dll", LoadScope::ProgramFolder, ERROR_INVALID_PARAMETER},
        LoadCase{"nvapi64.dll", LoadScope::SystemFolder, ERROR_MOD_NOT_FOUND},
        LoadCase{"CON", LoadScope::SystemFolder, ERROR_INVALID_PARAMETER},
        LoadCase{"", LoadScope::SystemFolder, ERROR_INVALID_PARAMETER}));

// Function names are case-sensitive, unlike the module file names in the load cases.
TEST_F(ModuleLoaderTest, FunctionsAreFoundByExactNameAndCallable)
{
    HMODULE module = LoadLibrary("C:\\Program Files\\Norvik Vistrel\\WRTExtension.dll", LoadScope::ProgramFolder);
    ASSERT_TRUE(module);
    // The generic pointer must be cast back to the function's true type, int(), before it is
    // called.
    auto init = reinterpret_cast<int (*)()>(GetProcAddress(module, "InitVoiceCommand"));
    ASSERT_TRUE(init);
    EXPECT_EQ(init(), 42);

    for (const char* name : {"initvoicecommand", "EnableStartupTask", ""}) {
        // Cleared on each pass, so the error checked below comes from this lookup and not from the
        // previous name.
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND) << name;
    }
}

TEST_F(ModuleLoaderTest, KnobsMakeAModuleOrAFunctionAbsent)
{
    HMODULE dxgi = LoadLibrary("dxgi.dll", LoadScope::SystemFolder);
    ASSERT_TRUE(dxgi);
    // The switch works on a module that is already loaded, and it finds the module whatever the
    // case of its name.
    SetFunctionAbsentForTest("DXGI.dll", "CreateDXGIFactory2", true);
    EXPECT_EQ(GetProcAddress(dxgi, "CreateDXGIFactory2"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    SetFunctionAbsentForTest("dxgi.dll", "CreateDXGIFactory2", false);
    EXPECT_NE(GetProcAddress(dxgi, "CreateDXGIFactory2"), nullptr);

    // An absent module fails like one that was not registered, but its registration is kept:
    // switching it back is enough to load it again.
    SetModuleAbsentForTest("wrtextension.dll", true);
    EXPECT_EQ(LoadLibrary("C:\\Program Files\\Norvik Vistrel\\WRTExtension.dll", LoadScope::ProgramFolder), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    SetModuleAbsentForTest("wrtextension.dll", false);
    EXPECT_NE(LoadLibrary("C:\\Program Files\\Norvik Vistrel\\WRTExtension.dll", LoadScope::ProgramFolder), nullptr);
}

// Two loads make a count of 2. The first free leaves 1 and lookups still work; the second leaves 0
// and the handle is dead.
TEST_F(ModuleLoaderTest, EachLoadCountsAReferenceAndTheLastFreeEndsTheHandle)
{
    HMODULE first = LoadLibrary("dxgi.dll", LoadScope::SystemFolder);
    // A full path in another case still reaches the module that was loaded by name, so the handle
    // is the same.
    HMODULE second = LoadLibrary("C:\\Windows\\System32\\DXGI.dll", LoadScope::SystemFolder);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(GetModuleHandle("dxgi.dll"), first);

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(GetProcAddress(first, "CreateDXGIFactory2"), nullptr);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetProcAddress(first, "CreateDXGIFactory2"), nullptr);
    // ERROR_INVALID_HANDLE, not ERROR_PROC_NOT_FOUND: the handle is checked before the function
    // name.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetModuleHandle("dxgi.dll"), nullptr);
    // Without an argument the handle is the executable's own, which cannot be freed.
    EXPECT_FALSE(FreeLibrary(GetModuleHandle()));
}

TEST_F(ModuleLoaderTest, TheExecutablePathSetsTheProgramFolderThatLoadsAreCheckedAgainst)
{
    EXPECT_EQ(GetModuleFileName(nullptr), "C:\\Program Files\\Norvik Vistrel\\Vistrel.exe");

    // Moving the executable moves the program folder with it, so the path that loaded in other
    // tests is now outside and refused, without registering the module again.
    SetExecutablePath("D:\\Apps\\Vistrel\\Vistrel.exe");
    EXPECT_EQ(GetModuleFileName(GetModuleHandle()), "D:\\Apps\\Vistrel\\Vistrel.exe");
    EXPECT_EQ(KnownFolderPath(KnownFolder::ProgramFolder), "D:\\Apps\\Vistrel");
    EXPECT_EQ(LoadLibrary("C:\\Program Files\\Norvik Vistrel\\WRTExtension.dll", LoadScope::ProgramFolder), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HMODULE module = LoadLibrary("D:\\Apps\\Vistrel\\WRTExtension.dll", LoadScope::ProgramFolder);
    ASSERT_TRUE(module);
    // The module's path is made from the current program folder and its registered file name.
    EXPECT_EQ(GetModuleFileName(module), "D:\\Apps\\Vistrel\\WRTExtension.dll");

    SetExecutablePath("");
    EXPECT_EQ(GetModuleFileName(nullptr), "C:\\Program Files\\Norvik Vistrel\\Vistrel.exe");
}

// Failed loads are logged as well as successful ones, oldest first.
TEST_F(ModuleLoaderTest, EveryLoadIsRecordedWithItsScopeAndWhatWasLookedFor)
{
    EXPECT_FALSE(LoadLibrary("WRTExtension.dll", LoadScope::ProgramFolder));
    EXPECT_TRUE(LoadLibrary("dxgi", LoadScope::SystemFolder));
    const auto log = ModuleLoadLog();
    // Must be an ASSERT: the lines below index the log and would read past its end if it were
    // shorter.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].requested, "WRTExtension.dll");
    EXPECT_EQ(log[0].scope, LoadScope::ProgramFolder);
    EXPECT_EQ(log[0].resolved, "");
    EXPECT_EQ(log[0].error, ERROR_INVALID_PARAMETER);
    // The log shows the full path that was tried, so "dxgi" appears with its folder and extension.
    EXPECT_EQ(log[1].resolved, "C:\\Windows\\System32\\dxgi.dll");
    EXPECT_EQ(log[1].error, ERROR_SUCCESS);
}

} // namespace
} // namespace Platform
