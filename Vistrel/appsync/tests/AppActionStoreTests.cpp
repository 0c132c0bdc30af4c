/*
 * Checks the store through its lists in memory and through the exact bytes of its file. Tests
 * either set records, Save and Load them again, or plant a file built with Header and Units and
 * load that. The file is a header of three 32-bit numbers (header size, record size, count) and
 * then records of 1204 bytes: a 4-byte size, the value and the app, each text in 300 UTF-16 units.
 */
#include "Vistrel/appsync/AppActionStore.h"

#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Lumira {
namespace {

const std::u16string Folder = u"C:\\Users\\u\\AppData\\Local\\Lumira\\Tintara\\NKVL1.0.0.1\\";
const std::u16string Profile = u"AppSync All Display";

// Little-endian, 12 bytes in all: 1204 is 0x04B4 and comes out as B4 04 00 00. The first four
// bytes alone serve as a record's size field.
std::string Header(std::uint32_t header, std::uint32_t size, std::uint32_t count)
{
    std::string out;
    for (std::uint32_t v : {header, size, count}) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    }
    return out;
}

// A fixed field in little-endian UTF-16, filled up with zeros: 300 units give 600 bytes however
// short the text is.
std::string Units(std::u16string_view text, std::size_t units)
{
    std::string out;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t c = i < text.size() ? text[i] : u'\0';
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

class AppActionStoreTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::CreateDirectoryChain(*Platform::MapWindowsPath(Platform::Utf16ToUtf8(Folder))));
        store.SetFolder(Folder);
    }
    std::filesystem::path File() const { return *store.FilePath(Profile); }
    std::string FileBytes() const { return Platform::ReadWholeFile(File()).value_or("<none>"); }

    AppActionStore store;
};

// Load returns 0 without a file and 1 with one, while Save returns 0 for success. Even the Load
// that finds no file leaves an empty list behind, so List is not null afterwards.
TEST_F(AppActionStoreTest, NoFileGivesZeroThenAnEmptyFileRoundTrips)
{
    EXPECT_EQ(store.Load(Profile), 0u);
    ASSERT_NE(store.List(Profile), nullptr);
    EXPECT_TRUE(store.List(Profile)->empty());

    EXPECT_EQ(store.Save(Profile), 0u);
    EXPECT_EQ(File().filename(), "AppSync All Display_appsyncAction.cfg");
    EXPECT_EQ(FileBytes(), Header(12, 1204, 0));

    EXPECT_EQ(store.Load(Profile), 1u);
    EXPECT_TRUE(store.List(Profile)->empty());
}

// Save's 0 is no proof of a file here, and the Load after it empties the list although it read
// nothing.
TEST_F(AppActionStoreTest, WithoutAFolderNothingIsReadOrWritten)
{
    AppActionStore bare;
    bare.AddAndSet(Profile, u"a.exe", u"Photo");
    EXPECT_EQ(bare.Save(Profile), 0u);
    EXPECT_EQ(bare.Load(Profile), 0u);
    EXPECT_TRUE(bare.List(Profile)->empty());
}

TEST_F(AppActionStoreTest, RecordsRoundTripWithFullFieldsAndZerosAfterEachText)
{
    // 299 units is the longest text that leaves room for the closing NUL in a field of 300.
    const std::u16string full(299, u'\u00e9');
    store.AddAndSet(Profile, u"c:\\tools\\editor.exe", u"Photo");
    store.AddAndSet(Profile, full, full);
    ASSERT_EQ(store.Save(Profile), 0u);

    const std::string bytes = FileBytes();
    ASSERT_EQ(bytes.size(), 12u + 2 * 1204u);
    EXPECT_EQ(bytes.substr(0, 12), Header(12, 1204, 2));
    // Offsets in the first record: size at 12, value at 16, app at 16 + 600 = 616.
    EXPECT_EQ(bytes.substr(12, 4), Header(1204, 0, 0).substr(0, 4));
    EXPECT_EQ(bytes.substr(16, 600), Units(u"Photo", 300));
    EXPECT_EQ(bytes.substr(616, 600), Units(u"c:\\tools\\editor.exe", 300));

    AppActionStore again;
    again.SetFolder(Folder);
    EXPECT_EQ(again.Load(Profile), 1u);
    const auto* list = again.List(Profile);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(AppSync::FieldText((*list)[1].app), full);
    EXPECT_EQ(AppSync::FieldText((*list)[1].value), full);
}

TEST_F(AppActionStoreTest, BytesAfterANulAndAFieldWithoutOneAreNotCarriedOn)
{
    std::string junkAfterNul = Units(u"Movie", 300);
    // "Movie" and its NUL fill bytes 0 to 11, so bytes 20 to 25 lie behind the end of the text;
    // six for six keeps the field at 600 bytes.
    junkAfterNul.replace(20, 6, "XYZXYZ");
    const std::string file = Header(12, 1204, 1) + Header(1204, 0, 0).substr(0, 4) + junkAfterNul +
                             Units(std::u16string(300, u'a'), 300);
    ASSERT_TRUE(Platform::WriteFileAtomic(File(), file));

    ASSERT_EQ(store.Load(Profile), 1u);
    const auto& record = store.List(Profile)->at(0);
    EXPECT_EQ(AppSync::FieldText(record.value), u"Movie");
    EXPECT_EQ(AppSync::FieldText(record.app), std::u16string(299, u'a'));

    ASSERT_EQ(store.Save(Profile), 0u);
    const std::string saved = FileBytes();
    EXPECT_EQ(saved.substr(16, 600), Units(u"Movie", 300));
    EXPECT_EQ(saved.substr(616, 600), Units(std::u16string(299, u'a'), 300));
}

// Two cases have a matching total and are refused for one number alone: 12 + 1000 bytes with
// record size 1000, and 12 + 1200 = 8 + 1204 with header size 8. In the wrapping case 0x80000000 *
// 1204 is 602 * 2^32, which is 0 in 32 bits. Load still returns 1 for each, so 1 does not mean
// that the content was accepted.
TEST_F(AppActionStoreTest, FilesThatDoNotAddUpAreRefusedWhole)
{
    const std::string record = Header(1204, 0, 0).substr(0, 4) + Units(u"Photo", 300) + Units(u"a.exe", 300);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"five bytes", std::string(5, '\x0c')},
        {"header only, count 1", Header(12, 1204, 1)},
        {"record size 1000", Header(12, 1000, 1) + record.substr(0, 1000)},
        {"header under 12", Header(8, 1204, 1) + record.substr(0, 1204 - 4)},
        {"header past the end", Header(0xFFFFFFF0u, 1204, 0)},
        {"count wraps in 32 bits", Header(12, 1204, 0x80000000u) + record},
        {"count one short", Header(12, 1204, 2) + record},
        {"no records", Header(12, 1204, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(AppActionStore::ParseFile(c.bytes).has_value());
        // A record is put in first, so the empty list afterwards shows that Load discarded it.
        store.AddAndSet(Profile, u"b.exe", u"Movie");
        ASSERT_TRUE(Platform::WriteFileAtomic(File(), c.bytes));
        EXPECT_EQ(store.Load(Profile), 1u);
        EXPECT_TRUE(store.List(Profile)->empty());
    }
    EXPECT_EQ(AppActionStore::ParseFile(Header(12, 1204, 1) + record)->size(), 1u);
    // A longer header is allowed: the records start where it says.
    EXPECT_EQ(AppActionStore::ParseFile(Header(16, 1204, 1) + "pad." + record)->size(), 1u);
}

TEST_F(AppActionStoreTest, AFailingWriteKeepsTheOldFileAndReportsTheError)
{
    store.AddAndSet(Profile, u"a.exe", u"Photo");
    ASSERT_EQ(store.Save(Profile), 0u);
    const std::string before = FileBytes();

    store.AddAndSet(Profile, u"b.exe", u"Movie");
    Platform::SetAtomicWriteFaultForTest(true);
    // EXPECT rather than ASSERT: a failure here must not return before the fault is switched off.
    EXPECT_NE(store.Save(Profile), 0u);
    Platform::SetAtomicWriteFaultForTest(false);
    EXPECT_EQ(FileBytes(), before);
}

// Separators, dots and the colon in the key must not lead out of the folder, and Load has to find
// the same file under the same key.
TEST_F(AppActionStoreTest, AKeyFromOutsideStaysOneFileInTheFolder)
{
    const std::u16string key = u"..\\..\\Evil:Display/1";
    store.AddKey(key);
    ASSERT_EQ(store.Save(key), 0u);
    const auto path = store.FilePath(key);
    ASSERT_TRUE(path);
    // parent_path ends without a separator, so the folder's closing backslash is taken off before
    // mapping.
    EXPECT_EQ(path->parent_path(), *Platform::MapWindowsPath(Platform::Utf16ToUtf8(Folder.substr(0, Folder.size() - 1))));
    EXPECT_TRUE(std::filesystem::exists(*path));
    EXPECT_EQ(store.Load(key), 1u);
}

// The first matching record wins: "editor.exe" meets the file name of the full path before the
// later bare record. A query with a path does not match by file name alone. A package record
// matches when its name and publisher parts both occur in the query, in the same case.
TEST_F(AppActionStoreTest, FindMatchesByPathFileNameOrPackageInListOrder)
{
    std::u16string none;
    EXPECT_FALSE(store.Find(Profile, u"editor.exe", none));
    store.AddAndSet(Profile, u"c:\\tools\\editor.exe", u"Photo");
    store.AddAndSet(Profile, u"Vendor.Product_pub123!App", u"Movie");
    store.AddAndSet(Profile, u"editor.exe", u"Game");
    const struct {
        std::u16string query;
        const char16_t* expected; // null: no match
    } cases[] = {
        {u"editor.exe", u"Photo"},
        {u"EDITOR.EXE", u"Photo"},
        {u"C:\\TOOLS\\EDITOR.EXE", u"Photo"},
        {u"Vendor.Product_pub123!App", u"Movie"},
        {u"xx Vendor.Product yy pub123", u"Movie"},
        {u"vendor.product_pub123!App", nullptr},
        {u"Vendor.Product", nullptr},
        {u"d:\\other\\editor.exe", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(c.query));
        std::u16string value = u"unchanged";
        EXPECT_EQ(store.Find(Profile, c.query, value), c.expected != nullptr);
        EXPECT_EQ(value, c.expected != nullptr ? c.expected : u"unchanged");
    }
}

// Set on an unknown profile creates nothing, not even a list, whereas AddAndSet creates both. On a
// match the value changes and the stored spelling of the app stays.
TEST_F(AppActionStoreTest, SetReplacesIgnoringCaseOnlyOnAnExistingKey)
{
    store.Set(Profile, u"a.exe", u"Photo");
    EXPECT_EQ(store.List(Profile), nullptr);

    store.AddAndSet(Profile, u"C:\\Apps\\A.exe", u"Photo");
    store.Set(Profile, u"c:\\apps\\a.EXE", u"Movie");
    ASSERT_EQ(store.List(Profile)->size(), 1u);
    EXPECT_EQ(AppSync::FieldText(store.List(Profile)->at(0).app), u"C:\\Apps\\A.exe");
    EXPECT_EQ(AppSync::FieldText(store.List(Profile)->at(0).value), u"Movie");

    store.Remove(Profile, u"C:\\APPS\\A.EXE");
    EXPECT_TRUE(store.List(Profile)->empty());
}

} // namespace
} // namespace Lumira
