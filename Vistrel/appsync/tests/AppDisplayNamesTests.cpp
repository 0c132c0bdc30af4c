/*
 * Checks where an application's shown name and icon come from: the package manifest, the version
 * resource, or the file name and the standard icon as the last resort. Manifests, version
 * resources and the user's language are planted through the platform, and the lookup functions are
 * then called directly.
 */
#include "Vistrel/appsync/AppDisplayNames.h"
#include "Vistrel/appsync/AppFileIcon.h"

#include "Platform/desktop/UserLanguage.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/Icons.h"
#include "Platform/modules/VersionResources.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

class AppDisplayNamesTest : public Platform::Testing::PlatformTest {
protected:
    // Lifts the language override, which could otherwise reach the tests that run after this one.
    void TearDown() override { Platform::SetUserLanguageForTest(std::nullopt); }

    // Makes the missing folders first. A failed ASSERT leaves just this helper, not the test that
    // called it.
    static void WriteFile(const std::string& windowsPath, const std::string& content)
    {
        const auto mapped = Platform::MapWindowsPath(windowsPath);
        ASSERT_TRUE(mapped);
        ASSERT_TRUE(Platform::CreateDirectoryChain(mapped->parent_path()));
        ASSERT_TRUE(Platform::WriteFileAtomic(*mapped, content));
    }
};

TEST_F(AppDisplayNamesTest, TheManifestGivesItsDisplayNameButNoResourceReference)
{
    struct Case {
        const char* name;
        const char* xml;
        std::u16string displayName;
    } cases[] = {
        {"plain", "<Package><Properties><DisplayName>Photo Viewer</DisplayName></Properties></Package>",
         u"Photo Viewer"},
        {"first of each", "<Package><Properties><DisplayName>One</DisplayName><DisplayName>Two</DisplayName>"
                          "</Properties><Properties><DisplayName>Three</DisplayName></Properties></Package>",
         u"One"},
        {"with a namespace prefix the names differ", "<p:Package><p:Properties><p:DisplayName>X</p:DisplayName>"
                                                     "</p:Properties></p:Package>",
         u""},
        {"a resource reference", "<Package><Properties><DisplayName>ms-resource:AppName</DisplayName>"
                                 "</Properties></Package>",
         u""},
        {"no Properties", "<Package><DisplayName>X</DisplayName></Package>", u""},
        {"broken", "<Package><Properties><DisplayName>X", u""},
        {"not XML", "\xff\xfe\x00", u""},
        {"UTF-8 text", "<Package><Properties><DisplayName>Caf\xc3\xa9</DisplayName></Properties></Package>",
         u"Caf\u00E9"},
    };
    // The xml is a plain C string, so the "not XML" case ends at its zero byte and hands over two
    // bytes.
    for (const Case& c : cases) {
        EXPECT_EQ(ManifestDisplayNameFromXml(c.xml), c.displayName) << c.name;
    }

    // The root is the folder right below WindowsApps, in lower case; a root maps to itself and a
    // path elsewhere gives an empty text.
    const std::u16string root = GetPackageRoot(u"C:\\Program Files\\WindowsApps\\Vendor.Viewer_1.0_x64__pub\\bin\\viewer.exe");
    EXPECT_EQ(root, u"c:\\program files\\windowsapps\\vendor.viewer_1.0_x64__pub");
    EXPECT_EQ(GetPackageRoot(u"c:\\program files\\windowsapps\\pkg"), u"c:\\program files\\windowsapps\\pkg");
    EXPECT_EQ(GetPackageRoot(u"c:\\program files\\other\\pkg\\a.exe"), u"");
    EXPECT_EQ(ReadManifestDisplayName(root), u"") << "no manifest yet";
    // The same lookup came back empty a moment ago, so success after this also shows that a miss
    // is not remembered.
    WriteFile("C:\\Program Files\\WindowsApps\\Vendor.Viewer_1.0_x64__pub\\AppxManifest.xml", cases[0].xml);
    EXPECT_EQ(ReadManifestDisplayName(root), u"Photo Viewer");
    EXPECT_EQ(ReadManifestDisplayName(u""), u"");
}

// An exact language match ends the search. Otherwise 0x0409 is preferred to an entry that shares
// just the low byte, as 0x0407 does with 0x0807, and when nothing fits the first entry with text
// counts.
TEST_F(AppDisplayNamesTest, TheDescriptionFollowsTheUsersLanguageThenUsEnglish)
{
    // Replaces the file's whole translation list. A language given twice has two list entries but
    // one string, the last one: in the first case 0x0409 reads "Later" at both places.
    const auto withEntries = [](std::vector<std::pair<std::uint16_t, const char*>> entries) {
        Platform::FileVersionInfo info;
        info.Translations.clear();
        for (const auto& [language, text] : entries) {
            info.Translations.emplace_back(language, 0x04B0);
            info.TranslationStrings[{language, 0x04B0}]["FileDescription"] = text;
        }
        Platform::SetFileVersionInfo("c:\\apps\\tool.exe", info);
    };
    struct Case {
        const char* name;
        std::uint16_t user;
        std::vector<std::pair<std::uint16_t, const char*>> entries;
        std::u16string description;
    } cases[] = {
        {"the user's own language stops the search", 0x0407, {{0x0409, "Tool"}, {0x0407, "Werkzeug"}, {0x0409, "Later"}},
         u"Werkzeug"},
        {"a shared low byte gives way to a later US entry", 0x0807, {{0x0407, "Werkzeug"}, {0x0409, "Tool"}}, u"Tool"},
        {"the first entry when nothing fits", 0x0411, {{0x040C, "Outil"}, {0x0410, "Strumento"}}, u"Outil"},
        {"empty entries are skipped", 0x0409, {{0x0409, ""}, {0x040C, "Outil"}}, u"Outil"},
        {"no entries: the file name", 0x0409, {}, u"tool.exe"},
    };
    for (const Case& c : cases) {
        Platform::SetUserLanguageForTest(c.user);
        withEntries(c.entries);
        std::u16string out;
        EXPECT_TRUE(GetFileDescription(u"C:\\Apps\\Tool.exe", out)) << c.name;
        EXPECT_EQ(out, c.description) << c.name;
    }
    std::u16string out;
    // No version information was set for this file; the name comes back in lower case, and the
    // call still succeeds.
    EXPECT_TRUE(GetFileDescription(u"C:\\Apps\\None.EXE", out));
    EXPECT_EQ(out, u"none.exe");
}

TEST_F(AppDisplayNamesTest, AFileWithoutAnIconGetsTheStandardApplicationIcon)
{
    const HICON icon = GetFileIcon(u"c:\\apps\\plain.exe");
    // Checked on its own because two null handles would pass the comparison below.
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(icon, Platform::LoadIconW(nullptr, IDI_APPLICATION));
}

} // namespace
} // namespace Lumira
