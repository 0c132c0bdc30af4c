// The consent screens' event-trace log: one source, "NorvikPrivacyConsentUI",
// written only while a trace session listens to it. Any thread may log.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/tracing/EventProvider.h"

#include <string_view>

namespace NorvikConsentManager {

inline constexpr std::string_view LoggerSourceName = "NorvikPrivacyConsentUI";
// {EBDDF505-B2C5-48C5-811A-AE27CF6B8CD5}
inline constexpr GUID LoggerSourceId{0xEBDDF505, 0xB2C5, 0x48C5, {0x81, 0x1A, 0xAE, 0x27, 0xCF, 0x6B, 0x8C, 0xD5}};

class Logger {
public:
    // Made on first use; concurrent first uses get the one instance.
    static Logger& Instance();

    void LogVerbose(std::string_view message) noexcept;
    void LogInfo(std::string_view message) noexcept;
    void LogWarning(std::string_view message) noexcept;
    void LogError(std::string_view message) noexcept;
    void LogInEventViewerOperational(std::string_view message) noexcept;
    void LogInEventViewerAdmin(std::string_view message) noexcept;

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    Logger();
    void Write(int id, Platform::Tracing::EventLevel level, Platform::Tracing::EventChannel channel,
               std::string_view message) noexcept;

    Platform::Tracing::EventProvider provider_;
};

} // namespace NorvikConsentManager
