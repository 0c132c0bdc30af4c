/*
 * Covers the table of contrast and colour preset kept for each view mode, and the XML file that
 * carries it between runs. Store and its two half-pair variants change the map in memory, Write
 * puts the whole map into the data folder, and Read replaces the map from there. A Read or Write
 * that fails must leave the map as it was. The fixture maps a Windows folder into the test's file
 * system and hands that folder to the settings through a product double.
 */
#include "Vistrel/plugins/osd/ModeSettings.h"

#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

constexpr const char* DataFolder = "C:\\ProgramData\\Lumira\\Glintel\\2.0";

class ModeSettingsTest : public Platform::Testing::PlatformTest {
protected:
    // The folder has to exist before a test calls Write, and the product must name the same folder
    // that FilePath reads from.
    ModeSettingsTest()
    {
        storage_.dataFolder = DataFolder;
        EXPECT_TRUE(Platform::CreateDirectoryChain(*Platform::MapWindowsPath(DataFolder)));
    }

    std::filesystem::path FilePath() const
    {
        return *Platform::MapWindowsPath(std::string(DataFolder) + "\\VistrelModeSettings.xml");
    }
    // Nothing when the file is missing, which differs from an empty text.
    std::optional<std::string> FileText() const { return Platform::ReadWholeFile(FilePath()); }
    void PutFile(std::string_view text)
    {
        ASSERT_TRUE(Platform::CreateDirectoryChain(FilePath().parent_path()));
        ASSERT_TRUE(Platform::WriteFileAtomic(FilePath(), text));
    }

    Testing::PluginTestProduct storage_;
    ModeSettings modes_;
};

TEST_F(ModeSettingsTest, TheFileListsEachModeInAscendingOrderAndReadsBack)
{
    // Stored as 13 before 10 on purpose: the file below must come out sorted by mode, not in the
    // order of storing.
    EXPECT_TRUE(modes_.Store(13, {40, 5}));
    EXPECT_TRUE(modes_.Store(10, {50, 1}));
    ASSERT_TRUE(modes_.Write(&storage_));
    EXPECT_EQ(FileText(), std::optional<std::string>("<?xml version=\"1.0\"?>\n"
                                                     "<mode_value>\n"
                                                     "\t<mode value=\"10\" />\n"
                                                     "\t<contrast value=\"50\" />\n"
                                                     "\t<colortemp value=\"1\" />\n"
                                                     "</mode_value>\n"
                                                     "<mode_value>\n"
                                                     "\t<mode value=\"13\" />\n"
                                                     "\t<contrast value=\"40\" />\n"
                                                     "\t<colortemp value=\"5\" />\n"
                                                     "</mode_value>\n"));
    ModeSettings reloaded;
    ASSERT_TRUE(reloaded.Read(&storage_));
    EXPECT_EQ(reloaded.Snapshot(), (ModeSettings::Map{{10, {50, 1}}, {13, {40, 5}}}));

    modes_.Clear();
    ASSERT_TRUE(modes_.Write(&storage_));
    // An empty map still writes a file, holding the declaration and no element, so old entries do
    // not survive on disk.
    EXPECT_EQ(FileText(), std::optional<std::string>("<?xml version=\"1.0\"?>\n"));
}

TEST_F(ModeSettingsTest, StoringHalfAPairKeepsTheOtherHalfOrItsDefault)
{
    // Store answers true for a new mode and false when it replaces one. Both calls must run for
    // the preset 6 expected below, so the first has to be true and the second false.
    EXPECT_FALSE(modes_.Store(13, {40, 5}) && modes_.Store(13, {41, 6}));
    modes_.StoreContrast(13, 70);
    // A mode first seen through one half gets the default for the other: contrast 50, preset 1.
    // Mode 99, which was not stored, reads as that same pair.
    modes_.StoreContrast(12, 30);
    modes_.StoreColorPreset(11, 8);
    EXPECT_EQ(modes_.Get(13), (ModePair{70, 6}));
    EXPECT_EQ(modes_.Get(12), (ModePair{30, 1}));
    EXPECT_EQ(modes_.Get(11), (ModePair{50, 8}));
    EXPECT_EQ(modes_.Get(99), (ModePair{50, 1}));
}

TEST_F(ModeSettingsTest, EachEntryOfAFileBecomesWhatItsValuesSay)
{
    // A missing element takes its default, 50 or 1, whereas one present with unreadable or empty
    // text counts as 0. Numbers are read from the front: ' -3x' gives -3 and '+45 ' gives 45.
    // Values beyond 32 bits stop at the nearest limit. Among repeated attributes or mode elements
    // in one entry the first wins, but a later entry for the same mode replaces the earlier.
    const struct {
        const char* name;
        const char* xml;
        ModeSettings::Map map;
    } cases[] = {
        {"the later of two entries for one mode",
         "<mode_value><mode value='12'/><contrast value='10'/><colortemp value='2'/></mode_value>"
         "<mode_value><mode value='12'/><contrast value='20'/><colortemp value='3'/></mode_value>",
         {{12, {20, 3}}}},
        {"a mode alone", "<mode_value><mode value='7'/></mode_value>", {{7, {50, 1}}}},
        {"a value that is no number", "<mode_value><mode value='7'/><contrast value='abc'/></mode_value>",
         {{7, {0, 1}}}},
        {"an empty value", "<mode_value><mode value=''/><colortemp value=''/></mode_value>", {{0, {50, 0}}}},
        {"blanks, signs and trailing text",
         "<mode_value><mode value=' -3x'/><contrast value='+45 '/></mode_value>", {{-3, {45, 1}}}},
        {"numbers beyond 32 bits",
         "<mode_value><mode value='99999999999'/><contrast value='-99999999999'/></mode_value>",
         {{2147483647, {-2147483647 - 1, 1}}}},
        {"no mode, or a mode without a value",
         "<mode_value><contrast value='1'/></mode_value><mode_value><mode v='1'/></mode_value>", {}},
        {"other elements and nested entries",
         "<other><mode_value><mode value='1'/></mode_value></other><Mode_Value><mode value='2'/></Mode_Value>"
         "<mode_value><mode value='3' value='4'/><mode value='5'/></mode_value>",
         {{3, {50, 1}}}},
        {"a byte-order mark", "\xEF\xBB\xBF<mode_value><mode value='4'/></mode_value>", {{4, {50, 1}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModeSettings::ParseXml(c.xml), std::optional<ModeSettings::Map>(c.map)) << c.name;
    }
    const char16_t utf16[] = u"\xFEFF<mode_value><mode value='6'/></mode_value>";
    // The size leaves out the two bytes of the terminating zero character, which are not part of
    // the text.
    EXPECT_EQ(ModeSettings::ParseXml(std::string_view(reinterpret_cast<const char*>(utf16), sizeof(utf16) - 2)),
              std::optional<ModeSettings::Map>(ModeSettings::Map{{6, {50, 1}}}));
}

TEST_F(ModeSettingsTest, AFileThatIsMissingOrNotWellFormedLeavesTheMap)
{
    modes_.Store(10, {60, 2});
    EXPECT_FALSE(modes_.Read(&storage_));
    // The first entry is complete, yet the unclosed second one spoils the whole file. No part of
    // it may reach the map.
    PutFile("<mode_value><mode value='12'/></mode_value><mode_value>");
    EXPECT_FALSE(modes_.Read(&storage_));
    EXPECT_EQ(modes_.Snapshot(), (ModeSettings::Map{{10, {60, 2}}}));

    // An emptied map's file has no element at all: nothing to read, at a start the map is empty anyway.
    PutFile("<?xml version=\"1.0\"?>\n");
    EXPECT_FALSE(modes_.Read(&storage_));
    EXPECT_EQ(modes_.Snapshot(), (ModeSettings::Map{{10, {60, 2}}}));
    // Well-formed text with a foreign element counts as a successful read of no entries, so the
    // map is emptied here, unlike in the case above.
    PutFile("<other/>");
    EXPECT_TRUE(modes_.Read(&storage_));
    EXPECT_TRUE(modes_.Snapshot().empty());
}

TEST_F(ModeSettingsTest, AWriteThatFailsLeavesTheOldFileAndTheMapKeepsTheNewValue)
{
    modes_.Store(10, {60, 2});
    ASSERT_TRUE(modes_.Write(&storage_));
    const auto before = FileText();
    modes_.Store(10, {70, 3});
    // The fault switch is not part of the fixture, so it must be turned off again before the write
    // further down can succeed.
    Platform::SetAtomicWriteFaultForTest(true);
    EXPECT_FALSE(modes_.Write(&storage_));
    Platform::SetAtomicWriteFaultForTest(false);
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(modes_.Get(10), (ModePair{70, 3}));

    ASSERT_TRUE(modes_.Write(&storage_)); // the next write carries it
    ModeSettings reloaded;
    ASSERT_TRUE(reloaded.Read(&storage_));
    EXPECT_EQ(reloaded.Get(10), (ModePair{70, 3}));

    // This product has been given no data folder, so there is no place to write and Write reports
    // failure.
    Testing::PluginTestProduct noFolder;
    EXPECT_FALSE(modes_.Write(&noFolder));
}

} // namespace
} // namespace Lumira
