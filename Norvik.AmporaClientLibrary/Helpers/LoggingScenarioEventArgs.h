// The status reports of the file logger.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Norvik::AmporaClientLibrary::Helpers {

enum class LoggingScenarioEventType : std::int32_t {
    BusyStatusChanged = 0,
    LogFileGenerated = 1,
    LogFileGeneratedAtDisable = 2,
    LogFileGeneratedAtSuspend = 3,
    LoggingEnabledDisabled = 4,
};

// Type decides which other members mean something. LogFilePath belongs to the file reports and may
// be none there, when the session saved no file.
class LoggingScenarioEventArgs {
public:
    explicit LoggingScenarioEventArgs(LoggingScenarioEventType type) : Type(type) {}
    LoggingScenarioEventArgs(LoggingScenarioEventType type, std::optional<std::string> logFilePath)
        : Type(type), LogFilePath(std::move(logFilePath))
    {
    }
    // Used for LoggingEnabledDisabled alone. In all other reports Enabled keeps its default false,
    // even while logging is on.
    explicit LoggingScenarioEventArgs(bool enabled) : Type(LoggingScenarioEventType::LoggingEnabledDisabled), Enabled(enabled)
    {
    }

    LoggingScenarioEventType Type;
    std::optional<std::string> LogFilePath;
    bool Enabled = false;
};

} // namespace Norvik::AmporaClientLibrary::Helpers
