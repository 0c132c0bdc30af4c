// "Telmora.AnalyticsDocumentsN": the addresses and versions of the privacy documents.
#pragma once

#include "Platform/winrt/InterfaceId.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Telmora/LockedValue.h"
#include "Telmora/TelmoraObjects.h"

#include <string>
#include <string_view>

namespace Telmora {

// Describes four documents, privacy, warranty, telemetry and storage, each by an address and a
// version. The storage pair stands at the end; a further property belongs after it, so that the
// positions of the existing methods do not move.
struct IAnalyticsDocumentsN : Platform::WinRT::IInspectable {
    // Derived from the quoted name, not from the list of methods: changing the methods leaves the
    // id the same, so the id does not warn a caller of a different layout.
    static constexpr GUID IID = Platform::WinRT::NameDerivedInterfaceId("Telmora.IAnalyticsDocumentsN");

    // Addresses are ordinary text here. They are neither checked nor normalized, and an empty
    // string is accepted.
    virtual std::u16string PrivacyDocumentURL() = 0;
    virtual void PrivacyDocumentURL(const std::u16string& value) = 0;
    virtual std::u16string WarrantyDocumentURL() = 0;
    virtual void WarrantyDocumentURL(const std::u16string& value) = 0;
    virtual std::u16string TelemetryDocumentURL() = 0;
    virtual void TelemetryDocumentURL(const std::u16string& value) = 0;
    virtual std::u16string PrivacyVersion() = 0;
    virtual void PrivacyVersion(const std::u16string& value) = 0;
    virtual std::u16string WarrantyVersion() = 0;
    virtual void WarrantyVersion(const std::u16string& value) = 0;
    virtual std::u16string TelemetryVersion() = 0;
    virtual void TelemetryVersion(const std::u16string& value) = 0;
    virtual std::u16string StorageURL() = 0;
    virtual void StorageURL(const std::u16string& value) = 0;
    virtual std::u16string StorageVersion() = 0;
    virtual void StorageVersion(const std::u16string& value) = 0;

protected:
    // Keeps callers from deleting through the interface; releasing the last reference is the way
    // to end the object.
    ~IAnalyticsDocumentsN() = default;
};

// Used in two places: every new consent record creates one for its PrivacyDocuments property, and
// GetDocumentURLs of the helper's factory returns one.
class AnalyticsDocumentsN final : public TelmoraObject<AnalyticsDocumentsN, IAnalyticsDocumentsN> {
public:
    static constexpr std::u16string_view ClassName = u"Telmora.AnalyticsDocumentsN";

    // Counts as a live object in its own right, even when it was created as part of a consent
    // record. A caller who releases the record but keeps its documents object still holds the
    // library in memory.
    AnalyticsDocumentsN() : RuntimeClass(&LiveObjects()) {}

    std::u16string GetRuntimeClassName() override { return std::u16string(ClassName); }
    std::u16string PrivacyDocumentURL() override { return privacyDocumentURL_.Get(); }
    void PrivacyDocumentURL(const std::u16string& value) override { privacyDocumentURL_.Set(value); }
    std::u16string WarrantyDocumentURL() override { return warrantyDocumentURL_.Get(); }
    void WarrantyDocumentURL(const std::u16string& value) override { warrantyDocumentURL_.Set(value); }
    std::u16string TelemetryDocumentURL() override { return telemetryDocumentURL_.Get(); }
    void TelemetryDocumentURL(const std::u16string& value) override { telemetryDocumentURL_.Set(value); }
    std::u16string PrivacyVersion() override { return privacyVersion_.Get(); }
    void PrivacyVersion(const std::u16string& value) override { privacyVersion_.Set(value); }
    std::u16string WarrantyVersion() override { return warrantyVersion_.Get(); }
    void WarrantyVersion(const std::u16string& value) override { warrantyVersion_.Set(value); }
    std::u16string TelemetryVersion() override { return telemetryVersion_.Get(); }
    void TelemetryVersion(const std::u16string& value) override { telemetryVersion_.Set(value); }
    std::u16string StorageURL() override { return storageURL_.Get(); }
    void StorageURL(const std::u16string& value) override { storageURL_.Set(value); }
    std::u16string StorageVersion() override { return storageVersion_.Get(); }
    void StorageVersion(const std::u16string& value) override { storageVersion_.Set(value); }

private:
    // Address and version of a document are separate values, so updating both takes two calls.
    // Between PrivacyDocumentURL(...) and PrivacyVersion(...) a reader can see the new address
    // with the old version.
    LockedValue<std::u16string> privacyDocumentURL_;
    LockedValue<std::u16string> warrantyDocumentURL_;
    LockedValue<std::u16string> telemetryDocumentURL_;
    LockedValue<std::u16string> privacyVersion_;
    LockedValue<std::u16string> warrantyVersion_;
    LockedValue<std::u16string> telemetryVersion_;
    LockedValue<std::u16string> storageURL_;
    LockedValue<std::u16string> storageVersion_;
};

} // namespace Telmora
