/*
 * Builds a small package tree under the state root and looks up strings and files in it. An
 * environment variable points the package code at that tree, and the fixture writes one
 * component's string tables in English and German. String lookups depend on the component, the key
 * and the current languages. File lookups turn ms-appx addresses into paths and must stay inside
 * the package.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/ApplicationLanguages.h"
#include "Platform/winrt/PackageContent.h"
#include "Platform/winrt/ResourceLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Platform::WinRT {
namespace {

class ResourceTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        ::setenv("NORVIK_PACKAGE_CONTENT", (Root() / "appx").c_str(), 1);
        // "Only.English" is missing from the German table on purpose, so that falling back to
        // English can be seen.
        Write("en-US", R"(<root><data name="Done.Content"><value>Done</value></data>)"
                       R"(<data name="Only.English"><value>English</value></data></root>)");
        Write("de-DE", R"(<root><data name="Done.Content"><value>Fertig</value></data></root>)");
    }
    void TearDown() override { ::unsetenv("NORVIK_PACKAGE_CONTENT"); }

    void Write(const std::string& language, const std::string& text)
    {
        // A component's tables lie in a folder of its own: "Comp/Resources" for en-US is read from
        // Comp/Strings/en-US/Resources.resw.
        auto folder = Root() / "appx" / "Comp" / "Strings" / language;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Resources.resw") << text;
    }
    std::string Get(std::string_view key) { return ResourceLoader::GetForCurrentView("Comp/Resources").GetString(key); }
};

TEST_F(ResourceTest, KeysWithSlashReadTheDottedNameAndMissingOnesAreEmpty)
{
    // The slash in the key stands for the dot in the stored name, so "Done/Content" finds
    // "Done.Content".
    EXPECT_EQ(Get("Done/Content"), "Done");
    EXPECT_EQ(Get("Missing/Text"), "");
    // An unknown component and a map name without a slash both give an empty string, not an
    // exception.
    EXPECT_EQ(ResourceLoader::GetForCurrentView("Other/Resources").GetString("Done/Content"), "");
    EXPECT_EQ(ResourceLoader::GetForCurrentView("NoSlash").GetString("Done/Content"), "");
}

TEST_F(ResourceTest, TheDefaultMapIsThePackagesOwnResources)
{
    // This table sits directly under the package root, with no component folder, and is the one a
    // loader without a map name reads.
    auto folder = Root() / "appx" / "Strings" / "en-US";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Resources.resw")
        << R"(<root><data name="txt_Notification_ICS_BatteryUnplugged"><value>On battery</value></data></root>)";
    EXPECT_EQ(ResourceLoader().GetString("txt_Notification_ICS_BatteryUnplugged"), "On battery");
    EXPECT_EQ(ResourceLoader::GetForViewIndependentUse().GetString("txt_Notification_ICS_BatteryUnplugged"),
              "On battery");
    EXPECT_EQ(ResourceLoader().GetString("Done/Content"), ""); // the component's table is its own
    // A component followed by an empty table name does not fall back to that component's Resources
    // table.
    EXPECT_EQ(ResourceLoader::GetForCurrentView("Comp/").GetString("Done/Content"), "");
}

TEST_F(ResourceTest, TheOverrideWinsOverPreferredLanguagesAndEnglishFillsGaps)
{
    SetPreferredLanguagesForTest({"de-DE", "en-US"});
    // The fallback works key by key: German supplies "Done/Content", and English only the key that
    // German lacks.
    EXPECT_EQ(Get("Done/Content"), "Fertig");
    EXPECT_EQ(Get("Only/English"), "English");
    ApplicationLanguages::PrimaryLanguageOverride("en-US");
    EXPECT_EQ(Get("Done/Content"), "Done");
}

TEST_F(ResourceTest, LayoutDirectionHoldsUntilTheContextIsReset)
{
    EXPECT_EQ(ResourceContext::QualifierValue("LayoutDirection"), "LTR");
    ApplicationLanguages::PrimaryLanguageOverride("ar-SA");
    // Changing the language override does not alter the qualifier by itself; "RTL" for Arabic
    // appears only after the reset.
    EXPECT_EQ(ResourceContext::QualifierValue("LayoutDirection"), "LTR");
    ResourceContext::ResetGlobalQualifierValues();
    EXPECT_EQ(ResourceContext::QualifierValue("LayoutDirection"), "RTL");
}

TEST_F(ResourceTest, AddressesThatClimbOutOfThePackageHaveNoFile)
{
    // Refused are a ".." step, an empty step between two slashes, and a scheme other than ms-appx.
    // The scheme itself may be in any letter case.
    EXPECT_FALSE(PackageContentPath("ms-appx:///../etc/passwd"));
    EXPECT_FALSE(PackageContentPath("ms-appx:///A//B.xaml"));
    EXPECT_FALSE(PackageContentPath("file:///etc/passwd"));
    EXPECT_EQ(PackageContentPath("MS-APPX:///A/B.xaml"), Root() / "appx" / "A" / "B.xaml");
}

TEST_F(ResourceTest, AddressesFindPackageFilesWhateverTheirLetterCase)
{
    const auto assets = Root() / "appx" / "Assets";
    std::filesystem::create_directories(assets / "Icons");
    // Two of the names differ only in letter case, so the test needs a file system that keeps them
    // apart.
    for (const char* name : {"Logo.png", "logo.PNG", "Wide.png"})
        std::ofstream(assets / name) << name;
    struct Case {
        const char* address;
        std::filesystem::path file;
    };
    // Matching goes step by step through the path. "assets/icons/Missing.png" takes on the real
    // spelling of Assets and Icons, while the last step, which matches nothing, keeps the spelling
    // of the address. For LOGO.png both logos match, and "Logo.png" wins because a capital L sorts
    // before a small one.
    const Case cases[] = {
        {"ms-appx:///Assets/Logo.png", assets / "Logo.png"},   // exact wins over another match
        {"ms-appx:///Assets/logo.PNG", assets / "logo.PNG"},
        {"ms-appx:///assets/LOGO.png", assets / "Logo.png"},   // several match: the first by name
        {"ms-appx:///ASSETS/wide.PNG", assets / "Wide.png"},
        {"ms-appx:///assets/icons/Missing.png", assets / "Icons" / "Missing.png"},
        {"ms-appx:///Missing/Logo.png", Root() / "appx" / "Missing" / "Logo.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackageContentPath(c.address), c.file) << c.address;
}

} // namespace
} // namespace Platform::WinRT
