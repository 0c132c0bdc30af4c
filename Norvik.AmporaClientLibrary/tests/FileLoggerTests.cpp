/*
 * Drives the file logger through its life: starting from a stored flag, toggling, suspending and
 * resuming, taking over filled files, and disposal. The tests compare three things: the status
 * events the fixture collects, the flag and saved path in the local settings, and the files in the
 * log folder. A logger is created first and subscribed to afterwards, so nothing it raises during
 * creation appears in the event list. The clock is pinned, which makes the file names predictable.
 */
#include "Norvik.AmporaClientLibrary/Helpers/FileLogger.h"
#include "Platform/core/ObjectDisposedError.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/winrt/LocalDateTime.h"
#include "Platform/winrt/StorageFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using Helpers::FileLogger;
using Helpers::LoggingScenarioEventArgs;
using Type = Helpers::LoggingScenarioEventType;

// The odd casing is part of the stored key, and the folder, channel and session names share it.
// Correcting it here alone would look up keys the logger does not write.
constexpr const char* kFlag = "AmporaCLientLibrary_LoggingEnabled";
constexpr const char* kSavedPath = "AmporaCLientLibrary_LogFileGeneratedBeforeSuspend";

class FileLoggerTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // The last field counts 100-nanosecond units: 50'000 of them are 5 ms, which gives the 005
        // at the end of the expected stamps.
        TestClock().SetUtcNow(Platform::LocalDateTime{2030, 1, 1, 0, 0, 0, 50'000}.ToTimePoint());
    }

    // Runs even after a failed assertion, so a test that makes storage moves fail cannot pass the
    // fault on to the next one.
    void TearDown() override { Platform::SetStorageMoveFaultForTest(false); }

    std::shared_ptr<FileLogger> MakeLogger(std::string prefix = std::string(FileLogger::LibraryPrefix))
    {
        auto logger = FileLogger::Create(std::move(prefix));
        token = logger->AddStatusChanged([this](const FileLogger&, const LoggingScenarioEventArgs& args) {
            // Toggling and suspending are asynchronous, so an event may arrive on another thread.
            // Events() copies the list under the same lock.
            std::lock_guard lock(mutex);
            events.push_back(args);
        });
        return logger;
    }

    std::vector<LoggingScenarioEventArgs> Events()
    {
        std::lock_guard lock(mutex);
        return events;
    }

    std::vector<Type> Types()
    {
        std::vector<Type> types;
        for (const auto& e : Events()) {
            types.push_back(e.Type);
        }
        return types;
    }

    // An absent key gives nullopt, which compares unequal to a stored false. The tests can
    // therefore tell "never written" from "switched off".
    static std::optional<Platform::ApplicationDataValue> Stored(const std::string& key)
    {
        return Platform::ApplicationData::LocalSettings().Lookup(key);
    }

    static std::vector<std::string> LogFiles(const char* folder = "AmporaCLientLibrary_LogFiles")
    {
        std::vector<std::string> names;
        const auto path = std::filesystem::path(Platform::StorageFolder::LocalFolder().Path()) / folder;
        std::error_code error;
        // With the error code a missing folder yields an empty list instead of an exception. The
        // names are sorted afterwards because directory order is unspecified.
        for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::mutex mutex;
    std::vector<LoggingScenarioEventArgs> events;
    // The subscription lasts as long as this token. It is declared last and so destroyed first,
    // before the list and the mutex its handler uses.
    Platform::EventToken token;
};

TEST_F(FileLoggerTest, TimeStampHasTwoDigitFieldsAndMilliseconds)
{
    EXPECT_EQ(FileLogger::GetTimeStamp(), "300101-000000005");
    // Largest value in the time fields: 9'990'000 units are 999 ms, and the year 2099 shortens to
    // 99.
    TestClock().SetUtcNow(Platform::LocalDateTime{2099, 12, 31, 23, 59, 58, 9'990'000}.ToTimePoint());
    EXPECT_EQ(FileLogger::GetTimeStamp(), "991231-235958999");
}

TEST_F(FileLoggerTest, FirstStartStoresTheFlagAndLogs)
{
    auto logger = MakeLogger();
    // Without a stored flag logging starts switched on, and that default is written back at once.
    EXPECT_EQ(Stored(kFlag), Platform::ApplicationDataValue(true));
    EXPECT_TRUE(logger->IsLoggingEnabled());
    // No path was saved by a suspension, so resuming has nothing to report.
    Platform::AppLifecycle::RaiseResuming();
    EXPECT_TRUE(Events().empty());
}

TEST_F(FileLoggerTest, StoredFlagFalseKeepsLoggingOffButReportsASavedFileOnce)
{
    auto settings = Platform::ApplicationData::LocalSettings();
    settings.Insert(kFlag, false);
    settings.Insert(kSavedPath, std::string("C:\\old.etl"));
    auto logger = MakeLogger();
    EXPECT_FALSE(logger->IsLoggingEnabled());
    // Creation has already consumed the saved path, before the fixture could subscribe. A second
    // path is therefore planted below to make the event visible.
    EXPECT_FALSE(Stored(kSavedPath));
    settings.Insert(kSavedPath, std::string("C:\\again.etl"));
    Platform::AppLifecycle::RaiseResuming();
    // The first resume removes the key when it reports the file, so the second finds nothing and
    // one event remains.
    Platform::AppLifecycle::RaiseResuming();
    ASSERT_EQ(Types(), std::vector<Type>{Type::LogFileGeneratedAtSuspend});
    EXPECT_EQ(Events()[0].LogFilePath, "C:\\again.etl");
    EXPECT_FALSE(logger->IsLoggingEnabled());
}

TEST_F(FileLoggerTest, SuspendWhileOnThenResumeReportsTheSavedFile)
{
    auto logger = MakeLogger();
    logger->LogMessage("before suspension");
    // Suspending saves the session's file, stores its path and ends the session before the
    // deferral completes. Resuming does the reverse: it reports the path, removes the key and
    // starts logging again.
    const auto operation = Platform::AppLifecycle::RaiseSuspending();
    EXPECT_TRUE(operation->IsComplete());
    EXPECT_FALSE(logger->IsLoggingEnabled());
    ASSERT_EQ(LogFiles(), std::vector<std::string>{"Log-300101-000000005.etl"});
    const auto saved = Stored(kSavedPath);
    ASSERT_TRUE(saved && std::holds_alternative<std::string>(*saved));
    const std::string path = std::get<std::string>(*saved);
    EXPECT_EQ(std::filesystem::path(path).parent_path().filename(), "AmporaCLientLibrary_LogFiles");
    EXPECT_TRUE(std::filesystem::exists(path));
    // The flag keeps the state from before the suspension, although the session itself has
    // stopped. Storing false here would leave logging off after the resume.
    EXPECT_EQ(Stored(kFlag), Platform::ApplicationDataValue(true));
    EXPECT_TRUE(Events().empty()); // no LogFileGenerated while handing over

    Platform::AppLifecycle::RaiseResuming();
    EXPECT_TRUE(logger->IsLoggingEnabled());
    ASSERT_EQ(Types(), std::vector<Type>{Type::LogFileGeneratedAtSuspend});
    EXPECT_EQ(Events()[0].LogFilePath, path);
    EXPECT_FALSE(Stored(kSavedPath));
    // The file is counted once although no LogFileGenerated event was raised for it; the resume
    // reports it under its own event type.
    EXPECT_EQ(logger->LogFileGeneratedCount(), 1);
}

TEST_F(FileLoggerTest, SuspendWhileOffStoresFalseAndNoPath)
{
    auto logger = MakeLogger();
    EXPECT_FALSE(logger->ToggleLoggingEnabledDisabledAsync().get());
    // Planted to show that suspending with logging off also clears an older path, which a later
    // resume would otherwise report as new.
    Platform::ApplicationData::LocalSettings().Insert(kSavedPath, std::string("stale"));
    EXPECT_TRUE(Platform::AppLifecycle::RaiseSuspending()->IsComplete());
    EXPECT_EQ(Stored(kFlag), Platform::ApplicationDataValue(false));
    EXPECT_FALSE(Stored(kSavedPath));
}

TEST_F(FileLoggerTest, AFailingMoveDuringSuspensionStillCompletesTheDeferral)
{
    auto logger = MakeLogger();
    logger->LogMessage("kept");
    Platform::SetStorageMoveFaultForTest(true);
    const auto operation = Platform::AppLifecycle::RaiseSuspending();
    // An error while saving must not hold up the system's suspension. The logger also leaves its
    // preparing state, keeps its session running and stores no path, since no file was moved.
    EXPECT_TRUE(operation->IsComplete());
    EXPECT_FALSE(logger->IsPreparingForSuspend());
    EXPECT_TRUE(logger->IsLoggingEnabled());
    EXPECT_FALSE(Stored(kSavedPath));
}

TEST_F(FileLoggerTest, ToggleReportsBusyAroundItsEvents)
{
    auto logger = MakeLogger();
    logger->LogMessage("one line");
    EXPECT_FALSE(logger->ToggleLoggingEnabledDisabledAsync().get());
    // The busy events enclose the others: busy on, the saved file, the new state, busy off. The
    // file is reported before the state, so index 1 carries the path and index 2 the flag.
    ASSERT_EQ(Types(), (std::vector<Type>{Type::BusyStatusChanged, Type::LogFileGeneratedAtDisable,
                                          Type::LoggingEnabledDisabled, Type::BusyStatusChanged}));
    ASSERT_TRUE(Events()[1].LogFilePath.has_value());
    EXPECT_TRUE(std::filesystem::exists(*Events()[1].LogFilePath));
    EXPECT_FALSE(Events()[2].Enabled);
    EXPECT_EQ(Stored(kFlag), Platform::ApplicationDataValue(false));

    events.clear();
    EXPECT_TRUE(logger->ToggleLoggingEnabledDisabledAsync().get());
    // Switching on saves no file, so only three events come and the new state moves up to index 1.
    ASSERT_EQ(Types(), (std::vector<Type>{Type::BusyStatusChanged, Type::LoggingEnabledDisabled,
                                          Type::BusyStatusChanged}));
    EXPECT_TRUE(Events()[1].Enabled);
    EXPECT_EQ(Stored(kFlag), Platform::ApplicationDataValue(true));

    // Nothing recorded since: the session saves no file.
    events.clear();
    EXPECT_FALSE(logger->ToggleLoggingEnabledDisabledAsync().get());
    ASSERT_EQ(Types().size(), 4u);
    // An empty session still raises the file event, only without a path. Listeners have to check
    // LogFilePath before using it.
    EXPECT_EQ(Events()[1].Type, Type::LogFileGeneratedAtDisable);
    EXPECT_FALSE(Events()[1].LogFilePath.has_value());

    events.clear();
    // The toggle has already ended its busy phase, yet the assignment raises the event again: the
    // setter does not compare with the old value.
    logger->IsBusy(false);
    EXPECT_EQ(Types(), std::vector<Type>{Type::BusyStatusChanged});
}

TEST_F(FileLoggerTest, AFailedToggleClearsBusyAndKeepsTheSession)
{
    auto logger = MakeLogger();
    logger->LogMessage("kept");
    Platform::SetStorageMoveFaultForTest(true);
    EXPECT_THROW(logger->ToggleLoggingEnabledDisabledAsync().get(), std::runtime_error);
    EXPECT_FALSE(logger->IsBusy());
    // Only the busy pair is seen. The move fails before any file or state event, the error reaches
    // the caller through the future, and the session goes on.
    EXPECT_EQ(Types(), (std::vector<Type>{Type::BusyStatusChanged, Type::BusyStatusChanged}));
    EXPECT_TRUE(logger->IsLoggingEnabled());
}

TEST_F(FileLoggerTest, FilledFilesOfOneMillisecondGetSuffixesAndAreReported)
{
    auto logger = MakeLogger();
    const auto made = [this](const char* name) {
        const auto path = Root() / name;
        std::ofstream(path) << "recorded";
        return path;
    };
    logger->LogFileGeneratedHandler(made("a.etl"));
    // The clock stands still, so both files get the same stamp and the second needs the suffix -1.
    // It sorts first in the list because '-' comes before '.' in the character order.
    logger->LogFileGeneratedHandler(made("b.etl"));
    EXPECT_EQ(LogFiles(), (std::vector<std::string>{"Log-300101-000000005-1.etl", "Log-300101-000000005.etl"}));
    ASSERT_EQ(Types(), (std::vector<Type>{Type::LogFileGenerated, Type::LogFileGenerated}));
    EXPECT_NE(Events()[0].LogFilePath, Events()[1].LogFilePath);
    EXPECT_TRUE(std::filesystem::exists(*Events()[1].LogFilePath));
    EXPECT_EQ(logger->LogFileGeneratedCount(), 2);

    // While the suspension hands over: moved and counted, not reported.
    logger->IsPreparingForSuspend(true);
    // The handler checks the preparing state when it is called, so the flag has to be set before
    // the call and cleared after it.
    logger->LogFileGeneratedHandler(made("c.etl"));
    logger->IsPreparingForSuspend(false);
    EXPECT_EQ(LogFiles().size(), 3u);
    EXPECT_EQ(Events().size(), 2u);
    EXPECT_EQ(logger->LogFileGeneratedCount(), 3);

    // A failing move is absorbed; the file stays where it was.
    Platform::SetStorageMoveFaultForTest(true);
    const auto stays = made("d.etl");
    EXPECT_NO_THROW(logger->LogFileGeneratedHandler(stays));
    EXPECT_TRUE(std::filesystem::exists(stays));
    EXPECT_EQ(Events().size(), 2u);
}

TEST_F(FileLoggerTest, ADestroyedLoggerIsNotCalled)
{
    auto logger = MakeLogger();
    // Neither the fixture nor the lifecycle events may keep the logger alive. Once it is gone,
    // suspending completes at once and leaves no file.
    logger.reset();
    const auto operation = Platform::AppLifecycle::RaiseSuspending();
    EXPECT_TRUE(operation->IsComplete());
    Platform::AppLifecycle::RaiseResuming();
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(LogFiles().empty());
}

TEST_F(FileLoggerTest, ADisposedLoggerRefusesWork)
{
    auto logger = MakeLogger();
    logger->Dispose();
    EXPECT_FALSE(logger->IsLoggingEnabled());
    try {
        logger->StartLogging();
        FAIL() << "StartLogging ran after disposal";
    } catch (const Platform::ObjectDisposedError& error) {
        // The error names the logging scenario, not the class, so callers that match on the name
        // depend on this text.
        EXPECT_EQ(error.ObjectName(), "LoggingScenario");
    }
    EXPECT_THROW(logger->ResumeLoggingIfApplicable(), Platform::ObjectDisposedError);
    // Calling get() inside the check covers both ways of failing: a throw from the call itself and
    // one carried by the future.
    EXPECT_THROW(logger->ToggleLoggingEnabledDisabledAsync().get(), Platform::ObjectDisposedError);
    EXPECT_THROW(logger->PrepareToSuspendAsync().get(), Platform::ObjectDisposedError);
    // Unlike direct calls, lifecycle events pass a disposed logger silently; a throw here would
    // disturb the suspension.
    EXPECT_TRUE(Platform::AppLifecycle::RaiseSuspending()->IsComplete());
    Platform::AppLifecycle::RaiseResuming();
    EXPECT_TRUE(Events().empty());
}

TEST_F(FileLoggerTest, EachPrefixKeepsItsOwnNames)
{
    auto library = MakeLogger();
    EXPECT_EQ(library->CHANNEL_NAME(), "AmporaCLientLibrary_Channel");
    EXPECT_EQ(library->SESSION_NAME(), "AmporaCLientLibrary_Session");
    EXPECT_EQ(&FileLogger::Instance(), &FileLogger::Instance());
    EXPECT_EQ(FileLogger::Instance().Prefix(), "AmporaCLientLibrary_");

    // Switches off the library's flag only. The second logger finds no flag under its own prefix
    // and therefore starts switched on.
    EXPECT_FALSE(library->ToggleLoggingEnabledDisabledAsync().get());
    auto other = FileLogger::Create("NorvikAmpora_");
    EXPECT_TRUE(other->IsLoggingEnabled());
    EXPECT_EQ(Stored("NorvikAmpora_LoggingEnabled"), Platform::ApplicationDataValue(true));
    EXPECT_EQ(Stored(kFlag), Platform::ApplicationDataValue(false));
    other->LogMessage("other");
    EXPECT_FALSE(other->ToggleLoggingEnabledDisabledAsync().get());
    EXPECT_EQ(LogFiles("NorvikAmpora_LogFiles").size(), 1u);
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
