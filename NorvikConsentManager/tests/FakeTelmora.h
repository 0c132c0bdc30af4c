// Telmora's classes as a test scripts them, registered by class name through
// the activation stand-in (a process reset takes them away again).
#pragma once

#include "Platform/winrt/ComPtr.h"
#include "Telmora/AnalyticsHelperNativeN.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace NorvikConsentManager::Testing {

using Platform::WinRT::ComPtr;

// A consent as Telmora hands it out: its defaults are Telmora's default consent.
struct ConsentScript {
    bool managed = false;
    bool processingIsPossible = true;
    std::u16string marketing = u"Unknown", support = u"Unknown", productEnhancement = u"Unknown",
                   transferOutOfCountry = u"Unknown";
    bool requiredMarketing = true, requiredSupport = true, requiredProductEnhancement = true;
    bool transferOutAllowed = true, transferOutConsentRequired = false, inCountryStorageRequired = false,
         inCountryStorageAvailable = false;
    bool withPermissions = true; // false: a null permissions object
    std::u16string privacyUrl, warrantyUrl, telemetryUrl, storageUrl;
};

struct FakeTelmora {
    std::mutex mutex;
    // StartAppSession: echoes the session unless told otherwise.
    std::optional<std::u16string> startedVersion; // a different version in the returned session
    bool startFails = false;
    int sessionStarts = 0;
    // GetConsent / GetDocumentURLs
    ConsentScript consent;
    bool getConsentFails = false;
    int getConsentCalls = 0;
    // SetConsent: answers taken in order; when empty, `setConsentDefault`.
    std::deque<bool> setConsentAnswers;
    bool setConsentDefault = true;
    bool setConsentFails = false;
    int setConsentCalls = 0;
    std::vector<std::u16string> setConsentMarketing; // marketing text of each write
    std::vector<std::u16string> setConsentSupport;
    std::vector<std::u16string> setConsentProduct;
    std::vector<std::u16string> setConsentOutside;
};

// Registers the fake classes; the returned state scripts and records them.
std::shared_ptr<FakeTelmora> InstallFakeTelmora();

// Telmora's value objects, made without Telmora.
ComPtr<Telmora::IAnalyticsConsentN> MakeConsent(const ConsentScript& script);
ComPtr<Telmora::IAnalyticsDocumentsN> MakeDocuments(const ConsentScript& script);
ComPtr<Telmora::IProcessingPermissionsN> MakePermissions(std::u16string marketing, std::u16string support,
                                                         std::u16string product, std::u16string outside);

} // namespace NorvikConsentManager::Testing
