/*
 * Starts an analytics session for an application, reads and writes the user's consent through it,
 * and hands out document addresses. GetConsent fills the stored consent object, and the four
 * address getters read only that object, so they have nothing to give until a GetConsent has
 * succeeded.
 */
#include "NorvikConsentManager/ConsentAPIManager.h"

#include "NorvikConsentManager/FailureDescription.h"
#include "NorvikConsentManager/Logger.h"
#include "NorvikConsentManager/TelmoraAccess.h"
#include "Platform/core/Text.h"

namespace NorvikConsentManager {
namespace {

void LogFailure(std::string_view prefix)
{
    // Works only inside a catch block, where current_exception() still refers to the failure being
    // handled.
    Logger::Instance().LogError(std::string(prefix) + DescribeFailure(std::current_exception()));
}

} // namespace

ConsentAPIManager::ConsentAPIManager(std::string appName, std::string appVersion)
    : mAppName(std::move(appName)), mAppVersion(std::move(appVersion))
{
}

bool ConsentAPIManager::InitializeAnalyticSession()
{
    try {
        using Platform::Utf16ToUtf8;
        using Platform::Utf8ToUtf16;
        auto session = NewTelmoraObject<Telmora::IAnalyticsSessionN>(TelmoraSessionClass);
        session->AppName(Utf8ToUtf16(mAppName));
        session->AppVersion(Utf8ToUtf16(mAppVersion));
        auto started = TelmoraStatics()->StartAppSession(session);
        // A session counts as started only if it comes back with both the name and the version
        // that were sent; a null session or a differing version gives false.
        return started && Utf16ToUtf8(started->AppName()) == mAppName &&
               Utf16ToUtf8(started->AppVersion()) == mAppVersion;
    } catch (...) {
        LogFailure("Error calling IntializeAnalyticsSession() - ");
        return false;
    }
}

std::optional<ConsentObject> ConsentAPIManager::GetConsent()
{
    try {
        auto statics = TelmoraStatics();
        auto consent = statics->GetConsent();
        auto documents = statics->GetDocumentURLs();
        // Assigned only after both reads and the conversion have succeeded. If one of them throws,
        // the object from an earlier call stays and is returned, or nullopt if there was none.
        mConsentObj = ConsentObject::FromBraxis(consent, documents);
    } catch (...) {
        LogFailure("Error calling GetConsent() - ");
    }
    return mConsentObj;
}

bool ConsentAPIManager::SetConsent(const ProcessingPermissions& permissions)
{
    bool result = false;
    for (int pass = 0; pass < 2; ++pass) {
        try {
            result = TelmoraStatics()->SetConsent(permissions.ToBraxis());
        } catch (...) {
            LogFailure("Error calling SetConsent() - ");
        }
        if (result)
            return true;
        // The outcome is not tested: exceptions are logged inside and become false, so the attempt
        // below runs either way.
        InitializeAnalyticSession();
        // The retry's failure is the caller's to see.
        result = TelmoraStatics()->SetConsent(permissions.ToBraxis());
    }
    return result;
}

std::optional<std::string> ConsentAPIManager::GetNorvikPrivacyURL() const
{
    // No fetch is made here; nullopt means that no consent has been loaded yet.
    if (!mConsentObj)
        return std::nullopt;
    return mConsentObj->PrivacyDocuments.PrivacyDocumentURL;
}

std::optional<std::string> ConsentAPIManager::GetWarrantyURL() const
{
    if (!mConsentObj)
        return std::nullopt;
    return mConsentObj->PrivacyDocuments.WarrantyDocumentURL;
}

std::optional<std::string> ConsentAPIManager::GetSystemInfoURL() const
{
    if (!mConsentObj)
        return std::nullopt;
    // The system information address is the one stored as the telemetry document.
    return mConsentObj->PrivacyDocuments.TelemetryDocumentURL;
}

std::optional<std::string> ConsentAPIManager::GetNorvikStorageURL() const
{
    if (!mConsentObj)
        return std::nullopt;
    return mConsentObj->PrivacyDocuments.StorageDocumentURL;
}

} // namespace NorvikConsentManager
