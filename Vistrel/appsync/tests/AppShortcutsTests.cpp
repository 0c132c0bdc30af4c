/*
 * Follows a dropped item to the program it stands for: a file gives itself, a shortcut its target,
 * and a packaged application its id. Each test first writes files and links, or registers an
 * application or component, then turns a name into a shell item and hands it to
 * AppID::FromDroppedFile. Installer shortcuts take a path of their own through the Msi module, so
 * its presence and its component records are varied between tests.
 */
#include "Vistrel/appsync/AppID.h"

#include "Platform/com/MsiModule.h"
#include "Platform/desktop/ShellItems.h"
#include "Platform/desktop/ShellLinks.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

class AppShortcutsTest : public Platform::Testing::PlatformTest {
protected:
    // Every test starts with the installer module in place; a test that wants it missing says so
    // itself.
    void SetUp() override { Platform::InstallMsiModule(); }

    // A failed ASSERT leaves only this helper, not the calling test, which then runs on and fails
    // at its own checks.
    static void Touch(const std::string& windowsPath)
    {
        const auto mapped = Platform::MapWindowsPath(windowsPath);
        ASSERT_TRUE(mapped);
        ASSERT_TRUE(Platform::CreateDirectoryChain(mapped->parent_path()));
        ASSERT_TRUE(Platform::WriteFileAtomic(*mapped, "x"));
    }
    static void Link(const std::string& windowsPath, const Platform::ShellLink& link)
    {
        const auto mapped = Platform::MapWindowsPath(windowsPath);
        ASSERT_TRUE(mapped);
        ASSERT_TRUE(Platform::CreateDirectoryChain(mapped->parent_path()));
        // The folder is created through the mapped path, but the link is saved under its Windows
        // path, the name by which the tests drop it.
        ASSERT_TRUE(Platform::SaveShellLink(windowsPath, link));
    }

    struct Result {
        bool resolved = false;
        std::u16string fileName;
        std::u16string path;
    };
    // A name that cannot be parsed and an item that resolves to nothing both return resolved as
    // false with whatever texts were set, so a test that must tell them apart calls ParseShellName
    // itself.
    static Result Drop(const std::string& name)
    {
        Result result;
        const auto item = Platform::ParseShellName(name);
        if (item) {
            result.resolved = AppID::FromDroppedFile(*item, result.fileName, result.path);
        }
        return result;
    }
};

// The same pair goes into the shortcut and into the installed component record, which is how the
// two are tied together.
constexpr const char* Product = "{11111111-2222-3333-4444-555555555555}";
constexpr const char* Component = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

TEST_F(AppShortcutsTest, ShortcutsGiveTheirProgramsAndOtherItemsThemselves)
{
    Touch("C:\\Apps\\Editor.EXE");
    Link("C:\\Links\\Editor.lnk", {"C:\\Apps\\Editor.EXE", "", "", "", "", ""});
    Link("C:\\Links\\Settings.lnk", {"", "", "::{Control}\\Settings", "", "", ""});
    Link("C:\\Links\\Empty.lnk", {});
    // The link also carries a target path, and a wrong one, so the expected word.exe can only have
    // come from the component record.
    Link("C:\\Links\\Office.lnk", {"C:\\Wrong\\path.exe", "", "", Product, "Main", Component});
    Platform::SetInstalledComponentForTest(Product, Component, "C:\\Program Files\\Office\\WORD.EXE");

    // File paths come back in lower case. The item name "::{Control}\Settings" keeps its case in
    // the path, yet its file name is still lowered to "settings".
    struct Case {
        const char* name;
        std::string dropped;
        bool resolved;
        std::u16string fileName;
        std::u16string path;
    } cases[] = {
        {"a program", "C:\\Apps\\Editor.EXE", true, u"editor.exe", u"c:\\apps\\editor.exe"},
        {"a link's target path", "C:\\Links\\Editor.lnk", true, u"editor.exe", u"c:\\apps\\editor.exe"},
        {"a link to an item keeps its case", "C:\\Links\\Settings.lnk", true, u"settings", u"::{Control}\\Settings"},
        {"a link to nothing", "C:\\Links\\Empty.lnk", false, u"", u""},
        {"an installer shortcut", "C:\\Links\\Office.lnk", true, u"word.exe", u"c:\\program files\\office\\word.exe"},
    };
    for (const Case& c : cases) {
        const Result result = Drop(c.dropped);
        EXPECT_EQ(result.resolved, c.resolved) << c.name;
        EXPECT_EQ(result.fileName, c.fileName) << c.name;
        EXPECT_EQ(result.path, c.path) << c.name;
    }
}

TEST_F(AppShortcutsTest, WithoutTheInstallerALinkFallsBackToItsTargetPath)
{
    Link("C:\\Links\\Office.lnk", {"C:\\Fallback\\Word.exe", "", "", Product, "Main", Component});
    // With the module missing the component cannot be looked up, and only then is the link's own
    // target path used.
    Platform::SetModuleAbsentForTest("Msi.dll", true);
    const Result result = Drop("C:\\Links\\Office.lnk");
    EXPECT_TRUE(result.resolved);
    EXPECT_EQ(result.path, u"c:\\fallback\\word.exe");
}

TEST_F(AppShortcutsTest, AnInstallerShortcutWhosePathCannotBeHadResolvesToNothing)
{
    Link("C:\\Links\\Office.lnk", {"C:\\Fallback\\Word.exe", "", "", Product, "Main", Component});
    // Here the installer is present but has no path for the component. The target path in the link
    // is not used as a fallback, unlike when the module itself is absent.
    EXPECT_FALSE(Drop("C:\\Links\\Office.lnk").resolved) << "component never installed";
}

TEST_F(AppShortcutsTest, APackagedApplicationIsDroppedByItsId)
{
    Platform::RegisterShellApplication("Vendor.Viewer_pub123!App");
    const Result packaged = Drop("Vendor.Viewer_pub123!App");
    EXPECT_TRUE(packaged.resolved);
    EXPECT_EQ(packaged.path, u"Vendor.Viewer_pub123!App");
    // A packaged application has no file to name, so the id is returned as the path, with its case
    // kept, and the file name stays empty.
    EXPECT_TRUE(packaged.fileName.empty());

    std::u16string fileName;
    std::u16string path;
    EXPECT_FALSE(AppID::FromDroppedFile(Platform::ItemIdList{}, fileName, path)) << "no parsing name";
    // A missing file already fails at parsing, so no item exists that could be passed on.
    EXPECT_FALSE(Platform::ParseShellName("C:\\Missing\\file.exe"));
}

} // namespace
} // namespace Lumira
