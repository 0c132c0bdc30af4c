#include "Platform/desktop/RegisteredMessages.h"

#include "Platform/core/LastError.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace Platform;

namespace {

class RegisteredMessagesTest : public Testing::PlatformTest {
protected:
    std::filesystem::path File() const { return Root() / "desktop" / "registered-messages.txt"; }

    void WriteFile(const std::string& content)
    {
        std::filesystem::create_directories(File().parent_path());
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
    EXPECT_EQ(RegisterWindowMessage("éCRAN"), 0xC002u);
    EXPECT_EQ(SessionMessageTable().NameOf(0xC000), "VRTNHotkey");
    EXPECT_FALSE(SessionMessageTable().IsRegistered(0xC003));
    EXPECT_FALSE(SessionMessageTable().IsRegistered(0x0111));
}

TEST_F(RegisteredMessagesTest, IndependentTablesOnOneRootAgree)
{
    RegisteredMessageTable first(File());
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
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RegisteredMessageTable table(File());
        UINT ids[2] = {table.Register("Second"), table.Register("FIRST")};
        bool written = write(fds[1], ids, sizeof ids) == static_cast<ssize_t>(sizeof ids);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    UINT ids[2] = {};
    ASSERT_EQ(read(fds[0], ids, sizeof ids), static_cast<ssize_t>(sizeof ids));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ids[0], 0xC001u);
    EXPECT_EQ(ids[1], 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("second"), 0xC001u);
}

TEST_F(RegisteredMessagesTest, UnusableNamesAreRefused)
{
    const std::string cases[] = {"", "two\nlines", "carriage\rreturn", std::string("nul\0inside", 10),
                                 std::string(256, 'x')};
    for (const std::string& name : cases) {
        SetLastError(0);
        EXPECT_EQ(RegisterWindowMessage(name), 0u) << name.size();
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << name.size();
    }
    EXPECT_EQ(RegisterWindowMessage(std::string(255, 'x')), 0xC000u);
}

TEST_F(RegisteredMessagesTest, ATornLastLineIsCutOffBeforeTheNextName)
{
    WriteFile("Alpha\nBet");
    EXPECT_EQ(RegisterWindowMessage("Gamma"), 0xC001u);
    EXPECT_EQ(ReadFile(), "Alpha\nGamma\n");
    EXPECT_EQ(RegisterWindowMessage("alpha"), 0xC000u);
}

TEST_F(RegisteredMessagesTest, AFullTableRefusesNewNamesButKeepsOldOnes)
{
    std::string content;
    for (int i = 0; i < 0x4000; ++i) {
        content += "m" + std::to_string(i) + "\n";
    }
    WriteFile(content);
    SetLastError(0);
    EXPECT_EQ(RegisterWindowMessage("OneTooMany"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(RegisterWindowMessage("m16383"), 0xFFFFu);
}
