/*
 * Checks the cookie store that pages read and write, and its file in the user data folder. Names
 * starting with "this." belong to one Cookies object, while other names share a store common to
 * all of them. Set and Get work on memory; Load and Save move just the shared store from and to
 * the file, using the storage they are given.
 */
#include "Vistrel/ui/Cookies.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/product/ProductBase.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Lumira {
namespace {

// The storage part of the product base is all the cookies need.
class StorageOnly : public ProductBase {
public:
    StorageOnly() : ProductBase(nullptr) {}
    IPlugin* GetPlugin(PluginID) override { return nullptr; }
    bool Initialize() override { return true; }
    void Shutdown() override {}
};

class CookiesTest : public Platform::Testing::PlatformTest {
protected:
    // The shared store outlives the fixture's own object, so it is reset here or its names would
    // leak into the next test.
    ~CookiesTest() override { Cookies::ResetGlobalForTest(); }

    std::filesystem::path Folder()
    {
        std::string folder;
        storage_.GetDataFolder(IStorage::UserDataFolder, folder);
        return *Platform::MapWindowsPath(folder);
    }

    // Creates the folder first, since opening a file for writing does not create missing folders.
    void WriteFile(std::string_view name, std::string_view text)
    {
        std::filesystem::create_directories(Folder());
        std::ofstream(Folder() / name) << text;
    }

    StorageOnly storage_;
    Cookies cookies_;
};

// Set's result tells the two stores apart, not success from failure: it is false for "this.a"
// although the value is stored, and true for a shared name. The prefix counts at the start alone,
// so "xthis.b" is shared. An empty value removes a name, and "*" in place of the name clears that
// store.
TEST_F(CookiesTest, PageAndGlobalNames)
{
    EXPECT_FALSE(cookies_.Set("this.a", "1"));
    EXPECT_TRUE(cookies_.Set("xthis.b", "2"));
    std::string value;
    EXPECT_TRUE(cookies_.Get("this.a", value));
    EXPECT_EQ(value, "1");
    Cookies other;
    EXPECT_FALSE(other.Get("this.a", value));
    EXPECT_TRUE(other.Get("xthis.b", value));
    EXPECT_FALSE(cookies_.Set("this.a", ""));
    EXPECT_FALSE(cookies_.Get("this.a", value));
    cookies_.Set("this.c", "3");
    cookies_.Set("this.*", "");
    EXPECT_FALSE(cookies_.Get("this.c", value));
    EXPECT_TRUE(cookies_.Set("*", ""));
    EXPECT_EQ(Cookies::GlobalCount(), 0u);
}

TEST_F(CookiesTest, TheGlobalStoreHoldsAtMost201Names)
{
    // Fills the store with name0 to name200.
    for (int i = 0; i < 201; ++i) {
        cookies_.Set("name" + std::to_string(i), "v");
    }
    SetDebugLogLevel(3);
    Platform::DebugCapture capture;
    // A full store refuses a new name and also a new value for a name it holds, yet Set still
    // returns true; the two debug lines are the sign.
    EXPECT_TRUE(cookies_.Set("name201", "v"));
    EXPECT_TRUE(cookies_.Set("name0", "changed"));
    std::string value;
    EXPECT_FALSE(cookies_.Get("name201", value));
    EXPECT_TRUE(cookies_.Get("name0", value));
    EXPECT_EQ(value, "v");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>(2, "[Cookies::set] too many cookies")));
    // Removing one name frees one place, so the name refused before now fits.
    cookies_.Set("name1", "");
    cookies_.Set("name201", "v");
    EXPECT_TRUE(cookies_.Get("name201", value));
}

TEST_F(CookiesTest, TheLastOfTwoCookiesOfOneKeyLoads)
{
    WriteFile("global_cookies.xml", R"(<?xml version="1.0"?><cookie key="k" value="first"/><cookie key="k" value="last"/>)");
    ASSERT_TRUE(Cookies::Load(&storage_));
    std::string value;
    EXPECT_TRUE(cookies_.Get("k", value));
    EXPECT_EQ(value, "last");
}

TEST_F(CookiesTest, TheOldFileAloneLoadsAndTheSaveWritesTheNewName)
{
    WriteFile("global_cokkies.xml", R"(<cookie key="lang" value="de"/>)");
    ASSERT_TRUE(Cookies::Load(&storage_));
    ASSERT_TRUE(Cookies::Save(&storage_));
    const auto saved = Platform::ReadWholeFile(Folder() / "global_cookies.xml");
    ASSERT_TRUE(saved);
    // The blank before "/>" is not in the old file, so the text was written anew and not copied.
    EXPECT_NE(saved->find("<cookie key=\"lang\" value=\"de\" />"), std::string::npos);
}

TEST_F(CookiesTest, AFailingWriteKeepsTheOldFile)
{
    cookies_.Set("a", "1");
    ASSERT_TRUE(Cookies::Save(&storage_));
    const auto before = Platform::ReadWholeFile(Folder() / "global_cookies.xml");
    cookies_.Set("b", "2");
    // The fault stays on until it is switched off; checks that do not end the test keep that line
    // reachable.
    Platform::SetAtomicWriteFaultForTest(true);
    EXPECT_FALSE(Cookies::Save(&storage_));
    Platform::SetAtomicWriteFaultForTest(false);
    EXPECT_EQ(Platform::ReadWholeFile(Folder() / "global_cookies.xml"), before);
}

TEST_F(CookiesTest, NoFileLeavesTheStoreUnchanged)
{
    cookies_.Set("kept", "1");
    EXPECT_FALSE(Cookies::Load(&storage_));
    EXPECT_EQ(Cookies::GlobalCount(), 1u);
}

// Clearing every cookie must stick across runs, even with the old file beside it.
TEST_F(CookiesTest, AStoreSavedEmptyLoadsEmpty)
{
    WriteFile("global_cokkies.xml", R"(<cookie key="lang" value="de"/>)");
    cookies_.Set("a", "1");
    cookies_.Set("*", "");
    ASSERT_TRUE(Cookies::Save(&storage_));
    // This cookie is in memory alone, so a count of 0 shows that loading replaces the store, and
    // that a new file without cookies wins over the old one.
    cookies_.Set("b", "2");
    ASSERT_TRUE(Cookies::Load(&storage_));
    EXPECT_EQ(Cookies::GlobalCount(), 0u);
}

} // namespace
} // namespace Lumira
