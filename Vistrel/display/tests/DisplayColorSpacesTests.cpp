/*
 * Checks what a display answers about its colour spaces: their count and names, a search by text,
 * the profile type and the panel id. The answers come from colour maths that InitColorMath sets up
 * from an ini text, so a test lays the file first and initialises afterwards. One test leaves both
 * steps out to see the refusals, and another goes through them twice to see the count follow the
 * newer file.
 */
#include "Vistrel/display/amd/AMDDisplay.h"
#include "Vistrel/display/tests/ColorSpaceTestSupport.h"

#include <gtest/gtest.h>

namespace {

using ColorSpaceTesting::ColorSpaceTest;

// Two colour spaces, each a gamut with its ramp and profile; the file's
// panel id is the model id the colour maths works for.
constexpr const char* kTwoSpaces =
    "[Display]\nPNPID=NVK4E21\n[Gamuts]\n1=sRGB\n2=Wide\n[GammaRamps]\n1=sRGB\n2=Wide\n"
    "[ColorProfileTypes]\n1=Std_sRGB\n2=Std_Wide\n[GammaRamp_sRGB]\nRed[0]=0\n[GammaRamp_Wide]\nRed[0]=5\n"
    "[ColorProfileData_Std_sRGB]\nType=3\n[ColorProfileData_Std_Wide]\nType=7\n";

class DisplayColorSpacesTest : public ColorSpaceTest {
protected:
    void SetUp() override
    {
        ColorSpaceTest::SetUp();
        amd_.SetDisplayNumber(1);
        amd_.SetDeviceName("\\\\.\\DISPLAY1");
    }
    CAMDDisplay amd_;
};

TEST_F(DisplayColorSpacesTest, WithoutColourMathsNothingIsListedOrFound)
{
    // The out-parameters start with recognisable values, because a refused call must leave them as
    // they were.
    DWORD count = 7;
    EXPECT_FALSE(amd_.GetColorSpaceCount(&count));
    EXPECT_EQ(count, 7u);
    std::vector<std::string> names{"keep"};
    EXPECT_FALSE(amd_.GetColorSpaceNames(&names));
    EXPECT_EQ(names, std::vector<std::string>{"keep"});
    // Not 0, which would be the first colour space.
    EXPECT_EQ(amd_.FindColorSpace(""), -1);
    // Without colour maths the type is 0; with colour maths but no colour space selected it is -1.
    EXPECT_EQ(amd_.GetColorProfileType(), 0);
    std::string panel = "none";
    EXPECT_FALSE(amd_.GetPanelId(&panel));
    EXPECT_EQ(panel, "none");
}

TEST_F(DisplayColorSpacesTest, TheListComesFromTheColourMathsAndIsFoundByContainment)
{
    Lay("gm_1.ini", kTwoSpaces);
    ASSERT_TRUE(amd_.InitColorMath(1));
    ASSERT_TRUE(amd_.IsColorReady());
    DWORD count = 0;
    ASSERT_TRUE(amd_.GetColorSpaceCount(&count));
    EXPECT_EQ(count, 2u);
    // The names are appended, so what the caller already had in the list stays in front.
    std::vector<std::string> names{"keep"};
    ASSERT_TRUE(amd_.GetColorSpaceNames(&names));
    EXPECT_EQ(names, (std::vector<std::string>{"keep", "ColorProfileData_Std_sRGB", "ColorProfileData_Std_Wide"}));
    // "Std" occurs in both names and the first match wins, giving 0. The empty text is contained
    // in any name, so it also gives 0, and "wide" finds nothing because case counts.
    const std::pair<const char*, int> searches[] = {{"Wide", 1}, {"Std", 0}, {"", 0}, {"Adobe", -1}, {"wide", -1}};
    for (const auto& [text, index] : searches) {
        EXPECT_EQ(amd_.FindColorSpace(text), index) << text;
    }
    std::string panel;
    ASSERT_TRUE(amd_.GetPanelId(&panel));
    EXPECT_EQ(panel, "NVK4E21");
    // Not ready: no panel id, though the colour maths has one.
    amd_.SetColorReady(FALSE);
    EXPECT_FALSE(amd_.GetPanelId(&panel));
}

TEST_F(DisplayColorSpacesTest, TheProfileTypeIsThatOfTheColourSpaceInForce)
{
    Lay("gm_1.ini", kTwoSpaces);
    ASSERT_TRUE(amd_.InitColorMath(1));
    EXPECT_EQ(amd_.GetColorProfileType(), -1) << "no colour space in force yet";
    // Selecting "Wide" leads through its profile Std_Wide to the section with Type=7.
    ASSERT_TRUE(amd_.SelectColorSpace("Wide"));
    EXPECT_EQ(amd_.GetColorProfileType(), 7);
    ASSERT_TRUE(amd_.SelectColorSpace("sRGB"));
    EXPECT_EQ(amd_.GetColorProfileType(), 3);
    std::string current, previous;
    ASSERT_TRUE(amd_.GetCurrentColorSpace(&current));
    ASSERT_TRUE(amd_.GetPreviousColorSpace(&previous));
    EXPECT_EQ(current, "sRGB");
    // The second selection moved "Wide" from current to previous.
    EXPECT_EQ(previous, "Wide");
}

TEST_F(DisplayColorSpacesTest, NewColourMathsAreCountedAfresh)
{
    Lay("gm_1.ini", kTwoSpaces);
    ASSERT_TRUE(amd_.InitColorMath(1));
    DWORD count = 0;
    ASSERT_TRUE(amd_.GetColorSpaceCount(&count));
    ASSERT_EQ(count, 2u);
    // The next source claims the next file name.
    Lay("gm_2.ini", "[Display]\nPNPID=NVK4E21\n[Gamuts]\n1=sRGB\n[GammaRamps]\n1=sRGB\n"
                    "[ColorProfileTypes]\n1=Std_sRGB\n[GammaRamp_sRGB]\nRed[0]=0\n");
    // A count remembered from the first file would still be 2 here.
    ASSERT_TRUE(amd_.InitColorMath(1));
    ASSERT_TRUE(amd_.GetColorSpaceCount(&count));
    EXPECT_EQ(count, 1u);
}

} // namespace
