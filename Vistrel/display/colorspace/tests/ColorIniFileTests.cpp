/*
 * Tests the ini source from the vendor key sets up to whole loads. Each fixture test lays small gm
 * files into the test's program folder, then either reads records directly through CGMIniFile,
 * builds sources by hand to see which file they claim, or runs a full load through
 * ColorSpaceDataSet. Much of the expected data follows from one rule: a missing key repeats the
 * text read before it. The tests that build sources by hand must call BuildGmIniNameList first,
 * which the set's constructor otherwise does.
 */
#include "Vistrel/display/colorspace/ColorSpaceDataIni.h"
#include "Vistrel/display/colorspace/ColorSpaceDataSet.h"
#include "Vistrel/display/colorspace/ColorSpaceTables.h"
#include "Vistrel/display/colorspace/GMIniFile.h"
#include "Vistrel/display/tests/ColorSpaceTestSupport.h"

#include "Platform/files/IniFile.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using ColorSpaceTesting::ColorSpaceTest;

// Where the first gm file lies once laid, for tests that open it or count its reads without going
// through a source.
constexpr const char* kGmPath = "C:\\Program Files\\Norvik Vistrel\\gm_1.ini";

class ColorIniFileTest : public ColorSpaceTest {
protected:
    // A gm file must be laid before this call, or the set would pick another kind of source and
    // the type check would fail. On return the loader has signalled, so the records can be read.
    std::unique_ptr<ColorSpaceDataSet> Load(const ColorSpaceDisplay& display)
    {
        auto set = std::make_unique<ColorSpaceDataSet>(display);
        EXPECT_EQ(typeid(set->Source()), typeid(CColorSpaceDataIni));
        set->StartLoad();
        set->WaitForLoad();
        return set;
    }
};

TEST(GamutVendorTagTest, DriverNamesGiveTheKeySetOfTheirVendor)
{
    // In the last case the x's push "intel" past the 20 characters that are looked at, so no
    // vendor is recognised.
    const std::pair<const char*, GamutVendorTag> cases[] = {
        {"nvidia", GamutVendorTag::Nvidia},      {"nvidia_ddcci", GamutVendorTag::Nvidia},
        {"NV2 API", GamutVendorTag::Nvidia},     {"amd_noddcci", GamutVendorTag::Amd},
        {"ATI3 ADL", GamutVendorTag::Amd},       {"intel", GamutVendorTag::Intel},
        {"intel_ddcci", GamutVendorTag::Intel},  {"gpudriver", GamutVendorTag::None},
        {"", GamutVendorTag::None},              {"xxxxxxxxxxxxxxxxxxxxintel", GamutVendorTag::None},
    };
    for (const auto& [name, tag] : cases) {
        EXPECT_EQ(GamutVendorTagOf(name), tag) << name;
    }
}

TEST_F(ColorIniFileTest, ListSectionsSkipCommentLinesAndTakeTheTextAfterTheLastEquals)
{
    // The section holds one line of each kind: "#2=Adobe" is dropped, "Native" has no "=" and is
    // taken whole, and "3=a=Wide" is cut at its second "=".
    Lay("gm_1.ini", "[Gamuts]\n1=sRGB\n#2=Adobe\nNative\n3=a=Wide\n[GammaRamps]\n1=sRGB\n[ColorProfileTypes]\n1=x_sRGB\n");
    const auto set = Load({1, "ABC1234"});
    std::vector<std::string> gamuts, ramps, profiles;
    ASSERT_TRUE(set->Source().GetGamutNames(gamuts));
    EXPECT_EQ(gamuts, (std::vector<std::string>{"Matrix_sRGB", "Matrix_Native", "Matrix_Wide"}));
    set->Source().GetGammaRampNames(ramps);
    EXPECT_EQ(ramps, std::vector<std::string>{"GammaRamp_sRGB"});
    set->Source().GetColorProfileNames(profiles);
    EXPECT_EQ(profiles, std::vector<std::string>{"ColorProfileData_x_sRGB"});
    // No display system: no vendor, so the records are all zero though named.
    ASSERT_EQ(set->Source().GamutRecords().size(), 3u);
    EXPECT_EQ(set->Source().GamutRecords()[0].gamut, (ColorSpaceEntry{}.gamut));
}

TEST_F(ColorIniFileTest, GamutKeysFollowTheVendorAndAMissingKeyRepeatsThePreviousText)
{
    // The sections are sparse on purpose: each gap shows which text is carried on, and reading one
    // section with several tags shows which keys a vendor's set asks for.
    Lay("gm_1.ini",
        "[Matrix_A]\nGx=0.5\nBx=0.25\nRy=abc\nSrc=3.9\nOut=1e30\n"
        "[Matrix_N]\nRx=1\nWp_Offx=0.125\nSrc=7\nOut=-2\n"
        "[Matrix_E]\n");
    LumiraSDK::CGMIniFile file(kGmPath);
    const ColorSpaceEntry amd = ReadGamutRecord(file, "Matrix_A", GamutVendorTag::Amd);
    EXPECT_EQ(amd.gamut[0], 0.0f);   // first key missing
    EXPECT_EQ(amd.gamut[1], 0.5f);
    EXPECT_EQ(amd.gamut[2], 0.25f);
    EXPECT_EQ(amd.gamut[3], 0.0f);   // no number
    EXPECT_EQ(amd.gamut[4], 0.0f);   // repeats "abc"
    // 3.9 loses its fraction and is not rounded up.
    EXPECT_EQ(amd.Src, 3);
    EXPECT_EQ(amd.Out, 2147483647);  // held at the edge of the range
    const ColorSpaceEntry nvidia = ReadGamutRecord(file, "Matrix_N", GamutVendorTag::Nvidia);
    EXPECT_EQ(nvidia.gamut[0], 1.0f);
    EXPECT_EQ(nvidia.gamut[2], 1.0f); // Bx repeats Gx, which repeats Rx
    // The fourth NVIDIA key is Wp_Offx, where the AMD set has Ry.
    EXPECT_EQ(nvidia.gamut[3], 0.125f);
    EXPECT_EQ(nvidia.Src, 7);
    EXPECT_EQ(nvidia.Out, -2);
    const ColorSpaceEntry empty = ReadGamutRecord(file, "Matrix_E", GamutVendorTag::Nvidia);
    // With no key in the section nothing can be repeated, and both numbers come out as 2.
    EXPECT_EQ(empty.Src, 2);
    EXPECT_EQ(empty.Out, 2);
    const ColorSpaceEntry intel = ReadGamutRecord(file, "Matrix_N", GamutVendorTag::Intel);
    // Rx=1 is repeated up to index 8, the last one the Intel set fills. Index 9 keeps its initial
    // 0, and Src stays 0 although the section holds Src=7.
    EXPECT_EQ(intel.gamut[8], 1.0f);
    EXPECT_EQ(intel.gamut[9], 0.0f);
    EXPECT_EQ(intel.Src, 0);
    EXPECT_EQ(ReadGamutRecord(file, "Matrix_N", GamutVendorTag::None).gamut, ColorSpaceEntry{}.gamut);
}

TEST_F(ColorIniFileTest, RampsFillTheirGamutRecordAndProfilesTheirRamp)
{
    // "Extra" and "More" are ramps without a gamut record, and "B_Nothing" is a profile whose ramp
    // does not exist. Each should leave no record behind.
    Lay("gm_1.ini",
        "[Gamuts]\n1=sRGB\n[GammaRamps]\n1=sRGB\n2=Extra\n3=More\n[ColorProfileTypes]\n1=A_sRGB\n2=B_Nothing\n"
        "[GammaRamp_sRGB]\nRed[0]=1\nRed[4]=44\nRed[6]=70000\nGreen[0]=-1\nBlue[255]=9\n"
        "[ColorProfileData_A_sRGB]\ncbSize=30\nType=-1\n");
    const auto set = Load({1, "ABC1234"});
    ColorSpaceRecords ramps, profiles;
    ASSERT_TRUE(set->Source().GetGammaRamps(ramps));
    // Three ramps, one gamut record: the ramps beyond it are skipped.
    ASSERT_EQ(ramps.size(), 1u);
    const ColorSpaceEntry& r = ramps.at("sRGB");
    EXPECT_EQ(r.red[0], 1);
    // Red[1] to Red[3] are missing and repeat Red[0].
    EXPECT_EQ(r.red[3], 1);
    EXPECT_EQ(r.red[5], 44); // missing Red[5] repeats Red[4]
    // Values keep their low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(r.red[6], 70000 & 0xFFFF);
    EXPECT_EQ(r.green[0], 0xFFFF);
    // The repeated text crosses from one channel to the next: Green[0]=-1 is stored as 65535,
    // fills the rest of green and goes on through Blue[254], until Blue[255] has its own value.
    EXPECT_EQ(r.blue[254], 0xFFFF);
    EXPECT_EQ(r.blue[255], 9);
    ASSERT_TRUE(set->Source().GetColorProfiles(profiles));
    // "A_sRGB" finds the ramp "sRGB" by the text after its last "_"; "B_Nothing" finds none and is
    // left out.
    ASSERT_EQ(profiles.size(), 1u);
    const ColorProfileValues& v = profiles.at("ColorProfileData_A_sRGB").colorProfileValues;
    EXPECT_EQ(v.values[ColorProfileValues::cbSize], 30);
    // whtLuminance is missing and repeats the 30 of cbSize, the field before it.
    EXPECT_EQ(v.values[ColorProfileValues::whtLuminance], 30);
    EXPECT_EQ(v.values[ColorProfileValues::Type], 0xFFFF);
    // The profile's record also carries the ramps of the record it belongs to.
    EXPECT_EQ(profiles.at("ColorProfileData_A_sRGB").red[5], 44);
}

TEST_F(ColorIniFileTest, ALoadReadsItsFileOnceForEveryKey)
{
    // Four gamuts with four full ramps and profiles: thousands of keys.
    std::string text = "[Display]\nPNPID=ABC1234\n[Gamuts]\n[GammaRamps]\n[ColorProfileTypes]\n";
    std::string sections;
    for (int g = 0; g < 4; ++g) {
        const std::string name = "G" + std::to_string(g);
        // Inserting before the next section's header adds the line at the end of the section above
        // it. The position is searched anew each time because the text grows. The profile line can
        // simply be appended, as its section is the last one until the loop ends.
        text.insert(text.find("[GammaRamps]"), std::to_string(g) + "=" + name + "\n");
        text.insert(text.find("[ColorProfileTypes]"), std::to_string(g) + "=" + name + "\n");
        text += std::to_string(g) + "=P_" + name + "\n";
        sections += "[Matrix_" + name + "]\nRx=0.5\n[GammaRamp_" + name + "]\n";
        for (const char* channel : {"Red", "Green", "Blue"}) {
            for (int k = 0; k < 256; ++k) {
                // The index sits in the high byte and the gamut number in the low one, so a value
                // from the wrong place shows. The largest, 255 * 256 + 3 = 65283, still fits 16
                // bits.
                sections += std::string(channel) + "[" + std::to_string(k) + "]=" + std::to_string(k * 256 + g) + "\n";
            }
        }
        sections += "[ColorProfileData_P_" + name + "]\ncbSize=" + std::to_string(g + 1) + "\n";
    }
    Lay("gm_1.ini", text + sections);
    auto set = std::make_unique<ColorSpaceDataSet>(ColorSpaceDisplay{1, "ABC1234"});
    // Taken after the set is built, so reads made while the source looks for its file do not
    // count. The one read allowed below is that of the load itself.
    const std::uint32_t before = Platform::IniFileReadsForTest(kGmPath);
    set->StartLoad();
    set->WaitForLoad();
    EXPECT_EQ(Platform::IniFileReadsForTest(kGmPath), before + 1);

    ColorSpaceRecords ramps, profiles;
    ASSERT_TRUE(set->Source().GetGammaRamps(ramps));
    ASSERT_EQ(ramps.size(), 4u);
    EXPECT_EQ(ramps.at("G3").red[0], 3);
    EXPECT_EQ(ramps.at("G3").blue[255], 255 * 256 + 3);
    ASSERT_TRUE(set->Source().GetColorProfiles(profiles));
    // G2 was written with cbSize = 2 + 1.
    EXPECT_EQ(profiles.at("ColorProfileData_P_G2").colorProfileValues.values[ColorProfileValues::cbSize], 3);
    std::string panel;
    set->Source().GetPanelId(panel);
    EXPECT_EQ(panel, "ABC1234");
}

TEST_F(ColorIniFileTest, FilesAreClaimedByPnpIdBeforeTheDisplayNumber)
{
    // The ids are crossed with the numbers: by number alone display 1 would get gm_1.ini and
    // display 2 gm_2.ini.
    Lay("gm_1.ini", "[Display]\nPNPID=DEF5678\n");
    Lay("gm_2.ini", "[Display]\nPNPID=ABC1234\n");
    BuildGmIniNameList();
    CColorSpaceDataIni first({1, "ABC1234"});
    CColorSpaceDataIni second({2, "DEF5678"});
    EXPECT_EQ(first.FileName(), "gm_2.ini");
    EXPECT_TRUE(first.IsBound());
    EXPECT_EQ(second.FileName(), "gm_1.ini");
    EXPECT_TRUE(second.IsBound());
    // Display 1 again, both names taken: the first unclaimed name.
    CColorSpaceDataIni third({1, "XXX0000"});
    EXPECT_EQ(third.FileName(), "gm_3.ini");
    EXPECT_FALSE(third.IsBound());
}

TEST_F(ColorIniFileTest, ReadingTheNativeGamutBindsAFileClaimedByNumber)
{
    // The file has no PNPID, so display 1 can get it by number alone. Of the eight gamut values it
    // gives just Rx; the other values checked below are defaults.
    Lay("gm_1.ini", "[NativeGamut]\nRx=0.7\n");
    BuildGmIniNameList();
    CColorSpaceDataIni source({1, "ABC1234"});
    NativeGamut gamut{};
    ASSERT_TRUE(source.GetNativeGamut(gamut));
    EXPECT_FLOAT_EQ(gamut[0], 0.7f);
    EXPECT_FLOAT_EQ(gamut[1], 0.3196f);
    EXPECT_FLOAT_EQ(gamut[7], 0.3313f);
    // Read from the file and not from the source, to show that the binding was written to disk.
    EXPECT_EQ(Platform::GetPrivateProfileString("Display", "PNPID", "", kGmPath), "ABC1234");
    // A later run, the names all unclaimed again: the file is found by its PNP id.
    while (ClaimFirstGmIniName()) {
    }
    // The list is refilled only when empty, hence the draining above: with five names left, the
    // claimed gm_1.ini would stay out of it.
    BuildGmIniNameList();
    // Display number 4 does not lead to gm_1.ini, so a bound source proves the match by PNP id.
    EXPECT_TRUE(CColorSpaceDataIni({4, "ABC1234"}).IsBound());
}

TEST_F(ColorIniFileTest, AFileMissingWhereTheSearchFoundItsNameGivesDefaults)
{
    // The search for "gm_1.ini" stops at "xgm_1.ini" and yields the folder "sub", but no file of
    // the wanted name is there. The 0.9 is therefore not read, and Rx comes out as its default
    // 0.6645.
    Lay("sub/xgm_1.ini", "[NativeGamut]\nRx=0.9\n");
    BuildGmIniNameList();
    CColorSpaceDataIni source({1, "ABC1234"});
    NativeGamut gamut{};
    ASSERT_TRUE(source.GetNativeGamut(gamut));
    EXPECT_FLOAT_EQ(gamut[0], 0.6645f);
}

} // namespace
