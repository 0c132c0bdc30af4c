/*
 * Exercises the link class through COM activation, as a client would: register the class, create
 * an object, switch interfaces and save. The saved file is then read without COM to confirm its
 * content. The second test covers the refusals, which depend on whether the class is registered
 * and the thread initialised, so its steps cannot be reordered freely.
 */
#include "Platform/com/ComClasses.h"
#include "Platform/com/ComRuntime.h"
#include "Platform/com/ShellLinkClass.h"

#include "Platform/desktop/ShellLinks.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class ShellLinkClassTest : public Testing::PlatformTest {
protected:
    ShellLinkClassTest() { EXPECT_TRUE(SUCCEEDED(CoInitialize())); }
    ~ShellLinkClassTest() override
    {
        CoUninitialize();
        // Class registrations outlast a single test, and the refusal test expects to start without
        // this class.
        ResetComClassesForTest();
    }
};

TEST_F(ShellLinkClassTest, ALinkIsSavedAsAFileAndLoadsBack)
{
    InstallShellLinkClass();
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IShellLinkW::IID,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    ASSERT_EQ(link->SetPath("C:\\Program Files\\Norvik Vistrel\\Vistrel.exe"), S_OK);
    ASSERT_EQ(link->SetDescription("Vistrel"), S_OK);
    IPersistFile* file = nullptr;
    // Both pointers lead to the same object, so Save writes what was set through the other
    // interface. Each holds its own reference and is released separately.
    ASSERT_EQ(link->QueryInterface(IPersistFile::IID, reinterpret_cast<void**>(&file)), S_OK);
    EXPECT_EQ(file->Save("C:\\Users\\user\\Desktop\\Norvik Vistrel.lnk", TRUE), S_OK);
    // A path that climbs out of the root must be refused.
    EXPECT_NE(file->Save("C:\\..\\outside.lnk", TRUE), S_OK);
    file->Release();
    link->Release();
    const auto saved = ResolveShellLink("C:\\Users\\user\\Desktop\\Norvik Vistrel.lnk");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->path, "C:\\Program Files\\Norvik Vistrel\\Vistrel.exe");
    EXPECT_EQ(saved->description, "Vistrel");
}

TEST_F(ShellLinkClassTest, UnknownClassesAndThreadsWithoutComFail)
{
    void* object = nullptr;
    // The thread is initialised, so the missing registration is what fails here.
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IShellLinkW::IID, &object),
              REGDB_E_CLASSNOTREG);
    InstallShellLinkClass();
    GUID clsid{};
    // Registered as "lnkfile"; the upper-case spelling shows that the lookup ignores case.
    EXPECT_EQ(CLSIDFromProgID("LNKFILE", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ShellLink);
    // The class is found this time, but the object does not offer the made-up interface.
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, GUID{1, 2, 3, {}}, &object),
              E_NOINTERFACE);
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IShellLinkW::IID, &object),
              CO_E_NOTINITIALIZED);
    // Restores the initialisation that the fixture's destructor will balance.
    ASSERT_TRUE(SUCCEEDED(CoInitialize()));
}

} // namespace
} // namespace Platform
