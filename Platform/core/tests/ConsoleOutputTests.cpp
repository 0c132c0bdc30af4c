/*
 * Checks console output both as the test capture records it and as it arrives on the process's
 * standard streams. Whole lines, text written in parts and formatted text go through the same
 * capture, which starts on request and ends with a process reset. A small table covers the choice
 * between standard output and standard error, and a last test writes from several threads to show
 * that lines do not mix.
 */
#include "Platform/core/ConsoleOutput.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Platform::Testing::CapturedConsoleLines;
using Platform::Testing::CaptureConsoleLines;

class ConsoleOutputTest : public Platform::Testing::PlatformTest {};

TEST_F(ConsoleOutputTest, CaptureKeepsEachLineAsWrittenFromItsStartOn)
{
    Platform::WriteConsoleLine("before the capture");
    CaptureConsoleLines();
    Platform::WriteConsoleLine("Message sent -sanity");
    Platform::WriteConsoleLine("");
    // Neither the braces nor the inner line break is interpreted: one call to WriteConsoleLine
    // gives one captured entry. WriteConsoleText, in the next test, is split at its line breaks
    // instead.
    Platform::WriteConsoleLine("keeps {0} and a\nbreak");
    EXPECT_EQ(CapturedConsoleLines(), (std::vector<std::string>{"Message sent -sanity", "", "keeps {0} and a\nbreak"}));
}

TEST_F(ConsoleOutputTest, TextWrittenInPartsIsCapturedAsTheLinesItMakes)
{
    CaptureConsoleLines();
    Platform::ConsolePrintf("DisplayFeatureControl before: 0x%x ", 0x1Fu);
    // The first part has no newline yet, so the capture holds it back until the line is complete.
    EXPECT_TRUE(CapturedConsoleLines().empty()) << "a line still being written";
    Platform::ConsolePrintf("after: 0x%x \n", 0x1Eu);
    // The line before has just been ended by the printf, so the two leading newlines make two
    // empty entries. "and a part" has no newline and stays out of the capture.
    Platform::WriteConsoleText("\n\nTwo blank lines before\nand a part");
    EXPECT_EQ(CapturedConsoleLines(),
              (std::vector<std::string>{"DisplayFeatureControl before: 0x1f after: 0x1e ", "", "", "Two blank lines before"}));
}

TEST_F(ConsoleOutputTest, AResetEmptiesTheCaptureAndEndsIt)
{
    CaptureConsoleLines();
    Platform::WriteConsoleLine("kept");
    Platform::ResetProcessState();
    EXPECT_TRUE(CapturedConsoleLines().empty());
    Platform::WriteConsoleLine("after the reset");
    // Still empty after another write, which shows that the reset ended the capture and did not
    // merely clear it.
    EXPECT_TRUE(CapturedConsoleLines().empty());
}

// One routing set-up and the exact text expected on each stream; the stream not chosen must stay
// empty.
struct StreamCase {
    const char* name;
    bool routeToStandardError;
    // The reset comes after the routing but before the line is written, so it has to undo the
    // routing.
    bool resetAfterwards;
    std::string standardOutput;
    std::string standardError;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class ConsoleStreamTest : public ConsoleOutputTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(ConsoleStreamTest, LinesReachTheChosenStreamOnly)
{
    const StreamCase& c = GetParam();
    if (c.routeToStandardError) {
        Platform::SetConsoleStream(Platform::ConsoleStream::StandardError);
    }
    if (c.resetAfterwards) {
        Platform::ResetProcessState();
    }
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Platform::WriteConsoleLine("Enumerating");
    // Both captures are ended before the expectations run, so a failure message is not swallowed
    // by them.
    const std::string error = ::testing::internal::GetCapturedStderr();
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, c.standardOutput);
    EXPECT_EQ(error, c.standardError);
}

// The last argument builds the test names from the rows. GoogleTest allows only letters, digits
// and underscores there, hence names without blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleStreamTest,
    ::testing::Values(StreamCase{"Unrouted", false, false, "Enumerating\n", ""},
                      StreamCase{"RoutedToItsLog", true, false, "", "Enumerating\n"},
                      StreamCase{"BackOnStandardOutputAfterAReset", true, true, "Enumerating\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleOutputTest, LinesFromManyThreadsStayWhole)
{
    CaptureConsoleLines();
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    // Long and the same for each line, so text of another thread cutting in would break the start
    // or the end tested below.
    const std::string payload(100, 'x');
    ::testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &payload] {
            for (int i = 0; i < kLines; ++i) {
                Platform::WriteConsoleLine("thread " + std::to_string(t) + " " + payload);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Read only after all writers have been joined, so that no line is still on its way.
    std::istringstream written(::testing::internal::GetCapturedStdout());
    std::size_t count = 0;
    for (std::string line; std::getline(written, line); ++count) {
        ASSERT_TRUE(line.starts_with("thread ") && line.ends_with(" " + payload)) << line;
    }
    // Two lines run together could still pass the test of their start and end, so the number is
    // checked too: 8 threads times 200 lines is 1600.
    EXPECT_EQ(count, static_cast<std::size_t>(kThreads * kLines));
    EXPECT_EQ(CapturedConsoleLines().size(), static_cast<std::size_t>(kThreads * kLines));
}

} // namespace
