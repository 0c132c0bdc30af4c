// The application's diagnostic log: the client library's file logger under
// the prefix "NorvikAmpora_" (channel "NorvikAmpora_Channel", session
// "NorvikAmpora_Session", folder "NorvikAmpora_LogFiles", local settings
// "NorvikAmpora_LoggingEnabled" and "NorvikAmpora_LogFileGeneratedBeforeSuspend"),
// made on first use, with its own message numbers and warning filter.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/FileLogger.h"
#include "Platform/tracing/LoggingChannel.h"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

using AmporaClientLibrary::Helpers::LoggingScenarioEventArgs;
using AmporaClientLibrary::Helpers::LoggingScenarioEventType;

class FileLogger {
public:
    using Logger = AmporaClientLibrary::Helpers::FileLogger;

    static constexpr std::string_view Prefix = "NorvikAmpora_";

    // The application's logger, made (and resumed from the local settings) on first use.
    static Logger& Instance();

    // "Message=N: text" at `level`; N counts this logger's messages from 1.
    static void Log(std::string_view message, Platform::Tracing::LoggingLevel level);
    // At warning level, unless LogLevel is above warning (2).
    static void LogWarning(std::string_view message);

    static inline std::atomic<std::int32_t> MessageIndex{0};
    static inline std::atomic<std::int32_t> LogLevel{0};
};

} // namespace Norvik::AmporaClient::Helpers
