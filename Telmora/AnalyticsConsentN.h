// "Telmora.AnalyticsConsentN": the user's consent record. It owns references
// to its four sub-objects and hands out those references, not copies; a setter
// of an object property replaces the reference (null is stored too).
#pragma once

#include "Platform/winrt/InterfaceId.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Telmora/AnalyticsDocumentsN.h"
#include "Telmora/LockedValue.h"
#include "Telmora/PermissionsRequiredN.h"
#include "Telmora/ProcessingPermissionsN.h"
#include "Telmora/StorageRequirementsN.h"
#include "Telmora/TelmoraObjects.h"

#include <string>
#include <string_view>

namespace Telmora {

using Platform::WinRT::ComPtr;

// Each property is a pair of overloads: the one without a parameter reads, the one with a
// parameter writes. The order of the virtual methods fixes the layout of the method table, so
// inserting or moving one breaks callers that were built against the old order.
struct IAnalyticsConsentN : Platform::WinRT::IInspectable {
    // Computed at compile time from the name in quotes. Changing that text changes the id, and
    // callers that ask for the interface by the old id no longer find it.
    static constexpr GUID IID = Platform::WinRT::NameDerivedInterfaceId("Telmora.IAnalyticsConsentN");

    virtual std::u16string DeviceSerialNumber() = 0;
    virtual void DeviceSerialNumber(const std::u16string& value) = 0;
    virtual std::u16string Timestamp() = 0;
    virtual void Timestamp(const std::u16string& value) = 0;
    virtual std::u16string CountryCode() = 0;
    virtual void CountryCode(const std::u16string& value) = 0;
    virtual bool ProcessData() = 0;
    virtual void ProcessData(bool value) = 0;
    virtual std::u16string Tenant() = 0;
    virtual void Tenant(const std::u16string& value) = 0;
    virtual bool Managed() = 0;
    virtual void Managed(bool value) = 0;
    virtual std::u16string ConsentSource() = 0;
    virtual void ConsentSource(const std::u16string& value) = 0;
    virtual std::u16string Hash() = 0;
    virtual void Hash(const std::u16string& value) = 0;
    virtual ComPtr<IAnalyticsDocumentsN> PrivacyDocuments() = 0;
    virtual void PrivacyDocuments(ComPtr<IAnalyticsDocumentsN> value) = 0;
    virtual ComPtr<IProcessingPermissionsN> ProcessingPermissions() = 0;
    virtual void ProcessingPermissions(ComPtr<IProcessingPermissionsN> value) = 0;
    virtual std::u16string ConsentId() = 0;
    virtual void ConsentId(const std::u16string& value) = 0;
    virtual std::u16string AppId() = 0;
    virtual void AppId(const std::u16string& value) = 0;
    virtual std::u16string ConsentScope() = 0;
    virtual void ConsentScope(const std::u16string& value) = 0;
    virtual ComPtr<IStorageRequirementsN> StorageRequirements() = 0;
    virtual void StorageRequirements(ComPtr<IStorageRequirementsN> value) = 0;
    virtual bool ProcessingPermissionIsUnknown() = 0;
    virtual void ProcessingPermissionIsUnknown(bool value) = 0;
    virtual bool ProcessingIsPossible() = 0;
    virtual void ProcessingIsPossible(bool value) = 0;
    virtual ComPtr<IPermissionsRequiredN> PermissionsRequired() = 0;
    virtual void PermissionsRequired(ComPtr<IPermissionsRequiredN> value) = 0;

protected:
    // Protected and not virtual, so nobody can delete a record through an interface pointer; its
    // lifetime is governed by the reference count.
    ~IAnalyticsConsentN() = default;
};

// Holds every property in a LockedValue of its own, and nothing here groups several of them into
// one step. If a writer sets Timestamp and then Hash, a reader between the two calls gets the new
// timestamp with the old hash.
class AnalyticsConsentN final : public TelmoraObject<AnalyticsConsentN, IAnalyticsConsentN> {
public:
    // Serves both as the key in the activation table and as the answer of GetRuntimeClassName, so
    // the two cannot drift apart.
    static constexpr std::u16string_view ClassName = u"Telmora.AnalyticsConsentN";

    AnalyticsConsentN();

    std::u16string GetRuntimeClassName() override { return std::u16string(ClassName); }
    std::u16string DeviceSerialNumber() override { return deviceSerialNumber_.Get(); }
    void DeviceSerialNumber(const std::u16string& value) override { deviceSerialNumber_.Set(value); }
    std::u16string Timestamp() override { return timestamp_.Get(); }
    void Timestamp(const std::u16string& value) override { timestamp_.Set(value); }
    std::u16string CountryCode() override { return countryCode_.Get(); }
    void CountryCode(const std::u16string& value) override { countryCode_.Set(value); }
    bool ProcessData() override { return processData_.Get(); }
    void ProcessData(bool value) override { processData_.Set(value); }
    std::u16string Tenant() override { return tenant_.Get(); }
    void Tenant(const std::u16string& value) override { tenant_.Set(value); }
    bool Managed() override { return managed_.Get(); }
    void Managed(bool value) override { managed_.Set(value); }
    std::u16string ConsentSource() override { return consentSource_.Get(); }
    void ConsentSource(const std::u16string& value) override { consentSource_.Set(value); }
    std::u16string Hash() override { return hash_.Get(); }
    void Hash(const std::u16string& value) override { hash_.Set(value); }
    // The caller shares the object with the record. After
    // PrivacyDocuments()->PrivacyVersion(u"2"), the next PrivacyDocuments()->PrivacyVersion()
    // gives "2", although no setter of the record was called.
    ComPtr<IAnalyticsDocumentsN> PrivacyDocuments() override { return privacyDocuments_.Get(); }
    void PrivacyDocuments(ComPtr<IAnalyticsDocumentsN> value) override { privacyDocuments_.Set(std::move(value)); }
    ComPtr<IProcessingPermissionsN> ProcessingPermissions() override { return processingPermissions_.Get(); }
    void ProcessingPermissions(ComPtr<IProcessingPermissionsN> value) override
    {
        // The parameter already owns a reference, and the move passes it on without counting up
        // and down again. A reference that a caller fetched earlier still points to the previous
        // object.
        processingPermissions_.Set(std::move(value));
    }
    std::u16string ConsentId() override { return consentId_.Get(); }
    void ConsentId(const std::u16string& value) override { consentId_.Set(value); }
    std::u16string AppId() override { return appId_.Get(); }
    void AppId(const std::u16string& value) override { appId_.Set(value); }
    std::u16string ConsentScope() override { return consentScope_.Get(); }
    void ConsentScope(const std::u16string& value) override { consentScope_.Set(value); }
    ComPtr<IStorageRequirementsN> StorageRequirements() override { return storageRequirements_.Get(); }
    void StorageRequirements(ComPtr<IStorageRequirementsN> value) override
    {
        storageRequirements_.Set(std::move(value));
    }
    // Stored independently of the permissions object: replacing ProcessingPermissions does not
    // change this flag, so code that records an answer has to set both.
    bool ProcessingPermissionIsUnknown() override { return processingPermissionIsUnknown_.Get(); }
    void ProcessingPermissionIsUnknown(bool value) override { processingPermissionIsUnknown_.Set(value); }
    bool ProcessingIsPossible() override { return processingIsPossible_.Get(); }
    void ProcessingIsPossible(bool value) override { processingIsPossible_.Set(value); }
    ComPtr<IPermissionsRequiredN> PermissionsRequired() override { return permissionsRequired_.Get(); }
    void PermissionsRequired(ComPtr<IPermissionsRequiredN> value) override
    {
        permissionsRequired_.Set(std::move(value));
    }

private:
    // Text properties have no initial value here and start empty.
    LockedValue<std::u16string> deviceSerialNumber_, timestamp_, countryCode_;
    // A new record reports false until a setter is called; the same holds for managed_ below.
    LockedValue<bool> processData_{false};
    LockedValue<std::u16string> tenant_;
    LockedValue<bool> managed_{false};
    LockedValue<std::u16string> consentSource_, hash_;
    // The four object members get their first value in the constructor's initializer list. Members
    // are initialized in the order of declaration here, so keep that list in the same order when
    // moving one.
    LockedValue<ComPtr<IAnalyticsDocumentsN>> privacyDocuments_;
    LockedValue<ComPtr<IProcessingPermissionsN>> processingPermissions_;
    LockedValue<std::u16string> consentId_, appId_, consentScope_;
    LockedValue<ComPtr<IStorageRequirementsN>> storageRequirements_;
    // Starts true, unlike processData_ and managed_. An untouched record therefore reads:
    // ProcessData false, Managed false, ProcessingPermissionIsUnknown true, ProcessingIsPossible
    // true.
    LockedValue<bool> processingPermissionIsUnknown_{true};
    LockedValue<bool> processingIsPossible_{true};
    LockedValue<ComPtr<IPermissionsRequiredN>> permissionsRequired_;
};

} // namespace Telmora
