// A diagnostic logger: one named logging channel recorded, while logging is
// on, by a file logging session whose files are moved into a folder of the
// local folder under time-stamped names. The on/off state and the file saved
// at the last suspension live in the local settings, so logging resumes after
// a suspension or restart. Every name and key starts with the logger's prefix;
// the library's own logger (Instance) uses "AmporaCLientLibrary_".
//
// Make it with Create: the platform's notifications hold it weakly, through
// tokens, so a destroyed logger is never called. Handlers started by the
// platform (a filled file, the suspension) catch every failure, and the
// suspension's deferral is always completed. A file never replaces another:
// a taken time-stamped name gets a suffix "-1", "-2", ...
//
// After Dispose, StartLogging and ResumeLoggingIfApplicable throw, and the
// toggle and the suspension hand-over fail their task, with
// Platform::ObjectDisposedError for "LoggingScenario".
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/LoggingScenarioEventArgs.h"
#include "Platform/async/Task.h"
#include "Platform/core/EventSource.h"
#include "Platform/tracing/FileLoggingSession.h"
#include "Platform/tracing/LoggingChannel.h"
#include "Platform/winrt/AppLifecycle.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::Helpers {

class FileLogger : public std::enable_shared_from_this<FileLogger> {
public:
    using StatusHandler = std::function<void(const FileLogger&, const LoggingScenarioEventArgs&)>;

    static constexpr std::string_view LibraryPrefix = "AmporaCLientLibrary_";

    // Subscribes to the platform and resumes logging from the local settings.
    static std::shared_ptr<FileLogger> Create(std::string prefix);
    // The library's logger, made on first use.
    static FileLogger& Instance();
    ~FileLogger();
    FileLogger(const FileLogger&) = delete;
    FileLogger& operator=(const FileLogger&) = delete;

    const std::string& Prefix() const { return prefix_; }
    std::string CHANNEL_NAME() const { return prefix_ + "Channel"; }
    std::string SESSION_NAME() const { return prefix_ + "Session"; }
    std::string OUR_SAMPLE_APP_LOG_FILE_FOLDER_NAME() const { return prefix_ + "LogFiles"; }
    std::string LOGGING_ENABLED_SETTING_KEY_NAME() const { return prefix_ + "LoggingEnabled"; }
    std::string LOGFILEGEN_BEFORE_SUSPEND_SETTING_KEY_NAME() const { return prefix_ + "LogFileGeneratedBeforeSuspend"; }

    // "YYMMDD-HHMMSSmmm" of the local time now.
    static std::string GetTimeStamp();

    void StartLogging();
    Platform::Task<bool> ToggleLoggingEnabledDisabledAsync();
    Platform::Task<void> PrepareToSuspendAsync();
    void ResumeLoggingIfApplicable();
    // The moved file's full path, or none when the session saved no file.
    Platform::Task<std::optional<std::string>> CloseSessionSaveFinalLogFile();

    void LogFileGeneratedHandler(const std::filesystem::path& file);
    void OnChannelLoggingEnabled(bool enabled, Platform::Tracing::LoggingLevel level);
    void OnAppSuspending(const std::shared_ptr<Platform::SuspendingOperation>& operation);
    void OnAppResuming();

    bool IsBusy() const { return isBusy_; }
    // Raises BusyStatusChanged also when the value does not change.
    void IsBusy(bool value);
    std::int32_t LogFileGeneratedCount() const { return logFileGeneratedCount_; }
    void LogFileGeneratedCount(std::int32_t value) { logFileGeneratedCount_ = value; }
    bool IsPreparingForSuspend() const { return isPreparingForSuspend_; }
    void IsPreparingForSuspend(bool value) { isPreparingForSuspend_ = value; }
    bool IsLoggingEnabled() const;

    [[nodiscard]] Platform::EventToken AddStatusChanged(StatusHandler handler);

    void LogMessage(std::string_view text) { channel_->LogMessage(text); }
    // "Message=N: text" on this logger's channel at `level`, N the next value
    // of `messageIndex` (each logger form keeps its own count). A message
    // after Dispose is dropped, unnumbered.
    void LogNumbered(std::string_view message, Platform::Tracing::LoggingLevel level,
                     std::atomic<std::int32_t>& messageIndex);
    void CheckDisposed() const;
    // Ends the session without saving and closes the channel; only the first
    // call does anything.
    void Dispose();
    // The first call marks the logger disposed; with `disposing` it also
    // closes the channel and the session.
    void Dispose(bool disposing);

    // Messages written so far by this process; the first is number 1.
    static inline std::atomic<std::int32_t> MessageIndex{0};
    // The lowest level LogWarning passes on (warnings are level 2).
    static inline std::atomic<std::int32_t> LogLevel{0};
    // "Message=N: text" on the library logger's channel at `level`, the logger
    // made on first use. A message after Dispose is dropped, unnumbered.
    static void Log(std::string_view message, Platform::Tracing::LoggingLevel level);
    static void LogWarning(std::string_view message);

private:
    explicit FileLogger(std::string prefix);
    void Subscribe();

    struct Session {
        std::unique_ptr<Platform::Tracing::FileLoggingSession> session;
        // Declared last: removed before the session goes.
        Platform::EventToken logFileGenerated;
    };

    std::shared_ptr<Session> CurrentSession() const;
    void DropSession();
    void RaiseStatus(const LoggingScenarioEventArgs& args) const;
    Platform::Task<std::string> MoveIntoLogFolder(std::filesystem::path file);
    // Started by the platform: each holds the logger and catches every failure.
    static Platform::Task<void> MoveGeneratedFile(std::shared_ptr<FileLogger> self, std::filesystem::path file);
    static Platform::Task<void> SuspendAndComplete(std::shared_ptr<FileLogger> self,
                                                   std::shared_ptr<Platform::SuspendingDeferral> deferral);

    std::string prefix_;
    std::shared_ptr<Platform::Tracing::LoggingChannel> channel_;
    mutable std::mutex sessionMutex_;
    std::shared_ptr<Session> session_;
    std::atomic<bool> isChannelEnabled_{false};
    std::atomic<Platform::Tracing::LoggingLevel> channelLoggingLevel_{Platform::Tracing::LoggingLevel::Verbose};
    std::atomic<bool> isPreparingForSuspend_{false};
    std::atomic<bool> isBusy_{false};
    std::atomic<std::int32_t> logFileGeneratedCount_{0};
    std::atomic<bool> isDisposed_{false};
    std::mutex logMutex_;
    Platform::EventSource<const FileLogger&, const LoggingScenarioEventArgs&> statusChanged_;
    // Declared last: removed first, before what their handlers reach.
    Platform::EventToken channelEnabledToken_;
    Platform::EventToken suspendingToken_;
    Platform::EventToken resumingToken_;
};

} // namespace Norvik::AmporaClientLibrary::Helpers
