// The consent as the consent screens read it: plain records converted from
// Telmora's value objects, which are released at once.
#pragma once

#include "NorvikConsentManager/ProcessingPermissions.h"
#include "Platform/winrt/ComPtr.h"
#include "Telmora/AnalyticsConsentN.h"
#include "Telmora/AnalyticsDocumentsN.h"

#include <optional>
#include <string>

namespace NorvikConsentManager {

struct PermissionsRequired {
    bool Marketing = false;
    bool Support = false;
    bool ProductEnhancement = false;

    // None when the object can't be read (logged).
    static std::optional<PermissionsRequired> FromBraxis(
        const Platform::WinRT::ComPtr<Telmora::IPermissionsRequiredN>& braxis);
};

struct StorageRequirements {
    bool TransferOutOfCountryAllowed = true;
    bool TransferOutOfCountryConsentRequired = false;
    bool InCountryStorageRequired = false;
    bool InCountryStorageAvailable = false;

    // The record as filled when a failure stops it (logged).
    static StorageRequirements FromBraxis(const Platform::WinRT::ComPtr<Telmora::IStorageRequirementsN>& braxis);
};

struct PrivacyDocuments {
    std::string PrivacyDocumentURL;
    std::string WarrantyDocumentURL;
    std::string TelemetryDocumentURL;
    std::string StorageDocumentURL;

    // The record as filled when a failure stops it (logged).
    static PrivacyDocuments FromBraxis(const Platform::WinRT::ComPtr<Telmora::IAnalyticsDocumentsN>& braxis);
};

struct ConsentObject {
    bool Managed = false;
    ::NorvikConsentManager::PrivacyDocuments PrivacyDocuments;
    ::NorvikConsentManager::ProcessingPermissions ProcessingPermissions;
    StorageRequirements StorageRequirement;
    bool ProcessingIsPossible = true;
    // None when Telmora's object could not be read.
    std::optional<::NorvikConsentManager::PermissionsRequired> PermissionsRequired;
    bool ProcessingPermissionIsUnknown = true;

    // None when the consent can't be read (logged).
    static std::optional<ConsentObject> FromBraxis(const Platform::WinRT::ComPtr<Telmora::IAnalyticsConsentN>& consent,
                                                   const Platform::WinRT::ComPtr<Telmora::IAnalyticsDocumentsN>& documents);
};

} // namespace NorvikConsentManager
