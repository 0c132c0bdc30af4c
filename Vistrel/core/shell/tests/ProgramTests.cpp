#include "Vistrel/core/shell/CommandLineActions.h"
#include "Vistrel/core/shell/WindowCommands.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/SharedWindows.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/HeldFile.h"
#include "Platform/htmlhost/testing/PageTab.h"
#include "Platform/testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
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

    std::filesystem::path SharedFolder() const { return Root() / "desktop" / "shared"; }

    // The process ids the window records name, and of those the ones whose process holds its record.
    std::set<pid_t> RecordPids(bool heldOnly = false) const
    {
        std::set<pid_t> pids;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(SharedFolder(), error)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".window") && (!heldOnly || Platform::IsFileHeld(entry.path()))) {
                pids.insert(static_cast<pid_t>(std::stol(name.substr(0, name.find('-')))));
            }
        }
        return pids;
    }
    std::set<pid_t> HeldRecordPids() const { return RecordPids(true); }

    // Starts the first instance and reads its output until its pages are up;
    // `address` gets their start page's, `errors` the program's error output.
    FILE* StartFirst(std::string* address = nullptr, const std::string& errors = "/dev/null")
    {
        FILE* first = ::popen(Command("2>'" + errors + "'").c_str(), "r");
        constexpr std::string_view Said = "pages at ";
        char line[512];
        while (first != nullptr && std::fgets(line, sizeof line, first) != nullptr) {
            const std::string text(line);
            if (const auto at = text.find(Said); at != std::string::npos) {
                if (address != nullptr) {
                    *address = text.substr(at + Said.size());
                }
                break;
            }
        }
        return first;
    }
};

// "http://127.0.0.1:<port>/<page>?token=<token>": the port and the token.
std::pair<int, std::string> PortAndToken(const std::string& address)
{
    std::smatch parts;
    if (!std::regex_search(address, parts, std::regex(R"(^http://127\.0\.0\.1:(\d+)/[^?]*\?token=(\w+))"))) {
        return {0, ""};
    }
    return {std::stoi(parts[1]), parts[2]};
}

// A sanitizer's report (UndefinedBehaviorSanitizer goes on after its own
// unless told to halt).
bool HoldsSanitizerReport(const std::string& text)
{
    return std::regex_search(text, std::regex(R"((ERROR|WARNING): [A-Za-z]*Sanitizer|runtime error: )"));
}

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

// A crash leaves the main window's record behind: neither a dead owner its
// parent has not reaped yet nor a record whose process id another program has
// since been given may keep the program from starting.
TEST_F(ProgramTest, RecordsOfAnInstanceThatEndedDoNotKeepItFromStartingAndASecondStartSaysWhoRuns)
{
    Platform::Testing::HeldChild dead([] {
        Platform::ExportWindowClass(MainWindowClass);
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = &IdleProc;
        windowClass.lpszClassName = std::string(MainWindowClass);
        return Platform::RegisterClassEx(windowClass) &&
                       Platform::CreateWindowEx(0, MainWindowClass, MainWindowTitle, WS_POPUP, 0, 0, 0, 0, nullptr,
                                                nullptr, nullptr, nullptr) != nullptr
                   ? 0
                   : 1;
    });
    ASSERT_EQ(dead.Ready(), 0);
    dead.Kill(); // not reaped
    Platform::Testing::HeldChild other([] { return 0; });
    ASSERT_EQ(other.Ready(), 0);
    ASSERT_TRUE(Platform::WriteFileAtomic(SharedFolder() / (std::to_string(other.Pid()) + "-10010.window"),
                                          std::string(MainWindowClass) + "\n" + std::string(MainWindowTitle) + "\n"));
    ASSERT_EQ(RecordPids().size(), 2u);

    FILE* first = StartFirst();
    ASSERT_NE(first, nullptr);
    const std::set<pid_t> running = HeldRecordPids();
    ASSERT_EQ(running.size(), 1u) << "the program did not start beside the stale records";

    const auto err = Root() / "second.err";
    EXPECT_EQ(std::system(Command("2>'" + err.string() + "'").c_str()), 0);
    const std::string said = Platform::ReadWholeFile(err).value_or("");
    EXPECT_NE(said.find("vistrel: already running (process " + std::to_string(*running.begin()) +
                        "); asked it to show itself\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::system(Command("uninstall 2>/dev/null").c_str()), 0);
    EXPECT_EQ(::pclose(first), 0);
}

// The tray's Exit with a page open: its dialog, presenter and view models end
// before the product does, so the program ends cleanly (in the sanitizer
// tree, with no report of a use after free).
TEST_F(ProgramTest, ExitingWithAPageOpenEndsThePageBeforeTheProductAndTheProgramCleanly)
{
    const auto errors = Root() / "first.err";
    std::string address;
    FILE* first = StartFirst(&address, errors.string());
    ASSERT_NE(first, nullptr);
    const auto [port, token] = PortAndToken(address);
    ASSERT_NE(port, 0) << address;
    Platform::Testing::Tab page(port, token, "monitor.html");
    // The stream starts once the page's dialog and presenter are made.
    ASSERT_NE(page.Id(), 0u);
    HWND running = FindRunningInstance();
    ASSERT_NE(running, nullptr);
    ASSERT_TRUE(Platform::PostMessage(running, WM_COMMAND, WindowCommands::Exit, 0));
    EXPECT_TRUE(page.WaitForEnd());
    EXPECT_EQ(::pclose(first), 0);
    const std::string said = Platform::ReadWholeFile(errors).value_or("");
    EXPECT_FALSE(HoldsSanitizerReport(said)) << said;
}

} // namespace
} // namespace Lumira
