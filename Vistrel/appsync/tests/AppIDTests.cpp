/*
 * Exercises how an application identity is built from a path, a name, a folder and a kind number,
 * and how two such identities are then judged to be the same or put in order. The construction
 * tests read the resulting fields and keys, and the comparison tests feed pairs to Equals, Compare
 * and MatchesAny, whose answers rest on those same fields. The path helpers that split, lower-case
 * and classify a path are called directly at the end. Tests that need a version resource or a live
 * window register it themselves before building the identity.
 */
#include "Vistrel/appsync/AppID.h"
#include "Vistrel/appsync/AppPathText.h"

#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/modules/VersionResources.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

class AppIDTest : public Platform::Testing::PlatformTest {};

// Cuts each UTF-16 unit down to one char, so the result is right for ASCII only. That is enough
// here, because it is used just to label failures.
std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

TEST_F(AppIDTest, AFullPathGivesItsFileNameFolderAndDescription)
{
    const AppID plain(u"c:\\program files\\app\\app.exe", u"", u"", nullptr, 0);
    // With both name arguments empty, the constructor derives everything from the path: the part
    // after the last backslash becomes the file name and the rest, without that backslash, the
    // folder.
    EXPECT_EQ(plain.fileName, u"app.exe");
    EXPECT_EQ(plain.folder, u"c:\\program files\\app");
    EXPECT_EQ(plain.path, u"c:\\program files\\app\\app.exe");
    EXPECT_EQ(plain.displayName, u"app.exe") << "no version resource";
    EXPECT_EQ(plain.GetKey(), plain.path);

    Platform::FileVersionInfo info;
    info.Strings["FileDescription"] = "App Suite";
    // The resource is registered under a mixed-case path while the identity is built from the
    // lower-case one, so the description is found only if the lookup ignores case.
    Platform::SetFileVersionInfo("C:\\Program Files\\App\\App.exe", info);
    EXPECT_EQ(AppID(u"c:\\program files\\app\\app.exe", u"", u"", nullptr, 0).displayName, u"App Suite");
    // A name passed in wins over the file description, which in turn wins over the bare file name.
    EXPECT_EQ(AppID(u"c:\\program files\\app\\app.exe", u"Mine", u"", nullptr, 0).displayName, u"Mine");
}

TEST_F(AppIDTest, EachFormOfPathIsKeptAsItsOwnKey)
{
    // Each row gives the constructor's input, then the expected key and fields. A host program is
    // keyed by host and application name, since its path alone would make all its guests one
    // application: dllhost.exe with "My Tool" gives "#dllhost.exe#my tool". The display name keeps
    // its case even where the key is lowered, and the folder passed in is kept for these rows.
    struct Case {
        const char* name;
        std::u16string path;
        std::u16string appName;
        std::u16string folderIn;
        std::int32_t kind;
        std::u16string key;
        std::u16string fileName;
        std::u16string folder;
        std::u16string displayName;
    } cases[] = {
        {"bare name", u"notepad.exe", u"", u"", 0, u"notepad.exe", u"notepad.exe", u"", u""},
        {"bare name, upper case", u"NOTEPAD.EXE", u"Pad", u"", 0, u"notepad.exe", u"notepad.exe", u"", u"Pad"},
        {"dllhost lower-cases the name", u"c:\\windows\\system32\\dllhost.exe", u"My Tool", u"", 0,
         u"#dllhost.exe#my tool", u"#dllhost.exe#my tool", u"", u"My Tool"},
        {"rundll32", u"c:\\windows\\rundll32.exe", u"Panel", u"f", 0, u"#rundll32.exe#panel",
         u"#rundll32.exe#panel", u"f", u"Panel"},
        {"wwahost keeps the case and the folder", u"c:\\windows\\wwahost.exe", u"My Tool", u"given", 1,
         u"#wwahost.exe#My Tool", u"#wwahost.exe#My Tool", u"given", u"My Tool"},
        {"kind 1 path", u"C:\\Apps\\Viewer.exe", u"Viewer", u"", 1, u"C:\\Apps\\Viewer.exe", u"viewer.exe",
         u"C:\\Apps", u"Viewer"},
        {"colon separates too", u"d:tool.exe", u"T", u"", 0, u"d:tool.exe", u"tool.exe", u"d", u"T"},
    };
    for (const Case& c : cases) {
        const AppID app(c.path, c.appName, c.folderIn, nullptr, c.kind);
        EXPECT_EQ(app.GetKey(), c.key) << c.name;
        EXPECT_EQ(app.fileName, c.fileName) << c.name;
        EXPECT_EQ(app.folder, c.folder) << c.name;
        EXPECT_EQ(app.displayName, c.displayName) << c.name;
        EXPECT_FALSE(app.isPackaged) << c.name;
        // isModern follows the kind number and is separate from isPackaged, which stays false for
        // every row, including those of kind 1.
        EXPECT_EQ(app.isModern, c.kind == 1 ? 1 : 0) << c.name;
    }
    // A bare name leaves the path empty, which is why its key has to come from the file name
    // instead.
    EXPECT_TRUE(AppID(u"notepad.exe", u"", u"", nullptr, 0).path.empty());
}

TEST_F(AppIDTest, PackagedIdsAreSplitAndOthersAreNot)
{
    // The folder "x" and kind 0 are both overruled: once the path is recognised as a packaged id,
    // the folder stays empty and the kind becomes 1.
    const AppID app(u"Vendor.Product_pub123!App", u"Product", u"x", nullptr, 0);
    EXPECT_TRUE(app.isPackaged);
    EXPECT_EQ(app.packageName, u"Vendor.Product");
    EXPECT_EQ(app.publisherId, u"pub123");
    EXPECT_EQ(app.kind, 1);
    EXPECT_EQ(app.isModern, 1);
    EXPECT_EQ(app.appUserModelId, u"Vendor.Product_pub123!App");
    EXPECT_TRUE(app.folder.empty());
    EXPECT_TRUE(app.fileName.empty());
    // With folder and file name empty, only the display name is left to form the compare key.
    EXPECT_EQ(app.GetCompareKey(), u"Product");
    // Text from the comma onward is not part of the id and is cut off.
    EXPECT_EQ(AppID(u"Vendor.Product_pub123!App,extra", u"P", u"", nullptr, 0).appUserModelId,
              u"Vendor.Product_pub123!App");

    std::u16string vendor, product, publisher;
    // The dot, the underscore and the exclamation mark are the borders, so the application part
    // "App" is in none of the three outputs.
    AppID::SplitPackagedAppIdParts(u"Vendor.Product_pub123!App", vendor, product, publisher);
    EXPECT_EQ(vendor, u"Vendor");
    EXPECT_EQ(product, u"Product");
    EXPECT_EQ(publisher, u"pub123");

    // All three separators are needed, and vendor, product and publisher must each hold text. The
    // part after the exclamation mark may be empty, which is why "a.b_c!" passes while
    // "Vendor.Product_!App" does not.
    struct Case {
        std::u16string text;
        bool packaged;
    } cases[] = {{u"Vendor.Product_pub123!App", true}, {u"Vendor.Product_pub123", false},
                 {u"VendorProduct_pub123!App", false}, {u".Product_pub!App", false},
                 {u"Vendor._pub!App", false},          {u"Vendor.Product_!App", false},
                 {u"Vendor.Product!App", false},       {u"", false},
                 {u"_!", false},                       {u"a.b_c!", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(AppID::IsPackagedAppId(c.text), c.packaged) << Narrow(c.text);
    }
    EXPECT_FALSE(AppID(u"Vendor.Product_pub123!App", u"P", u"", nullptr, 1).isPackaged) << "kind 1 is a plain path";
}

TEST_F(AppIDTest, ABareFileNameEqualsEveryProgramOfThatNameBothWays)
{
    const AppID bare(u"notepad.exe", u"", u"", nullptr, 0);
    // The three programs differ in folder, display name and letter case, so the file name is the
    // one thing they share with the bare entry.
    const AppID others[] = {AppID(u"c:\\tools\\NotePad.exe", u"Editor", u"", nullptr, 0),
                            AppID(u"d:\\x\\notepad.exe", u"", u"", nullptr, 0),
                            AppID(u"c:\\windows\\notepad.exe", u"Notepad", u"", nullptr, 0)};
    for (const AppID& other : others) {
        // Both directions are asked because the side without a path can be either operand. Compare
        // must return 0 as well, although the keys "notepad.exe" and "c:\tools\NotePad.exe" differ
        // as text.
        EXPECT_TRUE(bare.Equals(other)) << Narrow(other.path);
        EXPECT_TRUE(other.Equals(bare)) << Narrow(other.path);
        EXPECT_EQ(bare.Compare(other), 0) << Narrow(other.path);
        EXPECT_EQ(other.Compare(bare), 0) << Narrow(other.path);
    }
    EXPECT_FALSE(bare.Equals(AppID(u"c:\\tools\\wordpad.exe", u"", u"", nullptr, 0)));
}

TEST_F(AppIDTest, EqualsFollowsPathsThenNamesThenFileNames)
{
    // The rows follow the order of the rules. Equal paths settle it whatever the names are;
    // otherwise equal names still need equal file names, and file names alone decide when both
    // paths lie under the Windows folder or one path cannot be compared. In the last row both file
    // names are empty, and two empty names must not count as a match.
    struct Case {
        const char* name;
        AppID a;
        AppID b;
        bool equal;
    } cases[] = {
        {"paths ignore case", AppID(u"C:\\A\\x.exe", u"One", u"", nullptr, 0),
         AppID(u"c:\\a\\X.EXE", u"Two", u"", nullptr, 0), true},
        {"same name, same file in other folders", AppID(u"c:\\a\\x.exe", u"Tool", u"", nullptr, 0),
         AppID(u"c:\\b\\x.exe", u"Tool", u"", nullptr, 0), true},
        {"same name, other files", AppID(u"c:\\a\\x.exe", u"Tool", u"", nullptr, 0),
         AppID(u"c:\\b\\y.exe", u"Tool", u"", nullptr, 0), false},
        {"names compare exactly", AppID(u"c:\\a\\x.exe", u"Tool", u"", nullptr, 0),
         AppID(u"c:\\b\\x.exe", u"tool", u"", nullptr, 0), false},
        {"both under the Windows folder: file names", AppID(u"c:\\windows\\x.exe", u"A", u"", nullptr, 0),
         AppID(u"($WinDir)\\system32\\X.exe", u"B", u"", nullptr, 0), true},
        {"a wildcard path is never compared", AppID(u"($*)\\chrome.exe", u"($*)", u"", nullptr, 0),
         AppID(u"c:\\apps\\chrome.exe", u"Chrome", u"", nullptr, 0), true},
        {"a folder beside the Windows folder is no part of it", AppID(u"c:\\windowsapps\\x.exe", u"A", u"", nullptr, 0),
         AppID(u"c:\\windows\\x.exe", u"B", u"", nullptr, 0), false},
        {"known by a name only, against a packaged application", AppID(u"", u"Removed tool", u"", nullptr, 0),
         AppID(u"Vendor.Product_pub123!App", u"Calculator", u"", nullptr, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Equals(c.b), c.equal) << c.name;
    }
}

TEST_F(AppIDTest, AlternativesMatchByNamePathOrFileName)
{
    // The entries cover three shapes: a wildcard path and name that leave only the file name to
    // match, a full path with a wildcard name, and a full path with a real name.
    std::vector<AppInfo> list{AppInfo(u"($*)\\chrome.exe", u"($*)", 0, u""),
                              AppInfo(u"c:\\windows\\system32\\Viewer.exe", u"($*)", 0, u""),
                              AppInfo(u"c:\\program files\\edge\\msedge.exe", u"Edge", 0, u"")};
    const AppID app(std::move(list));
    EXPECT_TRUE(list.empty()) << "taken over";
    ASSERT_EQ(app.alternatives.size(), 3u);

    // The msedge.exe row shows that an equal file name is not enough: both paths are comparable
    // and differ, and "E" is not "Edge". Viewer.exe matches across folders because both paths are
    // under the Windows folder.
    struct Case {
        const char* name;
        AppID other;
        bool matches;
    } cases[] = {
        {"any chrome.exe", AppID(u"d:\\somewhere\\CHROME.EXE", u"Browser", u"", nullptr, 0), true},
        {"a bare chrome.exe", AppID(u"chrome.exe", u"", u"", nullptr, 0), true},
        {"the display name", AppID(u"c:\\x\\other.exe", u"Edge", u"", nullptr, 0), true},
        {"a wildcard name matches no name", AppID(u"c:\\x\\other.exe", u"($*)", u"", nullptr, 0), false},
        {"a path that differs is no match", AppID(u"c:\\other\\msedge.exe", u"E", u"", nullptr, 0), false},
        {"under the Windows folder by file name", AppID(u"c:\\windows\\viewer.exe", u"V", u"", nullptr, 0), true},
        {"nothing alike", AppID(u"c:\\x\\y.exe", u"Y", u"", nullptr, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app.MatchesAny(c.other), c.matches) << c.name;
        // With several alternatives Equals has to agree with MatchesAny, so a caller may use
        // either one.
        EXPECT_EQ(app.Equals(c.other), c.matches) << c.name << ": more than one alternative";
    }
    // An empty list is accepted and yields an identity with an empty key.
    EXPECT_TRUE(AppID(std::vector<AppInfo>{}).GetKey().empty());
}

TEST_F(AppIDTest, TheSameKeyComparesByWindowsWhenBothHaveOne)
{
    AppID a(u"c:\\a\\x.exe", u"X", u"", nullptr, 0);
    AppID b = a;
    EXPECT_EQ(a.Compare(b), 0);
    // The copy b shares the key, so from here on the window details alone can separate the two,
    // and they count only when both sides have them.
    a.window.className = u"Frame";
    a.window.title = u"One";
    EXPECT_EQ(a.Compare(b), 0) << "the other has no window";
    b.window.className = u"Frame";
    b.window.title = u"Two";
    // The class names are equal, so the titles decide: "One" sorts before "Two", and swapping the
    // operands must turn the sign around.
    EXPECT_LT(a.Compare(b), 0);
    EXPECT_GT(b.Compare(a), 0);
    b.window.title.clear();
    EXPECT_EQ(a.Compare(b), 0) << "titles only when both have one";

    AppWindowInfo tagged{u"C", u"T", nullptr, 0x1A};
    // The text is class, title and tag joined without separators, the tag in upper-case
    // hexadecimal, so 0x1A appears as "1A".
    EXPECT_EQ(tagged.ToText(), u"CT1A");
    AppWindowInfo untagged{u"C", u"T", nullptr, 0};
    // A tag of 0 acts as unknown and matches any tag; two tags that are both set must be equal.
    EXPECT_TRUE(tagged.Matches(untagged));
    EXPECT_TRUE(untagged.Matches(tagged));
    EXPECT_FALSE(tagged.Matches(AppWindowInfo{u"C", u"T", nullptr, 0x1B}));
    EXPECT_TRUE(AppWindowInfo::FromWindow(nullptr).IsEmpty());
}

TEST_F(AppIDTest, AWindowRecordsItsClassAndTitleUntilItIsGone)
{
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = "Viewer Frame";
    windowClass.lpfnWndProc = Platform::DefWindowProc;
    // The class has to be registered before a window of that class can be created.
    ASSERT_TRUE(Platform::RegisterClassEx(windowClass));
    HWND hwnd = Platform::CreateWindowEx(0, "Viewer Frame", "Caf\xc3\xa9 - Viewer", 0, 0, 0, 10, 10, nullptr, nullptr,
                                         nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    const AppWindowInfo info = AppWindowInfo::FromWindow(hwnd);
    EXPECT_EQ(info.className, u"Viewer Frame");
    // The window title is given as UTF-8 bytes and recorded as UTF-16, so the two bytes C3 A9
    // become the single unit U+00E9.
    EXPECT_EQ(info.title, u"Caf\u00E9 - Viewer");
    EXPECT_EQ(info.hwnd, hwnd);
    EXPECT_EQ(info.tag, 0);
    Platform::DestroyWindow(hwnd);
    // The handle still holds its old value after DestroyWindow, so the empty result shows that a
    // non-null handle is not enough to get a record.
    EXPECT_TRUE(AppWindowInfo::FromWindow(hwnd).IsEmpty());
}

TEST_F(AppIDTest, DifferentKeysOrderUnlessTheIdentitiesAreEqual)
{
    const AppID a(u"c:\\a\\x.exe", u"X", u"", nullptr, 0);
    const AppID b(u"c:\\b\\y.exe", u"Y", u"", nullptr, 0);
    // Neither path, name nor file name agrees, so Compare falls through to a real order, and the
    // reversed call must give the opposite sign.
    EXPECT_LT(a.Compare(b), 0);
    EXPECT_GT(b.Compare(a), 0);
    // The compare key is folder, file name and display name run together, with the Windows folder
    // replaced by its placeholder. For a that makes "c:\a" + "x.exe" + "X".
    EXPECT_EQ(AppID(u"c:\\windows\\notepad.exe", u"N", u"", nullptr, 0).GetCompareKey(), u"($WinDir)notepad.exeN");
    EXPECT_EQ(a.GetCompareKey(), u"c:\\ax.exeX");
}

TEST_F(AppIDTest, PathPartsAndComparability)
{
    // The file name comes back in lower case while the folder keeps its case and loses the
    // separator. A colon also separates, so "c:" has the folder "c" and no file name.
    struct Case {
        std::u16string path;
        std::u16string fileName;
        bool hasSeparator;
        std::u16string folder;
    } cases[] = {{u"C:\\Dir\\App.EXE", u"app.exe", true, u"C:\\Dir"},
                 {u"App.exe", u"app.exe", false, u""},
                 {u"c:", u"", true, u"c"},
                 {u"", u"", false, u""},
                 {u"\\", u"", true, u""}};
    for (const Case& c : cases) {
        // Both outputs start with old text to prove that they are overwritten even when the helper
        // returns false.
        std::u16string name = u"stale";
        std::u16string folder = u"stale";
        EXPECT_EQ(GetFileNamePart(c.path, name), c.hasSeparator) << Narrow(c.path);
        EXPECT_EQ(name, c.fileName) << Narrow(c.path);
        EXPECT_EQ(GetFolderPart(c.path, folder), c.hasSeparator) << Narrow(c.path);
        EXPECT_EQ(folder, c.folder) << Narrow(c.path);
    }
    EXPECT_TRUE(AreComparable(u"a", u"b"));
    // An empty path, or one with the wildcard anywhere in it, cannot be compared, whatever the
    // other side is.
    EXPECT_FALSE(AreComparable(u"", u"b"));
    EXPECT_FALSE(AreComparable(u"a($*)b", u"b"));
    EXPECT_TRUE(IsUnderWindowsFolder(u"C:\\WINDOWS\\x.exe"));
    EXPECT_TRUE(IsUnderWindowsFolder(u"($windir)\\x.exe"));
    // The prefix "c:\windows" has to end at a separator; a plain prefix test would take
    // "c:\windowsapps" for part of it.
    EXPECT_FALSE(IsUnderWindowsFolder(u"c:\\windowsapps\\x.exe"));
    // U+00D7 is the multiplication sign. It sits among the accented capitals but has no lower
    // case, so shifting the whole range by 0x20 would wrongly turn it into U+00F7.
    EXPECT_EQ(ToLowerPath(u"\u00C9A\u00D7"), u"\u00E9a\u00D7");
}

} // namespace
} // namespace Lumira
