/*
 * Passes each message to the sinks of the sessions that hold the channel, filtered by the level
 * each session asked for. Attach and Close change the target list under mutex_, and LogMessage
 * copies the matching sinks out of it before writing. Handlers are raised only after mutex_ is
 * released, since Enabled() and Level() lock it themselves.
 */
#include "Platform/tracing/LoggingChannel.h"

#include "Platform/tracing/FileLoggingSession.h"

namespace Platform::Tracing {

namespace {

const char* LevelName(LoggingLevel level)
{
    switch (level) {
    case LoggingLevel::Verbose: return "Verbose";
    case LoggingLevel::Information: return "Information";
    case LoggingLevel::Warning: return "Warning";
    case LoggingLevel::Error: return "Error";
    case LoggingLevel::Critical: return "Critical";
    }
    return "Unknown";
}

} // namespace

LoggingChannel::LoggingChannel(std::string name) : name_(std::move(name)) {}

LoggingChannel::~LoggingChannel() = default;

bool LoggingChannel::Enabled() const
{
    std::lock_guard lock(mutex_);
    if (closed_) {
        return false;
    }
    for (const auto& target : targets_) {
        if (auto sink = target.sink.lock(); sink && !sink->closed) {
            return true;
        }
    }
    return false;
}

LoggingLevel LoggingChannel::Level() const
{
    std::lock_guard lock(mutex_);
    // The result is the most detailed level a live target wants: targets at Warning (2) and
    // Information (1) give Information. Without a live target it stays Critical.
    auto level = LoggingLevel::Critical;
    for (const auto& target : targets_) {
        if (!target.sink.expired() && target.level < level) {
            level = target.level;
        }
    }
    return level;
}

EventToken LoggingChannel::AddLoggingEnabled(std::function<void(bool, LoggingLevel)> handler)
{
    return loggingEnabled_.Add(std::move(handler));
}

void LoggingChannel::LogMessage(std::string_view text, LoggingLevel level)
{
    std::vector<std::shared_ptr<Detail::SessionSink>> sinks;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        for (const auto& target : targets_) {
            // A target at Warning (2) takes Error (3) but not Information (1).
            if (level >= target.level) {
                if (auto sink = target.sink.lock()) {
                    // The shared pointer keeps the sink alive after mutex_ is released, even if
                    // its session is destroyed meanwhile.
                    sinks.push_back(std::move(sink));
                }
            }
        }
    }
    const std::string line = std::string(LevelName(level)) + "\t" + name_ + "\t" + std::string(text);
    for (const auto& sink : sinks) {
        std::lock_guard lock(sink->mutex);
        // The session may have closed since the sinks were collected; checking under the sink's
        // own mutex keeps late lines out.
        if (!sink->closed) {
            sink->lines.push_back(line);
        }
    }
}

void LoggingChannel::Close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    targets_.clear();
}

void LoggingChannel::Attach(const std::shared_ptr<Detail::SessionSink>& sink, LoggingLevel level)
{
    {
        std::lock_guard lock(mutex_);
        // Removing the entry for the same sink makes a repeated add replace the level instead of
        // recording each message twice. Entries of ended sessions are dropped on the way.
        std::erase_if(targets_, [&](const Target& target) {
            auto held = target.sink.lock();
            return !held || held == sink;
        });
        targets_.push_back({sink, level});
    }
    loggingEnabled_.Raise(true, Level());
}

void LoggingChannel::SinkClosed()
{
    // Enabled() is asked again because another session may still hold the channel.
    loggingEnabled_.Raise(Enabled(), Level());
}

} // namespace Platform::Tracing
