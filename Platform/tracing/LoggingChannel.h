// A named logging channel (Windows.Foundation.Diagnostics.LoggingChannel):
// messages go to every file logging session the channel was added to, at the
// level that session takes. The channel reports when a session enables it
// (with the session's level) and when the last one lets it go.
#pragma once

#include "Platform/core/EventSource.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Tracing {

enum class LoggingLevel : std::int32_t { Verbose = 0, Information = 1, Warning = 2, Error = 3, Critical = 4 };

namespace Detail {
struct SessionSink;
} // namespace Detail

class LoggingChannel {
public:
    explicit LoggingChannel(std::string name);
    ~LoggingChannel();
    LoggingChannel(const LoggingChannel&) = delete;
    LoggingChannel& operator=(const LoggingChannel&) = delete;

    const std::string& Name() const { return name_; }
    bool Enabled() const;
    LoggingLevel Level() const;

    // (enabled, level); runs on the thread that adds or closes the session.
    [[nodiscard]] EventToken AddLoggingEnabled(std::function<void(bool, LoggingLevel)> handler);

    void LogMessage(std::string_view text, LoggingLevel level = LoggingLevel::Verbose);
    // Stops sending; later messages go nowhere.
    void Close();

private:
    friend class FileLoggingSession;
    void Attach(const std::shared_ptr<Detail::SessionSink>& sink, LoggingLevel level);
    void SinkClosed();

    struct Target {
        std::weak_ptr<Detail::SessionSink> sink;
        LoggingLevel level;
    };

    std::string name_;
    mutable std::mutex mutex_;
    std::vector<Target> targets_;
    bool closed_ = false;
    EventSource<bool, LoggingLevel> loggingEnabled_;
};

} // namespace Platform::Tracing
