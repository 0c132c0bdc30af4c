/*
 * Checks how colour modes are loaded from the calibration folder and handed out by name. A mode
 * combines a 3D table from a text file (.3dl) with ramps and a matrix from a binary file (.cmv3);
 * Native has no binary file. The fixture writes these files, and FindMode then reads them through
 * a ColorProfile3D. Nothing is found unless the marker file is there too, so tests that expect a
 * mode call WriteAll first and overwrite single files afterwards.
 */
#include "Vistrel/display/ColorProfile3D.h"

#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace Lumira {
namespace {

class ColorProfile3DTest : public Platform::Testing::PlatformTest {
protected:
    static void Write(const std::string& name, const std::string& content)
    {
        const auto path = *Platform::MapWindowsPath(CalibrationFolder() + name);
        ASSERT_TRUE(Platform::CreateDirectoryChain(path.parent_path()));
        ASSERT_TRUE(Platform::WriteFileAtomic(path, content));
    }

    // A full table whose entry n is (first, second, third) for n = 0 and 1 and (n, n, n) otherwise.
    static std::string Table(int first = 0, int second = 0, int third = 0, int entries = kProfileEntries)
    {
        std::ostringstream text;
        // The comment line and the four-number line are not entries and must be skipped by the
        // reader. The first two entries end in "\r\n" and the rest in "\n", so both line ends are
        // exercised.
        text << "# made by a test\n0 1023 4095 0\n";
        for (int n = 0; n < entries; ++n) {
            if (n < 2) {
                text << first << " " << second << " " << third << "\r\n";
            } else {
                // The remainder keeps values within 0 to 4095, as the table has more than 4096
                // entries.
                text << n % 4096 << " " << n % 4096 << " " << n % 4096 << "\n";
            }
        }
        return text.str();
    }

    static std::string ModeFile(double matrix0 = 1.0, std::uint16_t ramp0 = 0, std::uint32_t lengthWord = 1624)
    {
        // The layout is the length word at 0, reserved bytes at 8, nine doubles at 16 and three
        // ramps of 256 16-bit values at 88, so 88 + 1536 = 1624. Only the first matrix value and
        // the first ramp are filled; the rest stays zero.
        std::string bytes(1624, '\0');
        std::memcpy(bytes.data(), &lengthWord, 4);
        const char reserved[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::memcpy(bytes.data() + 8, reserved, 8);
        std::memcpy(bytes.data() + 16, &matrix0, 8);
        for (int i = 0; i < 256; ++i) {
            const std::uint16_t value = static_cast<std::uint16_t>(i == 0 ? ramp0 : i * 100);
            std::memcpy(bytes.data() + 88 + 2 * i, &value, 2);
        }
        return bytes;
    }

    static void WriteAll()
    {
        Write("calcomplete.done", "");
        for (const auto& name : ColorModeNames()) {
            // Narrowing character by character works because the mode names used here are plain
            // ASCII.
            const std::string narrow(name.begin(), name.end());
            Write(narrow + ".3dl", Table());
            if (name != u"Native") {
                Write(narrow + ".cmv3", ModeFile());
            }
        }
    }
};

TEST_F(ColorProfile3DTest, WithoutTheMarkerNothingIsFound)
{
    ColorProfile3D profile(u"Display");
    ColorModeData out;
    // A mark that shows a failed lookup leaves the caller's data alone.
    out.red[0] = 9;
    EXPECT_FALSE(profile.FindMode(u"Default", out));
    EXPECT_EQ(out.red[0], 9);
}

TEST_F(ColorProfile3DTest, ModesCarryTheirFilesRampsMatrixAndTable)
{
    WriteAll();
    // Has to follow WriteAll, which would otherwise replace it with the default table.
    Write("Movie(DCI-P3).3dl", Table(4095, -5, 15));
    ColorProfile3D profile(u"Display");
    ColorModeData out;
    ASSERT_TRUE(profile.FindMode(u"Movie(DCI-P3)", out));
    // Four values for each of 17 * 17 * 17 = 4913 entries.
    EXPECT_EQ(out.tableSize, 19652);
    EXPECT_EQ(out.red[1], 100);
    EXPECT_EQ(out.reserved[7], 8);
    EXPECT_EQ(out.matrix[0], 1.0f);
    ASSERT_NE(out.table, nullptr);
    EXPECT_EQ(out.table[0], 255); // 4095 / 16
    EXPECT_EQ(out.table[1], 0);   // -5
    EXPECT_EQ(out.table[2], 0);   // 15 / 16
    // Entry 1 (indices 0, 0, 1) lands at position 289.
    EXPECT_EQ(out.table[4 * 289], 255);
    EXPECT_EQ(out.table[4 * 289 + 3], 0);
}

TEST_F(ColorProfile3DTest, NativeIsTheIdentityAndAnUnknownNameGivesTheDefaultTable)
{
    WriteAll();
    Write("Native.3dl", Table(16, 32, 48));
    ColorProfile3D profile(u"Display");
    ColorModeData native;
    ASSERT_TRUE(profile.FindMode(u"Native", native));
    // Native's ramps and matrix are the identity without a file, while its table is still read: 16
    // / 16 = 1.
    EXPECT_EQ(native.red[255], 65535);
    EXPECT_EQ(native.matrix[4], 1.0f);
    EXPECT_EQ(native.table[0], 1);
    ColorModeData other;
    other.green[3] = 77;
    ASSERT_TRUE(profile.FindMode(u"Cinema", other));
    EXPECT_EQ(other.green[3], 77);
    ColorModeData defaults;
    profile.FindMode(u"Default", defaults);
    // Equal pointers show that both lookups share one table instead of each getting a copy. The
    // unknown name left the caller's ramps untouched.
    EXPECT_EQ(other.table, defaults.table);
}

TEST_F(ColorProfile3DTest, AShortTableIsRefusedAndLeavesItsSlot)
{
    WriteAll();
    Write("Native.3dl", Table(0, 0, 0, 100));
    ColorProfile3D profile(u"Display");
    ColorModeData out;
    EXPECT_FALSE(profile.FindMode(u"Native", out));
    EXPECT_FALSE(profile.IsLoaded());
    ProfileSlot slot;
    slot.table[0] = 42;
    EXPECT_FALSE(profile.ReadTableFile(CalibrationFolder() + "Native.3dl", slot, u"Native"));
    // A table with too few entries must not overwrite part of a slot that already holds data.
    EXPECT_EQ(slot.table[0], 42);
    EXPECT_TRUE(slot.name.empty());
}

TEST_F(ColorProfile3DTest, ModeFilesNeedTheirExactLengthAndSomeValues)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The length word and the real size must both be 1624, so 1000 bytes that state 1000 are
    // refused. ZeroMatrix is refused although its ramp holds values from index 1 on. NaN is not
    // equal to zero, and that file is accepted.
    const Case cases[] = {
        {"Whole", ModeFile(), true},
        {"LengthWord1623", ModeFile(1.0, 0, 1623), false},
        {"ShortButMatching", ModeFile(1.0, 0, 1000).substr(0, 1000), false},
        {"ZeroMatrix", ModeFile(0.0), false},
        {"NanMatrix", ModeFile(nan), true},
    };
    for (const auto& c : cases) {
        Write("mode.cmv3", c.bytes);
        ColorModeData out;
        EXPECT_EQ(ReadModeFile(CalibrationFolder() + "mode.cmv3", out), c.accepted) << c.name;
    }
}

TEST_F(ColorProfile3DTest, LinesThatAreNotEntriesAreSkipped)
{
    std::vector<int> values;
    // Reading stops at the first character that is no digit, so "7x" gives 7, while "a" has no
    // number and fails. 99999999999 does not fit a 32-bit int.
    EXPECT_TRUE(ParseIntegers({"12", "-3", "7x"}, values));
    EXPECT_EQ(values, (std::vector<int>{12, -3, 7}));
    EXPECT_FALSE(ParseIntegers({"1", "2", "a"}, values));
    EXPECT_FALSE(ParseIntegers({"99999999999"}, values));
}

TEST_F(ColorProfile3DTest, SetModeTellsInsertFromReplace)
{
    ColorProfile3D profile(u"Display");
    ColorModeData data;
    // True means the name was new, false that an existing mode was replaced.
    EXPECT_TRUE(profile.SetMode(u"Web(sRGB)", data));
    EXPECT_FALSE(profile.SetMode(u"Web(sRGB)", data));
}

} // namespace
} // namespace Lumira
