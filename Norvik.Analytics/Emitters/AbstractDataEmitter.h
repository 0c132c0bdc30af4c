// The request logic shared by the emitters. Each request opens, connects its
// application, runs its own exchange and closes again (Channel::Do); derived
// emitters supply Open, Close and Send, and may serialise whole requests.
#pragma once

#include "Norvik.Analytics/Emitters/EmitterInterfaces.h"

#include <functional>
#include <mutex>
#include <string>

namespace Norvik::Analytics {

class AbstractDataEmitter : public IEmitterAnalytics, public IEmitterConsent {
public:
    std::int32_t SendRegistration(const std::string& appName, const std::vector<std::string>& declarations) override;
    std::int32_t SendEvents(const std::string& appName, const std::string& message) override;
    std::int32_t SetConsent(const std::string& appName, const Consent::ProcessingPermissions& permissions) override;
    std::int32_t GetConsent(const std::string& appName, std::string& consentJson) override;
    std::int32_t GetPrivacyDocuments(const std::string& appName, std::string& documentsJson) override;

    // Open, then the connect step.
    std::int32_t OpenAndConnect(const std::string& appName);

    virtual std::int32_t Open() = 0;
    virtual std::int32_t Close() = 0;
    virtual std::string Send(const std::string& message, std::int32_t& status) = 0;

protected:
    // Held for a whole request; an emitter whose connection is shared returns
    // the lock that all its sharers take. None by default.
    virtual std::unique_lock<std::mutex> LockRequest() { return {}; }

    class Channel {
    public:
        Channel(AbstractDataEmitter& emitter, const std::string& appName) : Emitter(emitter), AppName(appName) {}
        ~Channel();
        Channel(const Channel&) = delete;
        Channel& operator=(const Channel&) = delete;

        // Open, connect, then `exchange`; closes afterwards once connected.
        std::int32_t Do(const std::function<std::int32_t()>& exchange);

        AbstractDataEmitter& Emitter;
        const std::string& AppName;
        bool Success = false;
    };

private:
    std::int32_t SendConnect(const std::string& appName);
    // The consent and documents requests: `token` marks a good reply, and
    // appName + token is cut out of it.
    std::int32_t FetchRecord(const std::string& appName, const std::string& request, std::string_view token,
                             std::string& out);
};

} // namespace Norvik::Analytics
