/*
 * Checks the lines and file names that Logging produces under a controlled clock and culture, and
 * the composite formatter beneath it. A test sets the local time, writes through the static
 * Logging calls and reads the resulting files back as a map from name to content. The file name
 * comes from the local time down to the second, so moving the clock decides which file a line
 * lands in. The last test calls FormatComposite directly, without the fixture.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/CompositeFormat.h"
#include "Norvik.AmporaBackgroundTask/Helpers/Logging.h"
#include "Norvik.AmporaBackgroundTask/tests/BackgroundTestSupport.h"
#include "Platform/winrt/Culture.h"

#include <thread>

namespace Norvik::AmporaBackgroundTask::Testing {
namespace {

using Helpers::FormatComposite;
using Helpers::FormatError;
using Helpers::Logging;

class LoggingTest : public BackgroundTest {
protected:
    void TearDown() override
    {
        // The Finnish test changes the culture, which would otherwise carry over into the tests
        // after it.
        ASSERT_TRUE(Platform::SetCurrentCulture("en-US"));
        BackgroundTest::TearDown();
    }
};

TEST_F(LoggingTest, LineIsTruncatedHundredthsABlankAndTheArgumentEndedByCrLf)
{
    // 429 ms is written as 42 hundredths; rounding would give 43.
    SetLocalTime(-1, 14, 38, 38, 429); // 19-12-2026
    Logging::WriteDebugLog("{0}", {"engine not found"});
    const auto files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "Debug_20261219143838.Log");
    EXPECT_EQ(files.begin()->second, "19-12-2026 14:38:38.42 engine not found\r\n");
    // The two statics keep the last file name and the last line, the latter without its CrLf.
    EXPECT_EQ(Logging::strLogFile(), "Debug_20261219143838.Log");
    EXPECT_EQ(Logging::strLogData(), "19-12-2026 14:38:38.42 engine not found");
}

TEST_F(LoggingTest, CultureTimeSeparatorIsWritten)
{
    ASSERT_TRUE(Platform::SetCurrentCulture("fi-FI"));
    SetLocalTime(-1, 14, 38, 38, 429);
    Logging::WriteDebugLog("{0}", {"x"});
    ASSERT_EQ(LogFiles().size(), 1u);
    EXPECT_EQ(LogFiles().begin()->second, "19-12-2026 14.38.38.42 x\r\n");
}

TEST_F(LoggingTest, LinesOfOneSecondShareAFileAndTheNextSecondStartsAnother)
{
    SetLocalTime(0, 9, 0, 1, 100);
    Logging::WriteDebugLog("{0}", {"first"});
    // 100 ms plus 500 ms stays in second 01 as .60; the next 500 ms reaches 1100 ms, so second 02
    // at .10.
    TestClock().Advance(std::chrono::milliseconds(500));
    Logging::WriteDebugLog("{0}", {"second"});
    TestClock().Advance(std::chrono::milliseconds(500));
    Logging::WriteSystemLog("{0}", {"third"});
    Logging::WriteDebugLog("{0}", {"fourth"});
    const auto files = LogFiles();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at("Debug_20261220090001.Log"),
              "20-12-2026 09:00:01.10 first\r\n20-12-2026 09:00:01.60 second\r\n");
    EXPECT_EQ(files.at("Debug_20261220090002.Log"), "20-12-2026 09:00:02.10 fourth\r\n");
    EXPECT_EQ(files.at("System_20261220090002.Log"), "20-12-2026 09:00:02.10 third\r\n");
}

TEST_F(LoggingTest, MalformedFormatsWriteNothingAndRaiseNothing)
{
    SetLocalTime(0, 9, 0);
    // "{0}" and "{1}" are well formed but fail here because the argument list is empty.
    for (const char* format : {"{0}", "{1}", "value {", "value }", "{x}", "{0"}) {
        EXPECT_NO_THROW(Logging::WriteDebugLog(format, {}));
    }
    // An error text holding braces reaches the log as the argument of "{0}".
    Logging::WriteDebugLog("{0}", {"reply {\"Sunday\": [}"});
    EXPECT_EQ(DebugMessages(), std::vector<std::string>{"reply {\"Sunday\": [}"});
}

TEST_F(LoggingTest, ParallelWritersLoseNoLine)
{
    // The clock stands still, so all 400 lines compete for one file.
    SetLocalTime(0, 9, 0);
    constexpr int kThreads = 8;
    constexpr int kLines = 50;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                Logging::WriteDebugLog("{0}-{1}", {std::to_string(t), std::to_string(i)});
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    const auto messages = DebugMessages();
    // The exact count together with the search below rules out lost, doubled and mixed lines.
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i) {
            EXPECT_NE(std::find(messages.begin(), messages.end(), std::to_string(t) + "-" + std::to_string(i)),
                      messages.end());
        }
    }
}

TEST(CompositeFormatTest, PlaceholdersAndEscapes)
{
    const std::vector<std::string> args{"a", "b"};
    // Doubled braces give single ones, and the width 5 and format x are parsed but leave "a"
    // unpadded.
    EXPECT_EQ(FormatComposite("{1}{0}{{}}{0,5:x}", args), "ba{}a");
    EXPECT_THROW(FormatComposite("{2}", args), FormatError);
    EXPECT_THROW(FormatComposite("{-1}", args), FormatError);
}

} // namespace
} // namespace Norvik::AmporaBackgroundTask::Testing
