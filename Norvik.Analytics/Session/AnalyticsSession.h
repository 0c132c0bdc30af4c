// The entry point of the managed analytics client: one application session
// that registers data classes, collects events in memory and sends them as one
// message, and passes consent requests to its emitter. One thread at a time.
//
// Registration and collection never fail: failures become result codes
// (ExceptionToErrorCode). Construction raises std::invalid_argument for an
// empty name or version, a user id that is not a GUID ("UserID must be a
// GUID"), or an emitter type this platform lacks.
#pragma once

#include "Norvik.Analytics/Consent/ConsentObject.h"
#include "Norvik.Analytics/Emitters/AbstractDataEmitter.h"
#include "Norvik.Analytics/Session/AppSession.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Norvik::Analytics::Session {

enum class DataEmitterType : std::int32_t { Console = 0, NamedPipe = 1, File = 2, RPC = 3 };

class IAnalyticsSession {
public:
    virtual ~IAnalyticsSession() = default;
    virtual std::int32_t RegisterDataClass(const DataClassType* dataClassType) = 0;
    virtual std::int32_t RegisterDataClass(const std::vector<const DataClassType*>* dataClassTypes) = 0;
    virtual std::int32_t CollectEvent(const BaseDataClass* event) = 0;
    virtual std::int32_t SendEvents() = 0;
    virtual std::int32_t GetConsent(std::optional<Consent::ConsentObject>& consent) = 0;
    virtual std::int32_t SetConsent(const Consent::ProcessingPermissions& permissions) = 0;
    virtual std::int32_t GetPrivacyDocuments(std::optional<Consent::PrivacyDocuments>& documents) = 0;
};

class AnalyticsSession final : public IAnalyticsSession {
public:
    AnalyticsSession(const std::optional<std::string>& appName, const std::optional<std::string>& appVersion,
                     DataEmitterType emitterType, const std::optional<std::string>& userId,
                     const std::optional<std::string>& initiated);

    std::int32_t RegisterDataClass(const DataClassType* dataClassType) override;
    std::int32_t RegisterDataClass(const std::vector<const DataClassType*>* dataClassTypes) override;
    std::int32_t CollectEvent(const BaseDataClass* event) override;
    std::int32_t SendEvents() override;
    void RefreshSession();
    std::int32_t SetStartTime(const Platform::LocalDateTime& time);
    std::int32_t SetEndTime(const Platform::LocalDateTime& time);
    void SetAppSessionInitiated(const std::optional<std::string>& initiated);

    std::int32_t GetConsent(std::optional<Consent::ConsentObject>& consent) override;
    std::int32_t SetConsent(const Consent::ProcessingPermissions& permissions) override;
    std::int32_t GetPrivacyDocuments(std::optional<Consent::PrivacyDocuments>& documents) override;

    static std::optional<DataClassInfo> GetClassInfo(const DataClassType& type);
    const AppSession& CurrentAppSession() const { return appSession; }

private:
    void InitAppSession(const std::string& appName, const std::string& appVersion,
                        const std::optional<std::string>& userId, const std::optional<std::string>& initiated);
    static bool ValidateUserIdIsGuid(const std::optional<std::string>& userId);
    static bool AreTypesValid(const std::vector<const DataClassType*>& types);
    std::string GetAppSession();
    static std::string GetEventData(const BaseDataClass& event);
    const std::string& AppName() const;

    AppSession appSession;
    std::vector<std::string> events;
    std::unique_ptr<AbstractDataEmitter> dataEmitter;
    std::optional<Platform::LocalDateTime> customSessionEndTime;
    bool customUserIdProvided = false;
};

} // namespace Norvik::Analytics::Session
