/*
 * Checks the three print functions by comparing captured debug output line by line: which log
 * level lets each one write, where long text is cut and how arguments are formatted. A test first
 * sets the level, directly or through the environment switch followed by ApplyLogSwitch, then
 * prints, then reads the lines from the fixture's capture.
 */
#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/Environment.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lumira {
namespace {

class DebugPrintTest : public Platform::Testing::PlatformTest {
protected:
    // Each function gets its own word and number, so a captured line shows which of them wrote it.
    void WriteOneOfEach()
    {
        DebugPrintW("wide %d", 1);
        DebugPrintA("narrow %d", 2);
        ErrorPrintW("error %d", 3);
    }

    Platform::DebugCapture capture_;
};

TEST_F(DebugPrintTest, WithoutTheSwitchNothingIsWritten)
{
    Platform::SetEnvironmentVariableForTest("LumiraLOG", std::nullopt);
    ApplyLogSwitch();
    WriteOneOfEach();
    Platform::SetEnvironmentVariableForTest("LumiraLOG", "");
    ApplyLogSwitch();
    WriteOneOfEach();
    EXPECT_TRUE(capture_.Lines().empty());
}

TEST_F(DebugPrintTest, TheSwitchOpensEveryFunction)
{
    Platform::SetEnvironmentVariableForTest("LumiraLOG", "1");
    ApplyLogSwitch();
    WriteOneOfEach();
    EXPECT_EQ(capture_.Lines(), (std::vector<std::string>{"wide 1", "narrow 2", "error 3"}));
}

TEST_F(DebugPrintTest, ErrorLinesAloneAreWrittenFromLevelOne)
{
    SetDebugLogLevel(ErrorLogLevel);
    WriteOneOfEach();
    EXPECT_EQ(capture_.Lines(), std::vector<std::string>{"error 3"});
}

TEST_F(DebugPrintTest, LongLinesAreCutAt2047Characters)
{
    SetDebugLogLevel(DebugLogLevel);
    const std::string text(3000, 'x');
    DebugPrintA("%s", text);
    // A character outside the basic plane takes two units of the wide buffer,
    // so it does not fit when only one is left.
    DebugPrintW("%s%s", std::string(2046, 'y'), std::string("\xF0\x9F\x98\x80"));
    auto lines = capture_.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(2047, 'x'));
    // Cutting inside the pair would leave half a character, so the line ends at 2046 although one
    // unit is free.
    EXPECT_EQ(lines[1], std::string(2046, 'y'));
}

TEST_F(DebugPrintTest, OutsideTextIsPrintedAsTextNeverAsFormat)
{
    SetDebugLogLevel(DebugLogLevel);
    const std::string outside = "%s%n%d";
    // An argument is copied in once and not scanned again, so %n inside it stays plain text.
    DebugPrintW("[Test] name = %s, id = %d\n", outside, 3);
    DebugPrintW("%ls", std::u16string(u"wide \u00e9"));
    EXPECT_EQ(capture_.Lines(), (std::vector<std::string>{"[Test] name = %s%n%d, id = 3", "wide \xC3\xA9"}));
}

TEST_F(DebugPrintTest, IntegersAreReadAsACFormatterWouldReadThem)
{
    SetDebugLogLevel(DebugLogLevel);
    // The conversion, not the argument's type, decides the sign: 0xFFFFFFFFu under %d prints -1,
    // and -1 under %u prints 4294967295. 2.25 is exact in binary, a tie that rounds to the even
    // digit, 2.2, padded to five places.
    DebugPrintA("%d %u %x %08X %c %5.1f %%", 0xFFFFFFFFu, -1, 255, 0xBEEFu, 'A', 2.25);
    DebugPrintA("%lld %I64u %hd", static_cast<long long>(-5), static_cast<unsigned long long>(7), static_cast<short>(-2));
    EXPECT_EQ(capture_.Lines(), (std::vector<std::string>{"-1 4294967295 ff 0000BEEF A   2.2 %", "-5 7 -2"}));
}

} // namespace
} // namespace Lumira
