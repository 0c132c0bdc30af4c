/*
 * Tests the text commands that drive the desktop, from single lines up to a running socket.
 * ParseCommand and LineReader are checked on their own first, with no desktop. The socket tests
 * then start a DriverSocket, send lines through Exchange, and compare both the answers and what
 * the commands left behind: a moved window, the foreground window, dropped paths or a scripted
 * file dialog. Exchange blocks the test's thread until the answers are in, so a socket must have
 * been started before it is called.
 */
#include "Platform/desktop/DriverCommands.h"
#include "Platform/desktop/DriverSocket.h"
#include "Platform/desktop/FileDialogs.h"
#include "Platform/desktop/MessageBoxes.h"
#include "Platform/desktop/KeyState.h"
#include "Platform/desktop/tests/VirtualDesktopFixture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace DesktopTests {
namespace {

using namespace Platform::DesktopDriver;

TEST(DriverCommandLines, OnlyWellFormedCommandsWithCoordinatesInRangeParse)
{
    struct Case {
        const char* line;
        bool parses;
    };
    // Verbs are case-sensitive, but key names are not ("key escape" and "key ENTER" both parse).
    // Exactly one space separates the parts and none may trail. Coordinates run from -32767 to
    // 32767, so 32768 and -32768 both fail, and a leading plus sign is refused. Titles and paths
    // may hold single spaces inside, as in "front New Tab - Chrome", while a title with a space at
    // either end or a tab inside is refused.
    const Case cases[] = {
        {"press 10 20", true},     {"move -5 0", true},          {"release 32767 -32767", true},
        {"click 0 0", true},       {"picture", true},            {"", false},
        {"press", false},          {"press 10", false},          {"press 10 20 30", false},
        {"press 10 20 ", false},   {"press  10 20", false},      {"PRESS 10 20", false},
        {"press 1x 20", false},    {"press +1 2", false},        {"press 32768 0", false},
        {"press 0 -32768", false}, {"press 99999999999 0", false}, {"picture 1 2", false},
        {"press\t10 20", false},   {"drag 1 2", false},
        {"key Esc", true},         {"key escape", true},         {"key ENTER", true},
        {"key a", true},           {"key Z", true},              {"key 7", true},
        {"key 254", true},         {"key 255", false},           {"key 00", false},
        {"key 013", true},         {"key -1", false},            {"key", false},
        {"key Esc Esc", false},    {"key ", false},              {"key ab", false},
        {"key Escapeeeeeeeeeeeeeeeeee", false},                  {"key é", false},
        {"front Chrome", true},    {"front New Tab - Chrome", true}, {"front", false},
        {"front ", false},         {"front  Chrome", false},      {"front Chrome ", false},
        {"front a\tb", false},     {"fronts x", false},           {"drop C:\\A b\\x.exe", true},
        {"drop", false},           {"drop ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseCommand(c.line).has_value(), c.parses) << '"' << c.line << '"';
    }
    struct Key {
        const char* line;
        int vk;
    };
    // The key code arrives in x. A lone letter or digit means that character's key, so "q" gives
    // 'Q' and "9" gives '9' (0x39), not 9. Several digits are read as the number itself, so "112"
    // gives 112.
    for (const Key& k : {Key{"key Esc", 0x1B}, Key{"key Return", 0x0D}, Key{"key q", 'Q'}, Key{"key 9", '9'},
                         Key{"key 112", 112}, Key{"key space", 0x20}}) {
        const auto key = ParseCommand(k.line);
        ASSERT_TRUE(key) << k.line;
        EXPECT_EQ(key->verb, Command::Verb::Key);
        EXPECT_EQ(key->x, k.vk) << k.line;
    }
    // Everything after the verb's space is the path, so the space in "Program Files" does not
    // split it.
    const auto drop = ParseCommand("drop C:\\Program Files\\x.exe");
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->verb, Command::Verb::Drop);
    EXPECT_EQ(drop->text, "C:\\Program Files\\x.exe");
    const auto move = ParseCommand("move -5 7");
    ASSERT_TRUE(move);
    EXPECT_EQ(move->verb, Command::Verb::Move);
    EXPECT_EQ(move->x, -5);
    EXPECT_EQ(move->y, 7);
}

TEST(DriverCommandLines, TheReaderSplitsLinesAcrossReadsAndCutsOffLongOnes)
{
    LineReader reader;
    std::vector<LineReader::Line> lines;
    reader.Feed("pic", lines);
    EXPECT_TRUE(lines.empty());
    // The first line is completed here from "pic" and "ture", and its carriage return is dropped.
    // The x bytes have no newline yet, so they stay pending and join the y bytes of the next Feed
    // into one line of 200000 bytes. That line is reported once, cut to MaxLineBytes, and the rest
    // up to its newline is thrown away rather than read as further commands.
    reader.Feed("ture\r\nclick 1 2\n" + std::string(100000, 'x'), lines);
    reader.Feed(std::string(100000, 'y') + "\nmove 3 4\n", lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "picture");
    EXPECT_FALSE(lines[0].tooLong);
    EXPECT_EQ(lines[1].text, "click 1 2");
    EXPECT_TRUE(lines[2].tooLong);
    EXPECT_EQ(lines[2].text.size(), MaxLineBytes);
    EXPECT_EQ(lines[3].text, "move 3 4") << "the next line reads whole";
    EXPECT_FALSE(lines[3].tooLong);

    // A line exactly at the limit is kept; one byte more is not.
    lines.clear();
    // The second line ends in "\r\n" and has one byte too many even without the carriage return.
    reader.Feed(std::string(MaxLineBytes, 'a') + "\n" + std::string(MaxLineBytes + 1, 'a') + "\r\n", lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].tooLong);
    EXPECT_TRUE(lines[1].tooLong);
}

// Puts the socket tests in a suite of their own; the desktop and notepad_ come from the base
// fixture.
class DriverSocketTest : public VirtualDesktopTest {};

// Sends the lines and reads until it has as many answers.
std::vector<std::string> Exchange(const std::string& bytes, std::size_t answers)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = SocketPath().string();
    std::copy(path.begin(), path.end(), address.sun_path);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // MSG_NOSIGNAL turns a connection closed by the other side into a failed expectation instead
    // of a SIGPIPE that would end the test program.
    EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    std::string text;
    char buffer[256];
    // One recv may bring part of an answer or several at once, so newlines are counted over the
    // whole text. Asking for more answers than the lines produce would block here until the other
    // side closes; a close or an error ends the loop early and the caller then sees too few lines.
    while (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) < answers) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    std::vector<std::string> lines;
    // Text after the last newline is an unfinished answer and is left out.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST_F(DriverSocketTest, EachLineRunsTheDriverAndIsAnsweredThenThePicturesAreWritten)
{
    std::size_t pictureRuns = 0;
    DriverSocket socket;
    // The callback counts its runs and returns 2, the number that comes back in "ok pictures 2".
    ASSERT_TRUE(socket.Start([&] { return ++pictureRuns, std::size_t{2}; }));
    struct stat info{};
    ASSERT_EQ(::stat(SocketPath().c_str(), &info), 0);
    // Only the owner may use the socket or enter its directory.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(SocketPath().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::string handle = [&] {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(notepad_)));
        return std::string(text);
    }();
    // All seven lines go out in one send, so this also checks that answers keep the order of the
    // commands. A bad line does not end the connection: "picture" after the 5000 nines is still
    // answered. The last release is well formed but follows no press, so it is refused when run
    // rather than when parsed.
    const auto answers = Exchange("press 400 115\nmove 410 125\nrelease 420 135\nbogus\n" +
                                      std::string(5000, '9') + "\npicture\nrelease 1 1\n",
                                  7);
    const std::vector<std::string> expected{"ok caption " + handle, "ok caption " + handle,
                                            "ok caption " + handle, "error not a command",
                                            "error line too long",  "ok pictures 2",
                                            "error not pressed"};
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(pictureRuns, 5u) << "after each command, refused or not, and for \"picture\"; not for the bad lines";
    RECT rect{};
    ASSERT_TRUE(Platform::GetWindowRect(notepad_, &rect));
    // From press to release the pointer goes from 400,115 to 420,135, so the window has moved by
    // 20 both ways and keeps its size of 800 by 600.
    EXPECT_EQ(rect, (RECT{120, 120, 920, 720}));

    socket.Stop();
    EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

TEST_F(DriverSocketTest, FrontAndDropAreAnsweredAndDropsGoToTheHandler)
{
    std::vector<std::string> dropped;
    SetDropHandler([&](const std::string& path) {
        dropped.push_back(path);
        return std::string("ok dropped");
    });
    DriverSocket socket;
    ASSERT_TRUE(socket.Start({}));
    // The line is 614 bytes long, more than two of Exchange's 256-byte buffers, and must reach the
    // handler uncut. Taking off the five characters of "drop " leaves the expected path.
    const std::string longPath = "drop C:\\" + std::string(600, 'a') + "\\x.exe";
    const auto answers = Exchange("front Untitled - Notepad\nfront Nowhere\n" + longPath + "\n", 3);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].rfind("ok front 0x", 0), 0u) << answers[0];
    EXPECT_EQ(answers[1], "error no window titled so");
    EXPECT_EQ(answers[2], "ok dropped");
    EXPECT_EQ(Platform::GetForegroundWindow(), notepad_);
    EXPECT_EQ(dropped, (std::vector<std::string>{longPath.substr(5)}));

    // The handler refers to the local vector, so it has to be cleared before the test returns. A
    // drop without a handler is still answered, with an error.
    SetDropHandler(nullptr);
    EXPECT_EQ(Exchange("drop C:\\x.exe\n", 1), (std::vector<std::string>{"error no drop target"}));
    socket.Stop();
}

} // namespace
} // namespace DesktopTests

namespace DesktopTests {
namespace {

TEST_F(DriverSocketTest, PickScriptsTheNextFileDialogsChoice)
{
    DriverSocket socket;
    ASSERT_TRUE(socket.Start({}));
    const std::string path = "C:\\Program Files\\Web Browser\\" + std::string(200, 'b') + ".exe";
    // "pick " with its space is a command that lacks a path, while a bare "pick" does not parse at
    // all, hence the two different errors.
    const auto answers = Exchange("pick " + path + "\npick \npick\n", 3);
    const std::vector<std::string> expected{"ok pick", "error no path", "error not a command"};
    EXPECT_EQ(answers, expected);
    // The socket's pick feeds the same script that CFileDialog reads in this process. The flags
    // are 0, without OFN_FILEMUSTEXIST, and the test makes no such file, yet the dialog accepts
    // the path.
    Platform::CFileDialog dialog(true, "", "", 0);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), path);
    EXPECT_EQ(Platform::CFileDialog(true, "", "", 0).DoModal(), IDCANCEL) << "one answer per pick";
}

} // namespace
} // namespace DesktopTests
