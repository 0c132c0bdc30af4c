// The consent screens' access to the user's privacy consent, through Telmora's
// statics. Only SetConsent's retry after a fresh session lets a failure reach
// the caller; every other failure is logged once and answered by a default.
// Used from one (the dialog's) thread; Telmora keeps the session process-wide.
#pragma once

#include "NorvikConsentManager/ConsentObject.h"
#include "NorvikConsentManager/ProcessingPermissions.h"

#include <optional>
#include <string>

namespace NorvikConsentManager {

class ConsentAPIManager {
public:
    ConsentAPIManager(std::string appName, std::string appVersion);

    // True when Telmora's session carries exactly this name and version.
    bool InitializeAnalyticSession();
    // The consent read now; on a failed read the one read before (none at first).
    std::optional<ConsentObject> GetConsent();
    // At most four Telmora calls with a fresh session before each retry.
    bool SetConsent(const ProcessingPermissions& permissions);

    // Addresses of the consent last read; none before a consent was read.
    std::optional<std::string> GetNorvikPrivacyURL() const;
    std::optional<std::string> GetWarrantyURL() const;
    std::optional<std::string> GetSystemInfoURL() const;
    std::optional<std::string> GetNorvikStorageURL() const;

private:
    std::string mAppName;
    std::string mAppVersion;
    std::optional<ConsentObject> mConsentObj;
};

} // namespace NorvikConsentManager
