/*
 * Checks where debug text goes and which log levels are on. A line reaches each live DebugCapture
 * and also the current sink, which is a file or, after an empty path is set, standard error.
 * Captures work by scope, while the sink is process-wide and has to be put back after each test.
 * The level tests at the end are a separate table over the global level and the level asked about.
 */
#include "Platform/core/DebugOutput.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

class DebugOutputTest : public Platform::Testing::PlatformTest {
protected:
    // An empty path leaves the file and goes back to standard error, so the next test does not
    // write into this test's file.
    void TearDown() override { EXPECT_TRUE(Platform::SetDebugOutputFile({})); }

    std::string ReadFile(const std::filesystem::path& path)
    {
        // Binary mode, so the line ends are compared byte for byte as they were written.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(DebugOutputTest, CaptureKeepsExactLinesWithoutTheirNewline)
{
    Platform::DebugCapture capture;
    Platform::OutputDebugText("[Lumira] plain");
    Platform::OutputDebugText("[Lumira] ends its line\n");
    // One line end is dropped from the end of the text, "\n" or "\r\n" alike. Breaks further
    // inside stay, and an empty text still counts as a line.
    Platform::OutputDebugText("[Lumira] ends with CRLF\r\n");
    Platform::OutputDebugText("two\nlines kept together\n");
    Platform::OutputDebugText("");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"[Lumira] plain", "[Lumira] ends its line",
                                                         "[Lumira] ends with CRLF", "two\nlines kept together", ""}));
}

TEST_F(DebugOutputTest, CaptureSeesOnlyLinesWrittenWhileAlive)
{
    Platform::OutputDebugText("before");
    Platform::DebugCapture outer;
    {
        // Captures can be nested: both receive "both", and the end of the inner one does not
        // disturb the outer one.
        Platform::DebugCapture inner;
        Platform::OutputDebugText("both");
        EXPECT_EQ(inner.Lines(), std::vector<std::string>{"both"});
    }
    Platform::OutputDebugText("outer only");
    EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"both", "outer only"}));
}

TEST_F(DebugOutputTest, FileSinkAppendsAndCanBeLeft)
{
    // The test does not create the "log" folder itself before it asks for a file in it.
    const auto file = Root() / "log" / "debug.log";
    ASSERT_TRUE(Platform::SetDebugOutputFile(file));
    Platform::OutputDebugText("one\n");
    // Written without a newline, yet the file gets one; "one\n" above does not get a second. Each
    // text therefore ends up as exactly one line.
    Platform::OutputDebugText("two");
    ASSERT_TRUE(Platform::SetDebugOutputFile(file)); // reopening appends, never truncates
    Platform::OutputDebugText("three");
    ASSERT_TRUE(Platform::SetDebugOutputFile({}));
    Platform::OutputDebugText("to standard error");
    EXPECT_EQ(ReadFile(file), "one\ntwo\nthree\n");
}

TEST_F(DebugOutputTest, UnopenableFileLeavesTheSinkAsItWas)
{
    const auto file = Root() / "debug.log";
    ASSERT_TRUE(Platform::SetDebugOutputFile(file));
    // A folder cannot be opened for writing. The call has to report that and keep the earlier
    // file, which the next line written then proves.
    EXPECT_FALSE(Platform::SetDebugOutputFile(Root())); // a folder
    Platform::OutputDebugText("still here");
    // Read while the file is still the sink, so the line must have left any buffer by the time
    // OutputDebugText returned.
    EXPECT_EQ(ReadFile(file), "still here\n");
}

TEST_F(DebugOutputTest, LinesFromManyThreadsStayWhole)
{
    const auto file = Root() / "debug.log";
    ASSERT_TRUE(Platform::SetDebugOutputFile(file));
    // The same lines are collected twice, in memory and in the file, so both paths are tested
    // under the same load.
    Platform::DebugCapture capture;
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    const std::string payload(100, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &payload] {
            for (int i = 0; i < kLines; ++i) {
                Platform::OutputDebugText("thread " + std::to_string(t) + " " + payload);
            }
        });
    }
    // All writers have to end before the lines are counted.
    for (auto& thread : threads) {
        thread.join();
    }
    const auto lines = capture.Lines();
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::istringstream written(ReadFile(file));
    std::size_t count = 0;
    for (std::string line; std::getline(written, line); ++count) {
        // A line must be longer than the payload and end with a blank and the whole payload. Text
        // of another thread inside the payload would fail this.
        ASSERT_TRUE(line.size() > payload.size() && line.ends_with(" " + payload)) << line;
    }
    // Catches lines that were lost or run together: 8 threads times 200 lines is 1600.
    EXPECT_EQ(count, static_cast<std::size_t>(kThreads * kLines));
}

// A global level, the level asked about, and whether text of that level is to be written.
struct LevelCase {
    Platform::LogLevel global;
    Platform::LogLevel asked;
    bool enabled;
};

void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << "global " << static_cast<int>(c.global) << " asked " << static_cast<int>(c.asked);
}

class LogLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LogLevelTest, EnabledUpToTheGlobalLevel)
{
    Platform::SetLogLevel(GetParam().global);
    EXPECT_EQ(Platform::GetLogLevel(), GetParam().global);
    EXPECT_EQ(Platform::IsLogEnabled(GetParam().asked), GetParam().enabled);
}

using L = Platform::LogLevel;
// Off plays two parts: as the global level it turns even Error off, and as the level asked about
// it is refused even under Verbose. A plain "asked is not above global" would let the last row
// through if Off is the lowest level.
INSTANTIATE_TEST_SUITE_P(Table, LogLevelTest,
                         ::testing::Values(LevelCase{L::Warning, L::Error, true}, LevelCase{L::Warning, L::Warning, true},
                                           LevelCase{L::Warning, L::Info, false}, LevelCase{L::Warning, L::Off, false},
                                           LevelCase{L::Off, L::Error, false}, LevelCase{L::Verbose, L::Verbose, true},
                                           LevelCase{L::Verbose, L::Off, false}));

} // namespace
