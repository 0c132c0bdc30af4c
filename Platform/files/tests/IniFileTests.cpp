/*
 * Runs the profile calls against an ini file below the test root, covering reads, buffer limits,
 * integers, listings, the once-read document and writes. WriteIni puts the raw content in place,
 * the calls then use the same Windows path, and ReadIni returns the file's text so that line ends
 * and untouched lines can be compared too. Names match without regard to case, the first match in
 * file order wins, and a missing file, section or key yields the caller's default.
 */
#include "Platform/files/IniFile.h"

#include "Platform/core/LastError.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kIni = "C:\\Norvik\\BIN\\qtarn_bbv2.ini";

class IniFileTest : public Platform::Testing::PlatformTest {
protected:
    // A failing ASSERT returns from this helper alone, so the calling test still goes on after a
    // failed setup.
    void WriteIni(std::string_view content)
    {
        const auto path = *Platform::MapWindowsPath(kIni);
        ASSERT_TRUE(Platform::CreateDirectoryChain(path.parent_path()));
        ASSERT_TRUE(Platform::WriteFileAtomic(path, content));
    }
    std::string ReadIni() { return Platform::ReadWholeFile(*Platform::MapWindowsPath(kIni)).value_or("<none>"); }
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefaultAndNamesIgnoreCase)
{
    // No file has been written yet, so both calls come back with the default they were given.
    EXPECT_EQ(Platform::GetPrivateProfileString("BIOS Strings", "FeatureByte", "", kIni), "");
    EXPECT_EQ(Platform::GetPrivateProfileString("BIOS Strings", "FeatureByte", "none", kIni), "none");

    // Blanks around a key and its value are dropped while those inside the value stay. `Empty=` is
    // a key that exists with an empty value, so it gives "" and not the default.
    WriteIni("; tool output\r\n[BIOS Strings]\r\n  FeatureByte = 3a nS 7b  \r\nEmpty=\r\n[Other]\r\nKey=other\r\n");
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"BIOS Strings", "FeatureByte", "3a nS 7b"},
        {"bios strings", "FEATUREBYTE", "3a nS 7b"},
        {"  BIOS Strings ", "featurebyte", "3a nS 7b"},
        {"BIOS Strings", "Empty", ""},
        {"BIOS Strings", "Missing", "dflt"},
        {"Missing", "FeatureByte", "dflt"},
        {"Other", "FeatureByte", "dflt"},
        {"other", "key", "other"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::GetPrivateProfileString(c.section, c.key, "dflt", kIni), c.expected)
            << c.section << "/" << c.key;
    }
}

TEST_F(IniFileTest, ValuesAreCutToTheCallersBuffer)
{
    WriteIni("[S]\nK=abcdef\nU=a\xC3\xA9z\nQ=\"quoted value\"\n");
    // The last argument is a buffer size that counts the terminating NUL: 4 leaves room for "abc",
    // 7 fits all of "abcdef", and both 1 and 0 leave room for nothing.
    EXPECT_EQ(Platform::GetPrivateProfileString("S", "K", "", kIni, 4), "abc");
    EXPECT_EQ(Platform::GetPrivateProfileString("S", "K", "", kIni, 1), "");
    EXPECT_EQ(Platform::GetPrivateProfileString("S", "K", "", kIni, 0), "");
    EXPECT_EQ(Platform::GetPrivateProfileString("S", "K", "", kIni, 7), "abcdef");
    // Never half a UTF-8 sequence.
    EXPECT_EQ(Platform::GetPrivateProfileString("S", "U", "", kIni, 3), "a");
    // The wide form counts UTF-16 units. The accented letter is two bytes but one unit, so size 3
    // holds both letters here, while the narrow form above has to stop after "a".
    EXPECT_EQ(Platform::GetPrivateProfileStringW("S", "U", "", kIni, 3), u"a\u00e9");
    // A default is cut by the same rule as a value found in the file.
    EXPECT_EQ(Platform::GetPrivateProfileString("S", "Missing", "default  ", kIni, 4), "def");
    EXPECT_EQ(Platform::GetPrivateProfileString("S", "Q", "", kIni), "quoted value");
}

TEST_F(IniFileTest, IntegersReadTheirLeadingNumber)
{
    WriteIni("[S]\nDec=42\nHex=0x1F\nNeg=-3\nText=abc\nMixed=12px\n");
    EXPECT_EQ(Platform::GetPrivateProfileInt("S", "Dec", 7, kIni), 42u);
    EXPECT_EQ(Platform::GetPrivateProfileInt("s", "HEX", 7, kIni), 31u);
    // The result is unsigned, so a negative number comes back in two's complement and has to be
    // cast to INT before it compares as -3.
    EXPECT_EQ(static_cast<INT>(Platform::GetPrivateProfileInt("S", "Neg", 7, kIni)), -3);
    // A key that exists but has no leading number gives 0; the default 7 is kept for a missing
    // key. Digits count up to the first other character, so "12px" below gives 12.
    EXPECT_EQ(Platform::GetPrivateProfileInt("S", "Text", 7, kIni), 0u);
    EXPECT_EQ(Platform::GetPrivateProfileInt("S", "Mixed", 7, kIni), 12u);
    EXPECT_EQ(Platform::GetPrivateProfileInt("S", "Missing", 7, kIni), 7u);
}

TEST_F(IniFileTest, SectionsAndSectionNamesInFileOrder)
{
    // Only `;` starts a comment here, so `#2=Adobe` is kept as a line, as is `Native` without an
    // equals sign. The name list shows [Gamuts] and [gamuts] separately as spelled, but reading
    // the section joins the lines of both.
    WriteIni("[Display]\nPNPID=ABC1234\n[Gamuts]\n1=sRGB\n#2=Adobe\nNative\n; note\n\n[gamuts]\n3=P3\n");
    EXPECT_EQ(Platform::GetPrivateProfileSectionNames(kIni), (std::vector<std::string>{"Display", "Gamuts", "gamuts"}));
    EXPECT_EQ(Platform::GetPrivateProfileSection("GAMUTS", kIni),
              (std::vector<std::string>{"1=sRGB", "#2=Adobe", "Native", "3=P3"}));
    // "Display\0Gam" fills a 13-character buffer (two places kept for the final NULs).
    EXPECT_EQ(Platform::GetPrivateProfileSectionNames(kIni, 13), (std::vector<std::string>{"Display", "Gam"}));
    EXPECT_TRUE(Platform::GetPrivateProfileSection("Missing", kIni).empty());
    EXPECT_TRUE(Platform::GetPrivateProfileSectionNames("C:\\absent.ini").empty());
}

// The per-call functions serve as the yardstick for the document, and the fixed answers after the
// loop catch the case where both are wrong in the same way.
TEST_F(IniFileTest, ADocumentReadsTheFileOnceAndAnswersAsEachCallDoes)
{
    // Repeated and differently cased sections, names that share their ASCII
    // letters but not the rest, a bare line, a key before any section.
    WriteIni("Loose=1\n[\xC3\x84rger]\nK=upper\n[\xC3\x96rger]\nK=other\n[Ramp]\nRed[0]=1\nRed[1]= 2 \nBare\n"
             "[RAMP]\nred[0]=shadowed\nRed[2]=\"3\"\n[\xC3\xA4rger]\nk=lower\nOnly=here\n");
    const Platform::IniDocument document = Platform::IniDocument::Read(kIni);
    EXPECT_EQ(Platform::IniFileReadsForTest(kIni), 1u);
    const struct {
        const char* section;
        const char* key;
    } cases[] = {
        {"\xC3\xA4rger", "K"},  {"\xC3\x84RGER", "only"}, {"\xC3\x96rger", "k"}, {"\xC3\xB6rger", "Only"},
        {"Ramp", "Red[0]"},     {"ramp", "RED[1]"},        {"Ramp", "Red[2]"},    {"Ramp", "Bare"},
        {"Ramp", "Red[3]"},     {"rger", "K"},             {"", "Loose"},         {"Missing", "K"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(document.GetString(c.section, c.key, "dflt"), Platform::GetPrivateProfileString(c.section, c.key, "dflt", kIni))
            << c.section << "/" << c.key;
        EXPECT_EQ(document.GetInt(c.section, c.key, 9), Platform::GetPrivateProfileInt(c.section, c.key, 9, kIni))
            << c.section << "/" << c.key;
    }
    // Case folding reaches past ASCII, so the lower-case name finds the upper-case section, and
    // that one wins because it comes first in the file.
    EXPECT_EQ(document.GetString("\xC3\xA4rger", "K", ""), "upper");
    EXPECT_EQ(document.GetString("\xC3\x96rger", "K", ""), "other");
    // Of two sections with the same name the earlier key wins, so the value is 1 and not
    // "shadowed". A key that only the later section has, such as Red[2] below, is still found.
    EXPECT_EQ(document.GetString("RAMP", "red[0]", ""), "1");
    EXPECT_EQ(document.GetString("Ramp", "Red[2]", ""), "3");
    EXPECT_EQ(document.GetSection("ramp"), Platform::GetPrivateProfileSection("ramp", kIni));
    EXPECT_EQ(document.GetSectionNames(20), Platform::GetPrivateProfileSectionNames(kIni, 20));
    // Every call of the call-per-key form read the file again; the document did not.
    const std::uint32_t reads = 1 + 2 * std::size(cases) + 2;
    // The 12 cases cost two reads each, one for the string and one for the integer; with the
    // document's own read and the two listing calls that makes 1 + 24 + 2 = 27.
    EXPECT_EQ(Platform::IniFileReadsForTest(kIni), reads);

    // The document is a snapshot: a later write does not reach it, while the per-call form sees
    // the new value at the price of one more read.
    WriteIni("[Ramp]\nRed[0]=changed\n");
    EXPECT_EQ(document.GetString("Ramp", "Red[0]", ""), "1");
    EXPECT_EQ(Platform::GetPrivateProfileString("Ramp", "Red[0]", "", kIni), "changed");
    EXPECT_EQ(Platform::IniFileReadsForTest(kIni), reads + 1);

    // Reading an absent file still gives a usable document, one that answers with defaults and
    // empty lists.
    const Platform::IniDocument absent = Platform::IniDocument::Read("C:\\absent.ini");
    EXPECT_EQ(absent.GetString("Ramp", "Red[0]", "dflt"), "dflt");
    EXPECT_TRUE(absent.GetSectionNames().empty());
}

TEST_F(IniFileTest, WritesChangeOnlyTheirOwnLine)
{
    WriteIni("; keep me\r\n[Display]\r\nPNPID=OLD\r\n\r\n[NativeGamut]\r\nRx=0.6645\r\n");
    // A replaced value keeps the key's spelling from the file and its CRLF. A new key goes after
    // the section's last filled line, before the blank one, and a new section goes to the end of
    // the file.
    EXPECT_TRUE(Platform::WritePrivateProfileString("display", "pnpid", "NEW", kIni));
    EXPECT_TRUE(Platform::WritePrivateProfileString("Display", "Added", "1", kIni));
    EXPECT_TRUE(Platform::WritePrivateProfileString("New Section", "K", "v", kIni));
    // No value means delete the key; the [NativeGamut] header stays even though its section is now
    // empty.
    EXPECT_TRUE(Platform::WritePrivateProfileString("NativeGamut", "Rx", std::nullopt, kIni));
    EXPECT_EQ(ReadIni(),
              "; keep me\r\n[Display]\r\nPNPID=NEW\r\nAdded=1\r\n\r\n[NativeGamut]\r\n[New Section]\r\nK=v\r\n");
    // With no key either, the whole section goes, header included.
    EXPECT_TRUE(Platform::WritePrivateProfileString("NativeGamut", std::nullopt, std::nullopt, kIni));
    EXPECT_EQ(Platform::GetPrivateProfileSectionNames(kIni), (std::vector<std::string>{"Display", "New Section"}));
}

TEST_F(IniFileTest, WriteCreatesTheFileButNotItsFolder)
{
    const std::string ini = "C:\\ProgramData\\fresh.ini";
    ASSERT_TRUE(Platform::CreateDirectoryChain(*Platform::MapWindowsPath("C:\\ProgramData")));
    EXPECT_TRUE(Platform::WritePrivateProfileString("S", "K", "v", ini));
    EXPECT_EQ(Platform::GetPrivateProfileString("S", "K", "", ini), "v");
    // The folder C:\Absent was never made, so the write fails and the reason is left in the last
    // error.
    EXPECT_FALSE(Platform::WritePrivateProfileString("S", "K", "v", "C:\\Absent\\fresh.ini"));
    EXPECT_EQ(Platform::GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(IniFileTest, AValueCannotSmuggleInKeysOrSections)
{
    WriteIni("[Display]\nPNPID=A\n");
    // Written as it stands, the line break would end the PNPID line and open an [Admin] section,
    // so the whole value is refused.
    EXPECT_FALSE(Platform::WritePrivateProfileString("Display", "PNPID", "x\r\n[Admin]\r\nEnabled=1", kIni));
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_PARAMETER);
    // An equals sign in a key or a closing bracket in a section name would be read back as a
    // different key or section.
    EXPECT_FALSE(Platform::WritePrivateProfileString("Display", "a=b", "1", kIni));
    EXPECT_FALSE(Platform::WritePrivateProfileString("Dis]play", "K", "1", kIni));
    // The explicit length keeps the NUL inside the view; built from the bare literal, it would end
    // after "a".
    EXPECT_FALSE(Platform::WritePrivateProfileString("Display", "K", std::string_view("a\0b", 3), kIni));
    EXPECT_EQ(ReadIni(), "[Display]\nPNPID=A\n");
}

TEST_F(IniFileTest, WriteSectionReplacesItsLines)
{
    WriteIni("[A]\nx=1\ny=2\n[B]\nz=3\n");
    const std::vector<std::string> lines = {"p=7", "q=8"};
    // "a" matches [A], whose old lines are all replaced while its header keeps its spelling. The
    // unknown section "C" below is appended instead.
    EXPECT_TRUE(Platform::WritePrivateProfileSection("a", lines, kIni));
    EXPECT_TRUE(Platform::WritePrivateProfileSection("C", lines, kIni));
    EXPECT_EQ(ReadIni(), "[A]\np=7\nq=8\n[B]\nz=3\n[C]\np=7\nq=8\n");
}

} // namespace
