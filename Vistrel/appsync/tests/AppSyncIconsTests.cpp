/*
 * Checks where application icons are stored, how they are saved as PNG files and how an export
 * names them by setting id. GetIconFolder fixes the folder once per process, so SetUp asks for it
 * first and tests that want another answer must call ResetProcessState. SaveIconsTo writes
 * pictures under names made from the given texts; ExportIconsTo then writes one per record, from a
 * saved picture for a packaged id or from the configuration's icon for a program. Icons of a
 * single colour let a test tell by one pixel which source a file came from.
 */
#include "Vistrel/appsync/AppSyncIcons.h"

#include "Vistrel/appsync/AppSyncConfig.h"
#include "Vistrel/appsync/tests/KindFoldersProduct.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/GdiplusEncoders.h"
#include "Platform/gdiplus/GdiplusImages.h"
#include "Platform/gdiplus/Icons.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

namespace Lumira {
namespace {

namespace Gdiplus = Platform::Gdiplus;
using AppSync::_SETTING;

const std::string Common = "C:\\ProgramData\\Lumira\\Glintel\\2.0\\NKVL";
const std::u16string Packaged = u"Vendor.Product_pub123!App";

_SETTING Record(std::int32_t id, std::u16string_view path)
{
    _SETTING record;
    record.id = id;
    AppSync::SetFieldText(record.path, path);
    return record;
}

class AppSyncIconsTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        folder = GetIconFolder(product);
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        for (HICON icon : icons_) {
            Platform::DestroyIcon(icon);
        }
    }

    // A 2 x 2 icon of one colour.
    HICON Icon(std::uint32_t argb)
    {
        Platform::GdiPixels pixels;
        pixels.width = 2;
        pixels.height = 2;
        pixels.argb.assign(4, argb);
        // The handle stays with the fixture until TearDown destroys it, so tests neither free it
        // nor use it beyond their end.
        icons_.push_back(Platform::CreateIconFromPixels(std::move(pixels)));
        return icons_.back();
    }

    std::filesystem::path Host(std::string_view name) const
    {
        return *Platform::MapWindowsPath(Platform::Utf16ToUtf8(folder) + "\\" + std::string(name));
    }

    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        // Walks the whole state root and not just the icon folder. Names are relative to that
        // folder, so a file that landed outside it would show up with a leading "../".
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Root())) {
            if (entry.is_regular_file()) {
                names.insert(std::filesystem::relative(entry.path(), Host("")).generic_string());
            }
        }
        return names;
    }

    // The first pixel of a saved picture; 0 when it cannot be read.
    std::uint32_t Colour(std::string_view name) const
    {
        Gdiplus::GpBitmap* bitmap = nullptr;
        const std::u16string path = folder + u"\\" + Platform::Utf8ToUtf16(name);
        // The bitmap exists only when this succeeds, so the early return has nothing to dispose
        // of.
        if (Gdiplus::GdipCreateBitmapFromFile(path.c_str(), &bitmap) != Gdiplus::Ok) {
            return 0;
        }
        std::uint32_t argb = 0;
        (void)Gdiplus::GdipBitmapGetPixel(bitmap, 0, 0, &argb);
        Gdiplus::GdipDisposeImage(bitmap);
        return argb;
    }

    Testing::KindFoldersProduct product;
    std::u16string folder;

private:
    std::vector<HICON> icons_;
};

TEST_F(AppSyncIconsTest, TheFolderIsTheCommonDataFoldersOwnMadeOnceAndKeptUntilTheReset)
{
    EXPECT_EQ(Platform::Utf16ToUtf8(folder), Common + "\\appsync_icons");
    EXPECT_TRUE(std::filesystem::is_directory(Host("")));

    // The product now names another folder, but the first answer stays until the reset below
    // clears it.
    product.folders[IStorage::CommonDataFolder] = "C:\\Elsewhere";
    EXPECT_EQ(GetIconFolder(product), folder) << "fixed for the process";

    Platform::ResetProcessState();
    EXPECT_EQ(Platform::Utf16ToUtf8(GetIconFolder(product)), "C:\\Elsewhere\\appsync_icons");
}

TEST_F(AppSyncIconsTest, AFolderThatCannotBeHadIsNotKept)
{
    // SetUp has already fixed the folder, so it is cleared first. A failed lookup gives an empty
    // text and must not be remembered, or the second call could not succeed.
    Platform::ResetProcessState();
    product.folders.erase(IStorage::CommonDataFolder);
    EXPECT_EQ(GetIconFolder(product), u"");
    product.folders[IStorage::CommonDataFolder] = Common;
    EXPECT_EQ(GetIconFolder(product), folder);
}

TEST_F(AppSyncIconsTest, ThreadsAskingAtOnceAllGetTheOneFolder)
{
    // Clears the folder found in SetUp so that the threads race for the first lookup. Each one
    // writes its own slot, and the slots are read after the joins.
    Platform::ResetProcessState();
    std::vector<std::u16string> seen(4);
    std::vector<std::thread> threads;
    for (auto& text : seen) {
        threads.emplace_back([&] { text = GetIconFolder(product); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& text : seen) {
        EXPECT_EQ(text, folder);
    }
}

TEST_F(AppSyncIconsTest, ThePngEncoderIsFoundUnlessItIsAbsent)
{
    GUID encoder{};
    EXPECT_EQ(FindPngEncoder(encoder), 0);
    EXPECT_EQ(encoder, Gdiplus::PngEncoderClsid);

    Gdiplus::SetPngEncoderAbsentForTest(true);
    // On failure the output argument must be left as it was, still all zero here.
    GUID untouched{};
    EXPECT_EQ(FindPngEncoder(untouched), -1);
    EXPECT_EQ(untouched, GUID{});
}

TEST_F(AppSyncIconsTest, EachNamedIconIsSavedInTheFolderAndNoNameLeavesIt)
{
    // Two dots and a separator turn into underscores, one for each character, so "..\evil" becomes
    // "___evil". A single dot stays, as the packaged id shows. The entry with a null icon writes
    // no file.
    SaveIconsTo(folder, {{Packaged, Icon(0xFFFF0000)},
                         {u"..\\evil", Icon(0xFF00FF00)},
                         {u"sub/dir", Icon(0xFF0000FF)},
                         {u"no icon", nullptr}});
    EXPECT_EQ(Files(), (std::set<std::string>{"Vendor.Product_pub123!App.png", "___evil.png", "sub_dir.png"}));
    EXPECT_EQ(Colour("Vendor.Product_pub123!App.png"), 0xFFFF0000u);
    EXPECT_EQ(Colour("___evil.png"), 0xFF00FF00u);
}

TEST_F(AppSyncIconsTest, WithoutThePngEncoderNoIconIsWritten)
{
    Gdiplus::SetPngEncoderAbsentForTest(true);
    SaveIconsTo(folder, {{u"app", Icon(0xFFFF0000)}});
    AppSyncConfig config(nullptr);
    const _SETTING records[] = {Record(1, Packaged)};
    // Gives the export a picture it could copy for record 1. That no "1.png" appears is then due
    // to the absent encoder and not to an absent source.
    ASSERT_TRUE(Platform::WriteFileAtomic(Host("Vendor.Product_pub123!App.png"), "kept"));
    ExportIconsTo(folder, records, 1, config);
    EXPECT_EQ(Files(), (std::set<std::string>{"Vendor.Product_pub123!App.png"}));
}

TEST_F(AppSyncIconsTest, TheExportWritesOneFilePerRecordFromItsSource)
{
    AppSyncConfig config(nullptr);
    _SETTING configured = Record(0, u"c:\\apps\\viewer.exe");
    // AddSetting puts the new id into configured; the export looks the icon up by that id and
    // names the file after it.
    ASSERT_TRUE(config.AddSetting(AppID(u"c:\\apps\\viewer.exe", u"Viewer", u"", Icon(0xFF0000FF), 0), configured));

    // Has to run before the export, which takes the picture for a packaged id from this folder.
    SaveIconsTo(folder, {{Packaged, Icon(0xFFFF0000)}});
    ASSERT_TRUE(Platform::WriteFileAtomic(Host("7.png"), "an older picture"));
    // One record for each outcome: a packaged id with a saved picture, a program with an icon in
    // the configuration, a program the configuration does not know, and a packaged id without a
    // picture.
    const _SETTING records[] = {
        Record(3, Packaged),
        Record(configured.id, u"c:\\apps\\viewer.exe"),
        Record(7, u"c:\\apps\\no icon.exe"),
        Record(8, u"Other.Product_pub456!App"),
    };
    ExportIconsTo(folder, records, 4, config);

    EXPECT_EQ(Colour("3.png"), 0xFFFF0000u) << "copied from the packaged id's picture";
    EXPECT_EQ(Colour(std::to_string(configured.id) + ".png"), 0xFF0000FFu) << "from the configuration's icon";
    EXPECT_EQ(Platform::ReadWholeFile(Host("7.png")), "an older picture") << "icon 0: the older file stays";
    EXPECT_FALSE(std::filesystem::exists(Host("8.png"))) << "no source picture";
}

TEST_F(AppSyncIconsTest, APackagedIdFromOutsideIsReadOnlyFromTheFolder)
{
    // Unsanitised, this id would name "<folder>\a.b\c_p!A.png" in a folder below.
    const std::u16string id = u"a.b\\c_p!A";
    // The id passes as packaged in spite of its backslash, so the check for packaged ids does not
    // keep separators out of the file name.
    ASSERT_TRUE(AppID::IsPackagedAppId(id));
    // With the subfolder in place, a write under the raw id would succeed and be noticed; without
    // it the check below could pass merely because the write failed.
    ASSERT_TRUE(Platform::CreateDirectoryChain(Host("a.b")));
    SaveIconsTo(folder, {{id, Icon(0xFFFF0000)}});
    EXPECT_FALSE(std::filesystem::exists(Host("a.b") / "c_p!A.png"));

    AppSyncConfig config(nullptr);
    const _SETTING records[] = {Record(4, id)};
    ExportIconsTo(folder, records, 1, config);
    EXPECT_EQ(Colour("4.png"), 0xFFFF0000u);
    // The picture is saved and looked up under the same cleaned name. If only one side replaced
    // the backslash, the export would not find its source and 4.png would be absent.
    EXPECT_EQ(Files(), (std::set<std::string>{"a.b_c_p!A.png", "4.png"}));
}

} // namespace
} // namespace Lumira
