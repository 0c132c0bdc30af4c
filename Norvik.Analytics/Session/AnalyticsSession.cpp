/*
 * Runs one application session: it validates and serializes data classes and events, keeps the
 * event texts in memory and hands finished messages to an emitter chosen at construction.
 * CollectEvent appends to `events`; SendEvents wraps them with the session record, empties the
 * list, sends, and starts a new session through RefreshSession. These steps share the start time,
 * custom end time and ids, so times must be set before the send they are meant for. Nothing here
 * locks.
 */
#include "Norvik.Analytics/Session/AnalyticsSession.h"

#include "Norvik.Analytics/DataClasses/DataClassJsonSerializer.h"
#include "Norvik.Analytics/DataClasses/DataClassTypeJsonSerializer.h"
#include "Norvik.Analytics/DataClasses/DataClassValidators.h"
#include "Norvik.Analytics/Emitters/ConsoleDataEmitter.h"
#include "Norvik.Analytics/Emitters/RpcDataEmitter.h"
#include "Norvik.Analytics/Session/ExceptionToErrorCode.h"
#include "Norvik.Analytics/Session/OperatingSystemVersion.h"
#include "Platform/core/Guid.h"

#include <chrono>
#include <limits>
#include <stdexcept>

namespace Norvik::Analytics::Session {

namespace {

constexpr std::int32_t kArgumentError = 2;
constexpr std::int32_t kGenericError = 1;

std::string NewGuidText()
{
    return Platform::FormatGuid(Platform::NewGuid());
}

// Whole seconds from `from` to `to`, truncated toward zero, held to 32 bits.
std::int64_t WholeSeconds(const Platform::LocalDateTime& from, const Platform::LocalDateTime& to)
{
    // Truncation makes a difference under a second count as zero: -500 ms gives 0, -1500 ms gives
    // -1. GetAppSession checks the range before narrowing.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(to.ToTimePoint() - from.ToTimePoint());
    return seconds.count();
}

std::unique_ptr<AbstractDataEmitter> MakeEmitter(DataEmitterType type)
{
    switch (type) {
    case DataEmitterType::RPC: return std::make_unique<RpcDataEmitter>();
    case DataEmitterType::NamedPipe:
        throw std::invalid_argument("DataEmitterType.NamedPipe is not supported on UAP applications");
    case DataEmitterType::File:
        throw std::invalid_argument("DataEmitterType.FileDataEmitter is not supported on UAP applications");
    // A value outside the enum, such as 7, also lands here.
    default: return std::make_unique<ConsoleDataEmitter>();
    }
}

} // namespace

AnalyticsSession::AnalyticsSession(const std::optional<std::string>& appName,
                                   const std::optional<std::string>& appVersion, DataEmitterType emitterType,
                                   const std::optional<std::string>& userId,
                                   const std::optional<std::string>& initiated)
{
    if (!appName || appName->empty() || !appVersion || appVersion->empty())
        throw std::invalid_argument("");
    // The emitter comes before the session record, so an unsupported type is reported ahead of a
    // bad user id.
    dataEmitter = MakeEmitter(emitterType);
    InitAppSession(*appName, *appVersion, userId, initiated);
}

// Three outcomes: an empty text means no id was given (false), a GUID is accepted (true), and a
// missing value or other text throws.
bool AnalyticsSession::ValidateUserIdIsGuid(const std::optional<std::string>& userId)
{
    if (userId && userId->empty())
        return false;
    if (userId && Platform::ParseGuid(*userId))
        return true;
    throw std::invalid_argument("UserID must be a GUID");
}

void AnalyticsSession::InitAppSession(const std::string& appName, const std::string& appVersion,
                                      const std::optional<std::string>& userId,
                                      const std::optional<std::string>& initiated)
{
    customUserIdProvided = ValidateUserIdIsGuid(userId);
    appSession = AppSession();
    appSession.AppName = appName;
    appSession.AppVersion = appVersion;
    appSession.SessionId = NewGuidText();
    appSession.UserId = customUserIdProvided ? *userId : NewGuidText();
    appSession.OperatingSystem = OperatingSystemVersion();
    appSession.TestFlag = "Production";
    appSession.DateTime = Platform::LocalDateTime::Now();
    appSession.Initiated = initiated;
}

const std::string& AnalyticsSession::AppName() const
{
    // Dereferencing holds because the constructor refuses a missing or empty name before
    // InitAppSession stores it.
    return *appSession.AppName;
}

bool AnalyticsSession::AreTypesValid(const std::vector<const DataClassType*>& types)
{
    // An empty list passes and leads to a registration with no declarations.
    for (const DataClassType* type : types) {
        if (!type || !type->IsDataClass())
            return false;
    }
    return true;
}

std::int32_t AnalyticsSession::RegisterDataClass(const DataClassType* dataClassType)
{
    // A null pointer travels inside the list and is refused there by AreTypesValid.
    const std::vector<const DataClassType*> types{dataClassType};
    return RegisterDataClass(&types);
}

std::int32_t AnalyticsSession::RegisterDataClass(const std::vector<const DataClassType*>* dataClassTypes)
{
    if (!dataClassTypes || !AreTypesValid(*dataClassTypes))
        return kArgumentError;
    try {
        std::vector<std::string> declarations;
        // All declarations are built before the send, so one bad type keeps the whole list from
        // being registered.
        for (const DataClassType* type : *dataClassTypes) {
            DataClassValidators::ValidateMetaData(*type);
            declarations.push_back(DataClassTypeJsonSerializer::ToJson(*type));
        }
        return dataEmitter->SendRegistration(AppName(), declarations);
    } catch (...) {
        return ExceptionToErrorCode::Map(std::current_exception());
    }
}

std::string AnalyticsSession::GetEventData(const BaseDataClass& event)
{
    const auto info = GetClassInfo(event.Type());
    const std::string id = info && info->Id ? *info->Id : std::string();
    // The class id is the key of the event object, for example {"10.42":{...}}; it is empty when
    // the type has none.
    return "{\"" + id + "\":" + DataClassJsonSerializer::ToJson(event) + "}";
}

std::int32_t AnalyticsSession::CollectEvent(const BaseDataClass* event)
{
    if (!event)
        return kArgumentError;
    try {
        DataClassValidators::ValidateEventInstance(*event);
        // Stored as text, so the event object may change or go away after this call.
        events.push_back(GetEventData(*event));
        return 0;
    } catch (...) {
        return ExceptionToErrorCode::Map(std::current_exception());
    }
}

std::string AnalyticsSession::GetAppSession()
{
    const auto end = customSessionEndTime ? *customSessionEndTime : Platform::LocalDateTime::Now();
    const std::int64_t seconds = appSession.DateTime ? WholeSeconds(*appSession.DateTime, end) : 0;
    // The duration field has 32 bits; the exception reaches SendEvents, which returns 1 with the
    // events still held.
    if (seconds > std::numeric_limits<std::int32_t>::max() || seconds < std::numeric_limits<std::int32_t>::min())
        throw std::overflow_error("The session is too long to report.");
    appSession.SessionDuration = static_cast<std::int32_t>(seconds);
    return "\"appsession\":" + DataClassJsonSerializer::ToJson(appSession);
}

std::int32_t AnalyticsSession::SendEvents()
{
    try {
        std::string message = "{\"events\":[{" + GetAppSession() + ",\"data\":[";
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (i > 0)
                message += ',';
            message += events[i];
        }
        message += "]}]}";
        // Cleared after the message is complete and before it is sent: a failure while building
        // keeps the events, while a refused send drops them instead of repeating them in the next
        // message.
        events.clear();
        const std::int32_t result = dataEmitter->SendEvents(AppName(), message);
        // Runs whatever code the emitter returned, but not when it throws.
        RefreshSession();
        return result;
    } catch (...) {
        return kGenericError;
    }
}

void AnalyticsSession::RefreshSession()
{
    appSession.DateTime = Platform::LocalDateTime::Now();
    appSession.SessionDuration = 0;
    customSessionEndTime.reset();
    appSession.SessionId = NewGuidText();
    // A generated user id lasts for one session; one given by the caller stays.
    if (!customUserIdProvided)
        appSession.UserId = NewGuidText();
}

std::int32_t AnalyticsSession::SetStartTime(const Platform::LocalDateTime& time)
{
    if (time > Platform::LocalDateTime::Now())
        return 7;
    appSession.DateTime = time;
    return 0;
}

std::int32_t AnalyticsSession::SetEndTime(const Platform::LocalDateTime& time)
{
    // Compared with the start as it is now, so set a custom start first. In whole seconds, an end
    // 500 ms before the start still passes.
    if (appSession.DateTime && WholeSeconds(*appSession.DateTime, time) < 0)
        return 6;
    customSessionEndTime = time;
    return 0;
}

void AnalyticsSession::SetAppSessionInitiated(const std::optional<std::string>& initiated)
{
    appSession.Initiated = initiated;
}

std::int32_t AnalyticsSession::GetConsent(std::optional<Consent::ConsentObject>& consent)
{
    std::string text;
    const std::int32_t result = dataEmitter->GetConsent(AppName(), text);
    // Parsed whatever the result code, so `consent` is overwritten even when the request failed.
    consent = Consent::ConsentObject::FromJson(text);
    return result;
}

std::int32_t AnalyticsSession::SetConsent(const Consent::ProcessingPermissions& permissions)
{
    return dataEmitter->SetConsent(AppName(), permissions);
}

std::int32_t AnalyticsSession::GetPrivacyDocuments(std::optional<Consent::PrivacyDocuments>& documents)
{
    std::string text;
    const std::int32_t result = dataEmitter->GetPrivacyDocuments(AppName(), text);
    documents = Consent::PrivacyDocuments::FromJson(text);
    return result;
}

std::optional<DataClassInfo> AnalyticsSession::GetClassInfo(const DataClassType& type)
{
    return type.Info;
}

} // namespace Norvik::Analytics::Session
