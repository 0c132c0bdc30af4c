// What the analytics session and the consent readers ask of an emitter. Every
// outcome is a result code (AnalyticsResult); out texts stay empty unless the
// request succeeded.
#pragma once

#include "Norvik.Analytics/Consent/ProcessingPermissions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Norvik::Analytics {

class IEmitterAnalytics {
public:
    virtual ~IEmitterAnalytics() = default;
    virtual std::int32_t SendRegistration(const std::string& appName, const std::vector<std::string>& declarations) = 0;
    virtual std::int32_t SendEvents(const std::string& appName, const std::string& message) = 0;
};

class IEmitterConsent {
public:
    virtual ~IEmitterConsent() = default;
    virtual std::int32_t SetConsent(const std::string& appName, const Consent::ProcessingPermissions& permissions) = 0;
    virtual std::int32_t GetConsent(const std::string& appName, std::string& consentJson) = 0;
    virtual std::int32_t GetPrivacyDocuments(const std::string& appName, std::string& documentsJson) = 0;
};

} // namespace Norvik::Analytics
