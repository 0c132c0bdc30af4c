#include "Vistrel/core/shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Lumira {
namespace {

// The real program, twice on one state root.
class ProgramTest : public Testing::ShellTest {
protected:
    std::string Command(const std::string& arguments) const
    {
        return "NORVIK_PLATFORM_ROOT='" + Root().string() + "' '" VISTREL_EXECUTABLE "' " + arguments;
    }

    // Starts the first instance and reads its output until its pages are up.
    FILE* StartFirst()
    {
        FILE* first = ::popen(Command("2>/dev/null").c_str(), "r");
        char line[512];
        while (first != nullptr && std::fgets(line, sizeof line, first) != nullptr) {
            if (std::string(line).find("pages at") != std::string::npos) {
                break;
            }
        }
        return first;
    }
};

TEST_F(ProgramTest, ASecondStartHandsOverAndAnUninstallEndsTheFirst)
{
    FILE* first = StartFirst();
    ASSERT_NE(first, nullptr);
    auto stored = [] { return UserAppKey() ? UserAppKey()->GetQword("HWND").value_or(0) : 0; };
    EXPECT_NE(stored(), 0u);
    // A request beside the running instance opens no second one.
    EXPECT_EQ(std::system(Command("'vistrelrequest://switchinput&hdmi' 2>/dev/null").c_str()), 0);
    EXPECT_NE(stored(), 0u);
    EXPECT_EQ(std::system(Command("uninstall 2>/dev/null").c_str()), 0);
    EXPECT_EQ(::pclose(first), 0);
    EXPECT_EQ(stored(), 0u);
}

} // namespace
} // namespace Lumira
