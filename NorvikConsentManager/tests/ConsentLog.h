// The consent screens' log lines, as a trace session listening to the source sees them.
#pragma once

#include "NorvikConsentManager/Logger.h"
#include "Platform/tracing/TraceSession.h"

#include <string>
#include <string_view>
#include <vector>

namespace NorvikConsentManager::Testing {

class ConsentLog {
public:
    ConsentLog() { session_.EnableProvider(LoggerSourceName); }

    // Messages of the error events (id 4).
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> lines;
        for (const auto& event : session_.EventsOf(LoggerSourceName))
            if (event.id == 4)
                lines.push_back(event.Message());
        return lines;
    }
    // Error lines that begin with `prefix`.
    std::size_t ErrorsStartingWith(std::string_view prefix) const
    {
        std::size_t count = 0;
        for (const auto& line : Errors())
            count += line.starts_with(prefix) ? 1 : 0;
        return count;
    }
    Platform::Tracing::TraceSession& Session() { return session_; }

private:
    Platform::Tracing::TraceSession session_;
};

} // namespace NorvikConsentManager::Testing
