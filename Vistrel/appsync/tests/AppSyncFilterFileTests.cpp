/*
 * Checks how the list of filtered applications finds its file, is read from XML and is written
 * back. GetFilterPath gives a Windows path from the product's roaming folder, and the fixture maps
 * it to a host path so that tests can plant, inspect or remove the file themselves. Reading
 * answers no result when the file is absent or damaged, which is kept apart from an empty list.
 * Filter and Entry build the exact text the writer produces, so they serve both as input for the
 * reader and as the expected output.
 */
#include "Vistrel/appsync/AppSyncFilterFile.h"

#include "Vistrel/appsync/AppIdMap.h"
#include "Vistrel/appsync/tests/KindFoldersProduct.h"

#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Lumira {
namespace {

const std::string Roaming = "C:\\Users\\user\\AppData\\Roaming\\Lumira\\Glintel\\2.0\\NKVL";

std::string Narrow(const std::u16string& text) { return Platform::Utf16ToUtf8(text); }

std::string Filter(std::string_view entries)
{
    return "<?xml version=\"1.0\"?>\n<AppSyncFilter>\n" + std::string(entries) + "</AppSyncFilter>\n";
}

// The value goes in as given, so a caller has to pass it already escaped, as the writing test does
// with "App &amp; Co".
std::string Entry(std::string_view name, std::string_view description, std::string_view modern = "0")
{
    return "\t<AppID>\n\t\t<name value=\"" + std::string(name) + "\" />\n\t\t<description value=\"" +
           std::string(description) + "\" />\n\t\t<is_modern_app value=\"" + std::string(modern) + "\" />\n\t</AppID>\n";
}

class AppSyncFilterFileTest : public Platform::Testing::PlatformTest {
protected:
    // GetFilterPath also makes the appsync folder, so calling this is enough before a file is
    // written to the result.
    std::filesystem::path HostPath() const { return *Platform::MapWindowsPath(Narrow(GetFilterPath(product))); }
    std::u16string Path() { return GetFilterPath(product); }

    // Mutable because HostPath is const but hands the product to GetFilterPath.
    mutable Testing::KindFoldersProduct product;
};

TEST_F(AppSyncFilterFileTest, TheFileLivesInTheRoamingFolderUnderAppsyncWhichIsMade)
{
    EXPECT_EQ(Narrow(Path()), Roaming + "\\appsync\\appsync_filter.xml");
    EXPECT_TRUE(std::filesystem::is_directory(HostPath().parent_path()));

    // The path is worked out anew on each call, so taking the folder away shows at once, as an
    // empty path.
    product.folders.erase(IStorage::UserDataFolder);
    EXPECT_EQ(Path(), u"") << "no data folder, no file";
}

TEST_F(AppSyncFilterFileTest, EntriesAreReadByTheRulesOfTheFile)
{
    struct Expected {
        std::u16string key;
        std::u16string displayName;
        std::int32_t kind;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Expected> identities;
    };
    // The number is read as a leading signed decimal and turned into 0 or 1: -7 gives 1, "0x1"
    // stops after its 0 and gives 0, and "no" has no digits and gives 0. Duplicates are found
    // without regard to case, and the first spelling is kept.
    const Case cases[] = {
        {"only the first AppSyncFilter counts",
         Filter(Entry("c:\\a\\one.exe", "One")) + "<AppSyncFilter>" + Entry("c:\\b\\two.exe", "Two") + "</AppSyncFilter>",
         {{u"c:\\a\\one.exe", u"One", 0}}},
        {"no is_modern_app is a desktop program",
         Filter("<AppID><name value=\"c:\\a\\one.exe\"/><description value=\"One\"/></AppID>"),
         {{u"c:\\a\\one.exe", u"One", 0}}},
        {"a signed decimal other than 0 is modern",
         Filter(Entry("c:\\a\\one.exe", "One", "1") + Entry("c:\\b\\two.exe", "Two", "-7") +
                Entry("c:\\c\\three.exe", "Three", "0x1") + Entry("c:\\d\\four.exe", "Four", "no")),
         {{u"c:\\a\\one.exe", u"One", 1}, {u"c:\\b\\two.exe", u"Two", 1}, {u"c:\\c\\three.exe", u"Three", 0},
          {u"c:\\d\\four.exe", u"Four", 0}}},
        {"a name without value is known by its description",
         Filter("<AppID><name/><description value=\"Lost\"/></AppID>"), {{u"", u"Lost", 0}}},
        {"entries go by position whatever their name; text is no entry",
         Filter("stray text<Program><name value=\"c:\\a\\one.exe\"/><description value=\"One\"/></Program>"),
         {{u"c:\\a\\one.exe", u"One", 0}}},
        {"the same application twice is kept once",
         Filter(Entry("c:\\a\\one.exe", "One") + Entry("C:\\A\\ONE.EXE", "One") + Entry("c:\\b\\two.exe", "Two")),
         {{u"c:\\a\\one.exe", u"One", 0}, {u"c:\\b\\two.exe", u"Two", 0}}},
        {"no AppSyncFilter is an empty list", "<?xml version=\"1.0\"?>\n<Other/>\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = ParseFilterText(c.text);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), c.identities.size());
        for (std::size_t at = 0; at < read->size(); ++at) {
            // Compared as UTF-8 so that a failing check prints readable text.
            EXPECT_EQ(Narrow((*read)[at].GetKey()), Narrow(c.identities[at].key));
            EXPECT_EQ(Narrow((*read)[at].displayName), Narrow(c.identities[at].displayName));
            EXPECT_EQ((*read)[at].kind, c.identities[at].kind);
        }
    }
}

TEST_F(AppSyncFilterFileTest, AMissingOrDamagedFileGivesNothingSoTheCallerKeepsItsSet)
{
    EXPECT_FALSE(ReadFilterFile(Path())) << "no file";
    // The text ends inside open elements. It must give no result rather than the entries read so
    // far, or the caller would replace its set with a partial one.
    ASSERT_TRUE(Platform::WriteFileAtomic(HostPath(), "<AppSyncFilter><AppID>"));
    EXPECT_FALSE(ReadFilterFile(Path())) << "cut short";
    EXPECT_FALSE(ParseFilterText(""));
    EXPECT_FALSE(ReadFilterFile(u"")) << "no path";
}

TEST_F(AppSyncFilterFileTest, TheFileIsWrittenIndentedWithEveryEntryAsADesktopProgram)
{
    // The first identity has kind 1 and is still written with "0". The second has no display name,
    // so its name is written as the description.
    const std::vector<AppID> identities = {
        AppID(u"c:\\program files\\app\\app.exe", u"App & Co", u"", nullptr, 1),
        AppID(u"notepad.exe", u"", u"", nullptr, 0),
    };
    EXPECT_EQ(FormatFilter(identities),
              Filter(Entry("c:\\program files\\app\\app.exe", "App &amp; Co") + Entry("notepad.exe", "notepad.exe")));
    // An empty list still writes a valid file with a self-closed root, which reads back as an
    // empty list and not as damage.
    EXPECT_EQ(FormatFilter({}), "<?xml version=\"1.0\"?>\n<AppSyncFilter />\n");
}

TEST_F(AppSyncFilterFileTest, WhatIsWrittenReadsBackAsTheSameApplications)
{
    // One identity of each sort that needs its own handling: a plain path, a modern program, a
    // host process told apart by its display name, a packaged id, and a web application with a
    // folder.
    const std::vector<AppID> identities = {
        AppID(u"c:\\program files\\app\\app.exe", u"App", u"", nullptr, 0),
        AppID(u"c:\\apps\\modern.exe", u"Modern", u"", nullptr, 1),
        AppID(u"c:\\windows\\system32\\dllhost.exe", u"Photo - Viewer A", u"", nullptr, 0),
        AppID(u"Vendor.Product_pub123!App", u"Packaged", u"", nullptr, 0),
        AppID(u"c:\\windows\\system32\\wwahost.exe", u"Daily News", u"c:\\program files\\windowsapps\\news", nullptr, 1),
    };
    ASSERT_TRUE(WriteFilterFile(Path(), identities));
    const auto read = ReadFilterFile(Path());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), identities.size());
    for (std::size_t at = 0; at < identities.size(); ++at) {
        EXPECT_EQ(Narrow((*read)[at].GetKey()), Narrow(identities[at].GetKey()));
        EXPECT_EQ(Narrow((*read)[at].displayName), Narrow(identities[at].displayName));
        // Kind is left out of this loop because the second entry goes in as 1 and comes back as 0,
        // yet must still count as the same application.
        EXPECT_TRUE(SameApplication((*read)[at], identities[at])) << at;
    }
    EXPECT_EQ((*read)[1].kind, 0) << "saved back as \"0\"";
    EXPECT_EQ((*read)[4].kind, 1) << "a web-platform application stays modern";
}

TEST_F(AppSyncFilterFileTest, AFailingWriteReportsItAndKeepsTheOldFile)
{
    ASSERT_TRUE(WriteFilterFile(Path(), {AppID(u"c:\\a\\one.exe", u"One", u"", nullptr, 0)}));
    const auto before = Platform::ReadWholeFile(HostPath());
    Platform::SetAtomicWriteFaultForTest(true);
    // Tries to replace the one entry with an empty list, so a write that got through would show
    // both in the bytes and in the count of 1 below. EXPECT lets the fault be switched off even
    // when this fails.
    EXPECT_FALSE(WriteFilterFile(Path(), {}));
    Platform::SetAtomicWriteFaultForTest(false);
    EXPECT_EQ(Platform::ReadWholeFile(HostPath()), before);
    EXPECT_EQ(ReadFilterFile(Path())->size(), 1u);

    // The writer does not make folders; that is done by GetFilterPath, which this call goes
    // around.
    EXPECT_FALSE(WriteFilterFile(u"C:\\missing\\appsync_filter.xml", {})) << "no folder";
    EXPECT_FALSE(WriteFilterFile(u"", {}));
}

TEST_F(AppSyncFilterFileTest, ADeletedFileReadsAsNoneAndDeletingItAgainIsNoError)
{
    ASSERT_TRUE(WriteFilterFile(Path(), {AppID(u"c:\\a\\one.exe", u"One", u"", nullptr, 0)}));
    EXPECT_TRUE(DeleteFilterFile(Path()));
    EXPECT_FALSE(std::filesystem::exists(HostPath()));
    EXPECT_FALSE(ReadFilterFile(Path()));
    // Deleting reports whether the file is gone afterwards, so a second call succeeds too.
    EXPECT_TRUE(DeleteFilterFile(Path())) << "missing is no error";
}

} // namespace
} // namespace Lumira
