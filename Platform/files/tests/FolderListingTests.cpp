/*
 * Checks what ListFolder reports for a Windows path: the order, names and attributes of the
 * entries, and the folders it declines to list. The entries are made directly on the host path
 * that MapWindowsPath gives, then listed through the Windows text.
 */
#include "Platform/files/FolderListing.h"

#include "Platform/core/LastError.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class FolderListingTest : public Platform::Testing::PlatformTest {
protected:
    // Maps the path and creates the folder with its parents. The mapping is dereferenced
    // unchecked, so pass only well-formed drive paths.
    static fs::path Folder(const char* windowsPath)
    {
        const fs::path folder = *Platform::MapWindowsPath(windowsPath);
        fs::create_directories(folder);
        return folder;
    }
};

TEST_F(FolderListingTest, DotEntriesComeFirstThenNamesIgnoringCase)
{
    const fs::path folder = Folder("C:\\Tree");
    std::ofstream(folder / "b.txt") << "b";
    std::ofstream(folder / "A.txt") << "a";
    fs::create_directory(folder / "c");
    // The link points back at its own folder. It must appear as a single entry marked as a reparse
    // point, next to the directory flag.
    fs::create_directory_symlink(folder, folder / "loop");
    const auto entries = Platform::ListFolder("C:\\Tree");
    ASSERT_TRUE(entries);
    std::vector<std::pair<std::string, DWORD>> got;
    for (const auto& e : *entries) {
        got.emplace_back(e.name, e.attributes);
    }
    const std::vector<std::pair<std::string, DWORD>> expected = {
        {".", FILE_ATTRIBUTE_DIRECTORY},   {"..", FILE_ATTRIBUTE_DIRECTORY},
        {"A.txt", FILE_ATTRIBUTE_ARCHIVE}, {"b.txt", FILE_ATTRIBUTE_ARCHIVE},
        {"c", FILE_ATTRIBUTE_DIRECTORY},   {"loop", FILE_ATTRIBUTE_DIRECTORY | Platform::FILE_ATTRIBUTE_REPARSE_POINT},
    };
    // Comparing whole vectors checks the order along with the names and attributes.
    EXPECT_EQ(got, expected);
}

TEST_F(FolderListingTest, MissingRefusedAndOverlongFoldersAreNotListed)
{
    Folder("C:\\Tree");
    EXPECT_FALSE(Platform::ListFolder("C:\\Missing"));
    EXPECT_FALSE(Platform::ListFolder("C:\\Tree\\..\\..\\etc"));
    // The drive prefix adds three characters to a name already at the limit, so the path is too
    // long whatever is on disk.
    const std::string deep = "C:\\" + std::string(Platform::kMaxFindPattern, 'a');
    EXPECT_FALSE(Platform::ListFolder(deep));
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

} // namespace
