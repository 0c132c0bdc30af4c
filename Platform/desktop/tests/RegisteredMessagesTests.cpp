/*
 * Checks how window message names get their numbers from a text file under the test's state root.
 * The file holds one name per line, and a name's number is 0xC000 plus its line's position,
 * counted from 0. Tests register names through the session's function, through separate tables and
 * from a child process; they agree because they share that file. Some tests write the file by hand
 * first to start from a damaged or full table.
 */
#include "Platform/desktop/RegisteredMessages.h"

#include "Platform/core/LastError.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Platform;

namespace {

class RegisteredMessagesTest : public Testing::PlatformTest {
protected:
    std::filesystem::path File() const { return Root() / "desktop" / "registered-messages.txt"; }

    void WriteFile(const std::string& content)
    {
        std::filesystem::create_directories(File().parent_path());
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before the next registration reads it.
        std::ofstream(File(), std::ios::binary) << content;
    }

    std::string ReadFile()
    {
        std::ifstream in(File(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
};

} // namespace

TEST_F(RegisteredMessagesTest, NumbersStartAt0xC000AndNamesIgnoreCase)
{
    EXPECT_EQ(RegisteredMessageFile(), File());
    EXPECT_EQ(RegisterWindowMessage("VRTNHotkey"), 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("TintaraColorSpace"), 0xC001u);
    EXPECT_EQ(RegisterWindowMessage("vrtnhotkey"), 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("Écran"), 0xC002u);
    // Case is ignored beyond ASCII too, so É and é give the same name.
    EXPECT_EQ(RegisterWindowMessage("éCRAN"), 0xC002u);
    EXPECT_EQ(SessionMessageTable().NameOf(0xC000), "VRTNHotkey");
    EXPECT_FALSE(SessionMessageTable().IsRegistered(0xC003));
    EXPECT_FALSE(SessionMessageTable().IsRegistered(0x0111));
}

TEST_F(RegisteredMessagesTest, IndependentTablesOnOneRootAgree)
{
    RegisteredMessageTable first(File());
    // Both tables exist before a name is registered, so each has to notice lines the other adds
    // later.
    RegisteredMessageTable second(File());
    EXPECT_EQ(first.Register("SetTintaraColorSpace"), 0xC000u);
    EXPECT_EQ(second.Register("VRTNHotkey"), 0xC001u);
    EXPECT_EQ(second.Register("settintaracolorspace"), 0xC000u);
    EXPECT_EQ(first.Register("VRTNHotkey"), 0xC001u);
    EXPECT_EQ(first.NameOf(0xC001), "VRTNHotkey");
}

TEST_F(RegisteredMessagesTest, AnotherProcessGetsTheSameNumbers)
{
    ASSERT_EQ(RegisterWindowMessage("First"), 0xC000u);
    // 1: the new name got another number; 2: the known one was not found.
    const int wrong = Testing::RunInChild([&] {
        RegisteredMessageTable table(File());
        return (table.Register("Second") == 0xC001u ? 0 : 1) | (table.Register("FIRST") == 0xC000u ? 0 : 2);
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(RegisterWindowMessage("second"), 0xC001u);
}

TEST_F(RegisteredMessagesTest, UnusableNamesAreRefused)
{
    // The explicit length of 10 keeps the zero and the text after it; without it the string would
    // end at "nul" and be valid.
    const std::string cases[] = {"", "two\nlines", "carriage\rreturn", std::string("nul\0inside", 10),
                                 std::string(256, 'x')};
    for (const std::string& name : cases) {
        SetLastError(0);
        EXPECT_EQ(RegisterWindowMessage(name), 0u) << name.size();
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << name.size();
    }
    // 255 characters is the longest name accepted. It gets the first number, so the refused names
    // used none up.
    EXPECT_EQ(RegisterWindowMessage(std::string(255, 'x')), 0xC000u);
}

TEST_F(RegisteredMessagesTest, ATornLastLineIsCutOffBeforeTheNextName)
{
    // Bet has no line end, so it doesn't count as a name, and Gamma takes its place at 0xC001.
    WriteFile("Alpha\nBet");
    EXPECT_EQ(RegisterWindowMessage("Gamma"), 0xC001u);
    EXPECT_EQ(ReadFile(), "Alpha\nGamma\n");
    EXPECT_EQ(RegisterWindowMessage("alpha"), 0xC000u);
}

TEST_F(RegisteredMessagesTest, AFullTableRefusesNewNamesButKeepsOldOnes)
{
    std::string content;
    // 0x4000 is 16384 names, which fill 0xC000 to 0xFFFF; m16383 has the last number.
    for (int i = 0; i < 0x4000; ++i) {
        content += "m" + std::to_string(i) + "\n";
    }
    WriteFile(content);
    SetLastError(0);
    EXPECT_EQ(RegisterWindowMessage("OneTooMany"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(RegisterWindowMessage("m16383"), 0xFFFFu);
}
