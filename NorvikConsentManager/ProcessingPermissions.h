// The four processing permissions as the consent screens hold them, and their
// conversion from and to Telmora's permissions object.
#pragma once

#include "Norvik.Analytics/Consent/ProcessingPermissions.h"
#include "Platform/winrt/ComPtr.h"
#include "Telmora/ProcessingPermissionsN.h"

#include <string>
#include <string_view>

namespace NorvikConsentManager {

using Norvik::Analytics::Consent::ProcessingPermissionValue;

class ProcessingPermissions {
public:
    ProcessingPermissionValue Marketing = ProcessingPermissionValue::Unknown;
    ProcessingPermissionValue Support = ProcessingPermissionValue::Unknown;
    ProcessingPermissionValue ProductEnhancement = ProcessingPermissionValue::Unknown;
    ProcessingPermissionValue TransferOutOfCountry = ProcessingPermissionValue::Unknown;

    // Text views: "Accepted", "Rejected", "Unknown"; the setters take these in
    // any letter case and raise std::invalid_argument for any other text.
    std::string MarketingString() const;
    std::string SupportString() const;
    std::string ProductEnhancementString() const;
    std::string TransferOutOfCountryString() const;
    void SetMarketingString(std::string_view text);
    void SetSupportString(std::string_view text);
    void SetProductEnhancementString(std::string_view text);
    void SetTransferOutOfCountryString(std::string_view text);

    ProcessingPermissions Clone() const { return *this; }
    // Null gives false; out of country is not compared.
    bool Equals(const ProcessingPermissions* other) const;
    // Bit 0 marketing, bit 1 support, bit 2 product enhancement, each when Accepted.
    int GetBits() const;
    // At least one of marketing, support and product enhancement Accepted.
    bool ProcessData() const;

    // Starts all Unknown; a text that is none of the three names stops the
    // conversion there (logged), leaving the rest Unknown.
    static ProcessingPermissions FromBraxis(const Platform::WinRT::ComPtr<Telmora::IProcessingPermissionsN>& braxis);
    // A new Telmora object with the four texts; on a failure (logged) the object
    // as far as it got, or null when none could be made.
    Platform::WinRT::ComPtr<Telmora::IProcessingPermissionsN> ToBraxis() const;
};

} // namespace NorvikConsentManager
