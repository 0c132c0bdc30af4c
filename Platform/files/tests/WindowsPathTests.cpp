/*
 * Tests how Windows paths are turned into paths below the test root, where a drive letter becomes
 * a folder such as drive_c. One table holds the paths that must be refused with their error code,
 * another the accepted spellings with their tidied result. The joining and plain-name helpers are
 * checked on text alone, while the last test puts a real file on disk, since
 * MapExistingWindowsPath looks for names that differ only in case.
 */
#include "Platform/files/WindowsPath.h"

#include "Platform/core/LastError.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Platform::MapWindowsPath;

class WindowsPathTest : public Platform::Testing::PlatformTest {};

// The path is a std::string so that a case with a NUL in its middle keeps its full length.
struct Refused {
    std::string path;
    DWORD error;
};

TEST_F(WindowsPathTest, RefusesEveryPathThatCouldLeaveTheRootOrNameADevice)
{
    // Climbing, device names and paths that do not start with a drive and a separator give
    // ERROR_ACCESS_DENIED; a forbidden character inside a component gives ERROR_INVALID_NAME. A
    // `..` is refused even where the result would stay inside the root, as in C:\a\..\b. Trailing
    // dots and blanks do not hide a name: `.. ` counts as `..`, and `NUL.` and `con .txt` count as
    // devices.
    const Refused cases[] = {
        {"C:\\ProgramData\\..\\..\\etc\\passwd", ERROR_ACCESS_DENIED},
        {"C:/ProgramData/../../etc/passwd", ERROR_ACCESS_DENIED},
        {"C:\\..", ERROR_ACCESS_DENIED},
        {"C:\\a\\..\\b", ERROR_ACCESS_DENIED},
        {"C:\\a\\.. \\b", ERROR_ACCESS_DENIED},
        {"C:\\a\\...\\b", ERROR_ACCESS_DENIED},
        {"C:\\a\\..\\", ERROR_ACCESS_DENIED},
        {"C:\\temp\\CON", ERROR_ACCESS_DENIED},
        {"C:\\temp\\nul", ERROR_ACCESS_DENIED},
        {"C:\\temp\\nul.txt", ERROR_ACCESS_DENIED},
        {"C:\\temp\\Aux.log", ERROR_ACCESS_DENIED},
        {"C:\\PRN\\x", ERROR_ACCESS_DENIED},
        {"C:\\temp\\com1", ERROR_ACCESS_DENIED},
        {"C:\\temp\\LPT9.dat", ERROR_ACCESS_DENIED},
        {"C:\\temp\\con .txt", ERROR_ACCESS_DENIED},
        {"C:\\temp\\NUL.", ERROR_ACCESS_DENIED},
        {"\\\\?\\C:\\Windows", ERROR_ACCESS_DENIED},
        {"\\\\.\\COM1", ERROR_ACCESS_DENIED},
        {"\\\\server\\share\\file", ERROR_ACCESS_DENIED},
        {"//server/share/file", ERROR_ACCESS_DENIED},
        {std::string("C:\\ok\0/../../etc", 16), ERROR_ACCESS_DENIED},
        {"relative\\file.txt", ERROR_ACCESS_DENIED},
        {"\\rooted\\file.txt", ERROR_ACCESS_DENIED},
        {"C:drive-relative.txt", ERROR_ACCESS_DENIED},
        {"C:", ERROR_ACCESS_DENIED},
        {"", ERROR_ACCESS_DENIED},
        {"/etc/passwd", ERROR_ACCESS_DENIED},
        {"C:\\a\\b:stream", ERROR_INVALID_NAME},
        {"C:\\a\\*.ini", ERROR_INVALID_NAME},
        {"C:\\a\\b\x01", ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        // Cleared first, so that the code left by the previous case cannot pass for this one's.
        Platform::SetLastError(0);
        EXPECT_FALSE(MapWindowsPath(c.path).has_value()) << c.path;
        EXPECT_EQ(Platform::GetLastError(), c.error) << c.path;
    }
}

TEST_F(WindowsPathTest, MapsDrivePathsUnderTheRoot)
{
    // Either separator works, doubled ones count once, `.` components vanish and a trailing dot is
    // dropped. The drive letter is lowered but the other components keep their case. The later
    // rows are near misses of the refusals: console.txt only begins like a device, COM10 has one
    // digit too many, and ..hidden is an ordinary name.
    const struct {
        std::string path;
        std::string expected; // relative to the root
    } cases[] = {
        {"C:\\ProgramData\\Lumira\\Glintel\\2.0", "drive_c/ProgramData/Lumira/Glintel/2.0"},
        {"C:/ProgramData/Lumira", "drive_c/ProgramData/Lumira"},
        {"c:\\Mixed/Separators\\\\Doubled", "drive_c/Mixed/Separators/Doubled"},
        {"D:\\Data\\file.ini", "drive_d/Data/file.ini"},
        {"C:\\", "drive_c"},
        {"C:\\a\\.\\b", "drive_c/a/b"},
        {"C:\\a\\name.", "drive_c/a/name"},
        {"C:\\Norvik\\BIN\\qtarn_bbv2.ini", "drive_c/Norvik/BIN/qtarn_bbv2.ini"},
        {"C:\\ProgramData\\NorvikVistrel.test", "drive_c/ProgramData/NorvikVistrel.test"},
        {"C:\\temp\\console.txt", "drive_c/temp/console.txt"},
        {"C:\\temp\\COM10", "drive_c/temp/COM10"},
        {"C:\\temp\\..hidden", "drive_c/temp/..hidden"},
        {"C:\\Program Files\\Grüße", "drive_c/Program Files/Grüße"},
    };
    for (const auto& c : cases) {
        const auto mapped = MapWindowsPath(c.path);
        // Stops the test here, because the next line dereferences the result.
        ASSERT_TRUE(mapped.has_value()) << c.path;
        EXPECT_EQ(*mapped, Root() / c.expected) << c.path;
    }
}

TEST_F(WindowsPathTest, JoinPutsExactlyOneSeparatorBetween)
{
    EXPECT_EQ(Platform::JoinWindowsPath("C:\\ProgramData", "NorvikVistrel.test"), "C:\\ProgramData\\NorvikVistrel.test");
    // A separator at the end of the first part and one at the start of the second become a single
    // one.
    EXPECT_EQ(Platform::JoinWindowsPath("C:\\ProgramData\\", "\\NorvikVistrel.test"),
              "C:\\ProgramData\\NorvikVistrel.test");
    // With nothing in front no separator is added, as it would turn the name into a rooted path.
    EXPECT_EQ(Platform::JoinWindowsPath("", "name"), "name");
}

TEST_F(WindowsPathTest, PlainNamesAreSingleHarmlessComponents)
{
    for (const char* good : {"user", "Anna Berg", "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd", ".profile"}) {
        EXPECT_TRUE(Platform::IsPlainWindowsName(good)) << good;
    }
    // Stricter than the mapping: MapWindowsPath accepts `name.` and drops the dot, but here it is
    // refused, because the name would not survive unchanged.
    for (const char* bad : {"", ".", "..", "a\\b", "a/b", "nul", "name.", "name ", "a:b", "COM3.txt"}) {
        EXPECT_FALSE(Platform::IsPlainWindowsName(bad)) << bad;
    }
}

} // namespace

namespace {

TEST_F(WindowsPathTest, ExistingFilesAreFoundWhateverTheCaseOfTheirPath)
{
    // The file is created under this exact spelling, and the cases then ask for it in other cases.
    const auto written = MapWindowsPath("C:\\Program Files\\WindowsApps\\Pkg\\AppxManifest.xml");
    ASSERT_TRUE(written);
    std::filesystem::create_directories(written->parent_path());
    std::ofstream(*written) << "x";
    struct Case {
        const char* path;
        bool found;
    } cases[] = {{"c:\\program files\\windowsapps\\pkg\\appxmanifest.xml", true},
                 {"C:\\PROGRAM FILES\\WindowsApps\\PKG\\AppxManifest.XML", true},
                 {"c:\\program files\\windowsapps\\pkg\\other.xml", false},
                 {"c:\\program files\\nothing\\pkg\\appxmanifest.xml", false}};
    for (const Case& c : cases) {
        const auto mapped = Platform::MapExistingWindowsPath(c.path);
        // A path that matches no file must still map; what tells a miss is that the result differs
        // from the written file and does not exist.
        ASSERT_TRUE(mapped) << c.path;
        EXPECT_EQ(*mapped == *written, c.found) << c.path;
        EXPECT_EQ(std::filesystem::exists(*mapped), c.found) << c.path;
    }
    EXPECT_FALSE(Platform::MapExistingWindowsPath("C:\\a\\..\\..\\etc")) << "refused as by MapWindowsPath";
}

} // namespace
