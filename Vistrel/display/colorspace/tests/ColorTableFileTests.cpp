/*
 * Checks how the ct.dat table is turned into names, records and primaries. SampleTable builds an
 * image in memory whose values encode their own position, so a wrong offset or order shows up as a
 * wrong number. Most tests lay that image in the program folder and go through Load, which
 * constructs the set, starts its loader and joins it; the damaged images are given to ReadImage
 * directly. The panel id stored in the table has to match the display before the source offers
 * names and records, while the id and the primaries can be read either way.
 */
#include "Vistrel/display/colorspace/ColorSpaceDataBin.h"
#include "Vistrel/display/colorspace/ColorSpaceDataSet.h"
#include "Vistrel/display/tests/ColorSpaceTestSupport.h"
#include "Vistrel/display/tests/ColorTableImage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <typeinfo>

namespace {

using ColorSpaceTesting::ColorSpaceTest;
using Bin = CColorSpaceDataBinQVZ2;
using ColorSpaceTesting::TableImage;

TableImage SampleTable(const std::string& panel)
{
    TableImage t;
    t.Text(0, panel);
    const float primaries[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.329f};
    // Each x and y pair lies 4 bytes apart and the next pair starts 12 bytes after the last, as in
    // 58, 62, then 70, 74. The values run red, green, blue, white.
    const std::size_t offsets[8] = {58, 62, 70, 74, 82, 86, 94, 98};
    for (int i = 0; i < 8; ++i) {
        t.F32(offsets[i], primaries[i]);
    }
    for (std::size_t e = 0; e < Bin::kEntryCount; ++e) {
        t.Text(TableImage::Entry(e), "Space" + std::to_string(e));
        for (int d = 0; d < 9; ++d) {
            // Each matrix value is its stored position plus a half, so the fourth stored double is
            // 3.5 and a swapped row and column is visible.
            t.F64(TableImage::Entry(e) + Bin::kMatrixOffset + 8 * d, d + 0.5);
        }
        for (int k = 0; k < 15; ++k) {
            // The high half is always 3 and the low half is k + e. Entry 2 stores 0x30002 first
            // and is expected back as 2, which shows that only the low 16 bits are kept.
            t.U32(TableImage::Entry(e) + Bin::kProfileOffset + 4 * k, 0x10000u * 3 + k + e);
        }
        t.U16(TableImage::Entry(e) + Bin::kRampOffset, 0xBEEF);                 // red[0]
        // 1024 bytes pass the red and green ramps of 256 two-byte values each, and 510 more reach
        // the last blue one.
        t.U16(TableImage::Entry(e) + Bin::kRampOffset + 2 * 256 * 2 + 510, 0xCAFE); // blue[255]
    }
    return t;
}

class ColorTableFileTest : public ColorSpaceTest {
protected:
    // The table must be laid before this is called. The loader is joined before returning, so
    // callers may query the source at once.
    std::unique_ptr<ColorSpaceDataSet> Load(const std::string& pnpId)
    {
        auto set = std::make_unique<ColorSpaceDataSet>(ColorSpaceDisplay{1, pnpId});
        EXPECT_EQ(typeid(set->Source()), typeid(Bin));
        set->StartLoad();
        set->WaitForLoad();
        return set;
    }
};

TEST_F(ColorTableFileTest, AMatchingTableGivesItsNamesRecordsAndPrimaries)
{
    // The table says "abc1234" and the display "ABC1234": the match ignores case, while GetPanelId
    // later returns the text as stored.
    Lay("ct.dat", SampleTable("abc1234").bytes);
    const auto set = Load("ABC1234");
    CColorDataObject& source = set->Source();
    EXPECT_TRUE(source.IsValid());
    EXPECT_TRUE(source.IsBound());
    std::vector<std::string> gamuts, ramps, profiles;
    ASSERT_TRUE(source.GetGamutNames(gamuts));
    ASSERT_TRUE(source.GetGammaRampNames(ramps));
    ASSERT_TRUE(source.GetColorProfileNames(profiles));
    ASSERT_EQ(gamuts.size(), 31u);
    ASSERT_EQ(ramps.size(), 31u);
    ASSERT_EQ(profiles.size(), 31u);
    EXPECT_EQ(gamuts[30], "Matrix_Space30");
    EXPECT_EQ(ramps[0], "GammaRamp_Space0");
    ColorSpaceRecords byProfile, byRamp;
    ASSERT_TRUE(source.GetColorProfiles(byProfile));
    ASSERT_TRUE(source.GetGammaRamps(byRamp));
    ASSERT_EQ(byProfile.size(), 31u);
    // The records from GetGammaRamps carry the "ColorProfileData_" prefix too, although the ramp
    // names start with "GammaRamp_".
    ASSERT_EQ(byRamp.count("ColorProfileData_Space2"), 1u);
    const ColorSpaceEntry& r = byRamp.at("ColorProfileData_Space2");
    // Stored column by column, held row by row: D1 is the fourth value.
    EXPECT_EQ(r.gamut[0], 0.5f);
    // The stored order is 0.5, 1.5, 2.5 for the first column, so the second value of the first row
    // is the fourth stored, 3.5. Places past the nine matrix values stay 0.
    EXPECT_EQ(r.gamut[1], 3.5f);
    EXPECT_EQ(r.gamut[3], 1.5f);
    EXPECT_EQ(r.gamut[9], 0.0f);
    EXPECT_EQ(r.colorProfileValues.values[0], 2);
    EXPECT_EQ(r.colorProfileValues.values[ColorProfileValues::Type], 16);
    EXPECT_EQ(r.red[0], 0xBEEF);
    EXPECT_EQ(r.blue[255], 0xCAFE);
    NativeGamut gamut{};
    source.GetNativeGamut(gamut);
    EXPECT_EQ(gamut[0], 0.64f);
    EXPECT_EQ(gamut[7], 0.329f);
    std::string panel;
    source.GetPanelId(panel);
    EXPECT_EQ(panel, "abc1234");
    // Every key of this source begins with "ColorProfileData_", which the holder's lookup never forms.
    set->gammaRampRecords = byRamp;
    ColorProfileValues values;
    EXPECT_FALSE(set->GetProfileValues("ColorProfileData_Space2", values));
}

TEST_F(ColorTableFileTest, AnotherPanelGivesNoDataButItsIdAndPrimaries)
{
    Lay("ct.dat", SampleTable("XYZ0001").bytes);
    const auto set = Load("ABC1234");
    EXPECT_FALSE(set->Source().IsValid());
    EXPECT_FALSE(set->Source().IsBound());
    std::vector<std::string> names;
    EXPECT_FALSE(set->Source().GetGamutNames(names));
    std::string panel;
    set->Source().GetPanelId(panel);
    EXPECT_EQ(panel, "XYZ0001");
    NativeGamut gamut{};
    set->Source().GetNativeGamut(gamut);
    EXPECT_EQ(gamut[2], 0.30f);
}

TEST_F(ColorTableFileTest, DuplicateNamesAreListedTwiceAndKeepTheFirstRecord)
{
    TableImage t = SampleTable("ABC1234");
    // The length 7 keeps the NUL inside the string; built from the literal alone it would stop
    // after "Space4".
    t.Text(TableImage::Entry(5), std::string("Space4\0", 7));
    Lay("ct.dat", t.bytes);
    const auto set = Load("ABC1234");
    std::vector<std::string> names;
    set->Source().GetGamutNames(names);
    EXPECT_EQ(names[4], names[5]);
    ColorSpaceRecords records;
    set->Source().GetColorProfiles(records);
    EXPECT_EQ(records.size(), 30u);
    // The first value of an entry equals its index, so 4 means that entry 4 was kept and entry 5,
    // with the same name, was dropped. That also leaves 30 records for 31 names.
    EXPECT_EQ(records.at("ColorProfileData_Space4").colorProfileValues.values[0], 4);
}

TEST_F(ColorTableFileTest, DamagedTablesAreReadOnlyAsFarAsTheyGo)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string panel;
        bool valid;
        std::string firstName;
    };
    std::string unterminatedPanel = SampleTable("").bytes;
    // Fills the whole id field, leaving no NUL, so the reader has to stop at the field size rather
    // than run on into the primaries.
    std::memset(unterminatedPanel.data(), 'P', Bin::kPanelIdSize);
    TableImage unterminatedName = SampleTable("ABC1234");
    unterminatedName.Text(TableImage::Entry(0), std::string(Bin::kNameSize, 'N'));
    std::string longFile = SampleTable("ABC1234").bytes + std::string(5000, 'x');
    // Once the id matches, missing bytes do not make the table invalid. Ten bytes still give 31
    // names, the first being just its prefix, and a cut three bytes into the first name gives
    // "Matrix_Spa".
    const Case cases[] = {
        {"cut inside the panel id", "ABC12", "ABC12", false, ""},
        {"cut after the panel id", std::string("ABC1234\0\0\0", 10), "ABC1234", true, "Matrix_"},
        {"cut inside the first name", SampleTable("ABC1234").bytes.substr(0, TableImage::Entry(0) + 3), "ABC1234", true,
         "Matrix_Spa"},
        {"panel id without NUL", unterminatedPanel, std::string(Bin::kPanelIdSize, 'P'), true, "Matrix_Space0"},
        {"name without NUL", unterminatedName.bytes, "ABC1234", true, "Matrix_" + std::string(Bin::kNameSize, 'N')},
        {"longer than the table", longFile, "ABC1234", true, "Matrix_Space0"},
        {"empty", "", "", false, ""},
    };
    for (const auto& c : cases) {
        // Validity needs a matching display, so the case with an unterminated id gets a display
        // named by that same run of letters. Comparing with a std::string compares the text, not
        // the pointers.
        Bin source({1, c.name == std::string("panel id without NUL") ? c.panel : std::string("ABC1234")});
        const bool matched = source.ReadImage(c.bytes);
        std::string panel;
        source.GetPanelId(panel);
        EXPECT_EQ(panel, c.panel) << c.name;
        std::vector<std::string> names;
        source.GetGamutNames(names);
        if (c.valid) {
            EXPECT_TRUE(matched) << c.name;
            ASSERT_EQ(names.size(), 31u) << c.name;
            EXPECT_EQ(names[0], c.firstName) << c.name;
        } else {
            EXPECT_FALSE(matched) << c.name;
            EXPECT_TRUE(names.empty()) << c.name;
        }
    }
}

TEST_F(ColorTableFileTest, OnlyTheProgramFolderFileIsRead)
{
    // The sub-folder file is enough to select the table source, as Load checks, but its matching
    // contents are not read: the primaries stay zero.
    Lay("sub/ct.dat", SampleTable("ABC1234").bytes);
    const auto set = Load("ABC1234");
    EXPECT_FALSE(set->Source().IsValid());
    NativeGamut gamut{};
    set->Source().GetNativeGamut(gamut);
    EXPECT_EQ(gamut, NativeGamut{});
}

} // namespace
