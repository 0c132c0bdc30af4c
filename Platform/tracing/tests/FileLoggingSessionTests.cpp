/*
 * Checks file logging from channel to saved file: the reports a channel gives when a session takes
 * it and lets it go, the level filter, the text format, and the split of messages between files.
 * The tests log through a real LoggingChannel, end or fill the session, and read the file back
 * from the path they receive. Event tokens are kept in locals so the handlers stay within the
 * test's scope.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/tracing/FileLoggingSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace Platform::Tracing {
namespace {

class FileLoggingSessionTests : public Platform::Testing::PlatformTest {};

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(FileLoggingSessionTests, ChannelIsEnabledWhileASessionHoldsIt)
{
    auto channel = std::make_shared<LoggingChannel>("AmporaCLientLibrary_Channel");
    std::vector<std::pair<bool, LoggingLevel>> reports;
    auto token = channel->AddLoggingEnabled([&](bool enabled, LoggingLevel level) { reports.emplace_back(enabled, level); });
    {
        FileLoggingSession session("AmporaCLientLibrary_Session");
        session.AddLoggingChannel(channel, LoggingLevel::Verbose);
        EXPECT_TRUE(channel->Enabled());
    }
    // The session was destroyed without an explicit close, so its destructor must have released
    // the channel.
    EXPECT_FALSE(channel->Enabled());
    // One report comes from adding the channel and one from the session's end.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], std::make_pair(true, LoggingLevel::Verbose));
    EXPECT_FALSE(reports[1].first);
}

TEST_F(FileLoggingSessionTests, SavedFileIsReadableAndHoldsTheSessionsLevels)
{
    auto channel = std::make_shared<LoggingChannel>("c");
    FileLoggingSession session("s");
    session.AddLoggingChannel(channel, LoggingLevel::Warning);
    // Information (1) is below the session's Warning (2) and must not show up in the file; Error
    // (3) must.
    channel->LogMessage("too detailed", LoggingLevel::Information);
    channel->LogMessage("kept", LoggingLevel::Error);
    const auto saved = session.CloseAndSaveToFileAsync().get();
    ASSERT_TRUE(saved);
    EXPECT_EQ(Read(*saved), "Error\tc\tkept\n");
    // The session object still exists but its sink is closed, so this message is dropped; the call
    // only has to return normally.
    channel->LogMessage("after the close", LoggingLevel::Error);
}

TEST_F(FileLoggingSessionTests, NothingRecordedSavesNoFile)
{
    FileLoggingSession session("s");
    // An empty sink yields no path, and no file is made.
    EXPECT_FALSE(session.CloseAndSaveToFileAsync().get());
}

TEST_F(FileLoggingSessionTests, GeneratedFileIsHandedOverAndTheSessionGoesOn)
{
    auto channel = std::make_shared<LoggingChannel>("c");
    FileLoggingSession session("s");
    session.AddLoggingChannel(channel);
    std::vector<std::filesystem::path> files;
    auto token = session.AddLogFileGenerated([&](const std::filesystem::path& path) { files.push_back(path); });
    channel->LogMessage("one");
    // Saves "one" and empties the sink, but leaves it open, so "two" is still recorded.
    session.RaiseLogFileGeneratedForTest();
    channel->LogMessage("two");
    const auto last = session.CloseAndSaveToFileAsync().get();
    // Only the fill raises the event; the file saved at the close is returned to the caller
    // instead.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Read(files[0]), "Verbose\tc\tone\n");
    ASSERT_TRUE(last);
    // Both files come from session "s", so only the running number separates their names.
    EXPECT_NE(*last, files[0]);
}

} // namespace
} // namespace Platform::Tracing
