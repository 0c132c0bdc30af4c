/*
 * Checks that the application's logger keeps names, settings key and message numbers of its own,
 * apart from the library's logger. Each test writes through the static functions and then reads
 * the singleton, the settings or the saved log.
 */
#include "Norvik.AmporaClient/tests/ShellTestSupport.h"
#include "Norvik.AmporaClientLibrary/Helpers/FileLogger.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClient::Testing {
namespace {

using Helpers::FileLogger;
using Platform::Tracing::LoggingLevel;

class ApplicationLoggerTest : public ShellTest {};

TEST_F(ApplicationLoggerTest, TheFirstMessageMakesTheApplicationsLoggerWithItsOwnNames)
{
    // The instance is read only after this message, so its names and the stored setting are those
    // of a logger created by logging.
    FileLogger::LogWarning("Not an Norvik Machine.");
    const auto& logger = FileLogger::Instance();
    EXPECT_EQ(logger.CHANNEL_NAME(), "NorvikAmpora_Channel");
    EXPECT_EQ(logger.SESSION_NAME(), "NorvikAmpora_Session");
    EXPECT_EQ(logger.OUR_SAMPLE_APP_LOG_FILE_FOLDER_NAME(), "NorvikAmpora_LogFiles");
    EXPECT_TRUE(logger.IsLoggingEnabled());
    EXPECT_EQ(Platform::ApplicationData::LocalSettings().Lookup("NorvikAmpora_LoggingEnabled"),
              Platform::ApplicationDataValue(true));
    EXPECT_FALSE(Platform::ApplicationData::LocalSettings().HasKey("AmporaCLientLibrary_LoggingEnabled"));
}

TEST_F(ApplicationLoggerTest, MessagesAreNumberedApartFromTheLibrarysAndWarningsFollowTheLevel)
{
    AmporaClientLibrary::Helpers::FileLogger::Log("library", LoggingLevel::Error);
    FileLogger::LogWarning("first");
    FileLogger::Log("second", LoggingLevel::Error);
    // At level 3 warnings are dropped while the earlier messages remain in the log.
    FileLogger::LogLevel = 3;
    FileLogger::LogWarning("hidden");
    const std::string log = SavedLog();
    EXPECT_NE(log.find("Message=1: first"), std::string::npos) << log;
    EXPECT_NE(log.find("Message=2: second"), std::string::npos) << log;
    EXPECT_EQ(log.find("hidden"), std::string::npos);
    EXPECT_EQ(log.find("library"), std::string::npos);
    // Neither the library's message nor the hidden warning used up a number, so two written
    // messages leave the index at 2.
    EXPECT_EQ(FileLogger::MessageIndex.load(), 2);
}

} // namespace
} // namespace Norvik::AmporaClient::Testing
