// A file logging session (Windows.Foundation.Diagnostics.FileLoggingSession):
// records the channels added to it and saves what it recorded as a readable
// text file (one line per message: level, channel, text). Files are made
// under <state root>/tracing/sessions and handed over by path; the receiver
// moves them where it wants.
#pragma once

#include "Platform/async/Task.h"
#include "Platform/core/EventSource.h"
#include "Platform/tracing/LoggingChannel.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Platform::Tracing {

namespace Detail {

struct SessionSink {
    std::mutex mutex;
    std::vector<std::string> lines;
    bool closed = false;
};

} // namespace Detail

class FileLoggingSession {
public:
    explicit FileLoggingSession(std::string name);
    // Closes without saving.
    ~FileLoggingSession();
    FileLoggingSession(const FileLoggingSession&) = delete;
    FileLoggingSession& operator=(const FileLoggingSession&) = delete;

    const std::string& Name() const { return name_; }

    // Messages of `channel` at `level` or above; adding again changes the level.
    void AddLoggingChannel(const std::shared_ptr<LoggingChannel>& channel, LoggingLevel level = LoggingLevel::Verbose);

    // Ends the session. The saved file, or none when nothing was recorded
    // since the last file. Fails when the file cannot be written.
    Task<std::optional<std::filesystem::path>> CloseAndSaveToFileAsync();

    // Raised with a full file's path while the session goes on.
    [[nodiscard]] EventToken AddLogFileGenerated(std::function<void(const std::filesystem::path&)> handler);

    // The session "fills" a file now: what it holds is saved and handed over.
    void RaiseLogFileGeneratedForTest();

private:
    [[nodiscard]] std::optional<std::filesystem::path> SaveRecorded();
    void Close();

    std::string name_;
    std::shared_ptr<Detail::SessionSink> sink_;
    std::mutex channelsMutex_;
    std::vector<std::weak_ptr<LoggingChannel>> channels_;
    EventSource<const std::filesystem::path&> logFileGenerated_;
};

} // namespace Platform::Tracing
