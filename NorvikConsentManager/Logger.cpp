/*
 * Sends the log lines to one process-wide event provider. Each Log method fixes an event id, a
 * level and a channel and passes the text to Write, which drops it when nobody listens at that
 * level. Nothing thrown on the way reaches the caller, so logging from a catch block is possible.
 */
#include "NorvikConsentManager/Logger.h"

#include <string>
#include <vector>

namespace NorvikConsentManager {

using Platform::Tracing::EventChannel;
using Platform::Tracing::EventLevel;

Logger& Logger::Instance()
{
    // A function-local static: its construction runs once even when first uses race.
    static Logger instance;
    return instance;
}

Logger::Logger() : provider_(std::string(LoggerSourceName), LoggerSourceId) {}

void Logger::Write(int id, EventLevel level, EventChannel channel, std::string_view message) noexcept
{
    // Asked before the text is copied, so an unheard line costs no allocation.
    if (!provider_.IsEnabled(level))
        return;
    try {
        provider_.WriteEvent(id, level, channel, std::vector<std::string>{std::string(message)});
    } catch (...) {
        // Out of memory while logging: the line is lost.
    }
}

// The id tells the methods apart: LogInfo and both event viewer methods share the Informational
// level. Readers such as the tests' ConsentLog select by id, so keep the numbers stable.
void Logger::LogVerbose(std::string_view message) noexcept { Write(1, EventLevel::Verbose, EventChannel::None, message); }
void Logger::LogInfo(std::string_view message) noexcept { Write(2, EventLevel::Informational, EventChannel::None, message); }
void Logger::LogWarning(std::string_view message) noexcept { Write(3, EventLevel::Warning, EventChannel::None, message); }
void Logger::LogError(std::string_view message) noexcept { Write(4, EventLevel::Error, EventChannel::None, message); }

void Logger::LogInEventViewerOperational(std::string_view message) noexcept
{
    Write(5, EventLevel::Informational, EventChannel::Operational, message);
}

void Logger::LogInEventViewerAdmin(std::string_view message) noexcept
{
    Write(6, EventLevel::Informational, EventChannel::Admin, message);
}

} // namespace NorvikConsentManager
