// An emitter that writes each message to the console and acknowledges it:
// every request succeeds, and consent and documents stay empty.
#pragma once

#include "Norvik.Analytics/Emitters/AbstractDataEmitter.h"

namespace Norvik::Analytics {

class ConsoleDataEmitter final : public AbstractDataEmitter {
public:
    std::int32_t Open() override { return 0; }
    std::int32_t Close() override { return 0; }
    std::string Send(const std::string& message, std::int32_t& status) override;

    std::int32_t SendRegistration(const std::string& appName, const std::vector<std::string>& declarations) override;
    std::int32_t SendEvents(const std::string& appName, const std::string& message) override;
    std::int32_t SetConsent(const std::string& appName, const Consent::ProcessingPermissions& permissions) override;
    std::int32_t GetConsent(const std::string& appName, std::string& consentJson) override;
    std::int32_t GetPrivacyDocuments(const std::string& appName, std::string& documentsJson) override;
};

} // namespace Norvik::Analytics
