/*
 * Copies a parsed JSON consent record into an existing consent object, one property at a time.
 * ReadConsentRecord walks the top level and hands nested objects to helpers that fill the matching
 * sub-objects, so the caller's sub-objects keep their identity. Required members are read directly
 * and raise when absent, whereas optional ones are tested for first. Nothing is rolled back: a
 * failure part way leaves the properties already written in place.
 */
#include "Telmora/ConsentRecordReader.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/ErrorInfo.h"

namespace Telmora {

namespace {

using Platform::WinRT::JsonObject;

std::u16string StringOf(const JsonObject& object, std::string_view name)
{
    return Platform::Utf8ToUtf16(object.GetNamedString(name));
}

// `set` runs only when the key is there, so an absent member never overwrites the target with an
// empty text. Taking the setter as a callable lets one helper serve properties of different
// interfaces.
template <class Setter>
void OptionalString(const JsonObject& object, std::string_view name, Setter set)
{
    if (object.HasKey(name))
        set(StringOf(object, name));
}

template <class Setter>
void OptionalBoolean(const JsonObject& object, std::string_view name, Setter set)
{
    if (object.HasKey(name))
        set(object.GetNamedBoolean(name));
}

void ReadPermissions(const JsonObject& permissions, IProcessingPermissionsN& target)
{
    target.Marketing(StringOf(permissions, "marketing"));
    target.Support(StringOf(permissions, "support"));
    target.ProductEnhancement(StringOf(permissions, "product_enhancement"));
    // The one permission a record may omit; the target then keeps its value, which is "Unknown" in
    // a new object.
    OptionalString(permissions, "transfer_out_of_country", [&](auto v) { target.TransferOutOfCountry(v); });
}

void ReadPrivacyDocuments(const JsonObject& documents, IAnalyticsDocumentsN& target)
{
    target.PrivacyDocumentURL(StringOf(documents, "privacyurl"));
    target.PrivacyVersion(StringOf(documents, "privacyver"));
    target.TelemetryDocumentURL(StringOf(documents, "telemetryurl"));
    target.TelemetryVersion(StringOf(documents, "telemetryver"));
    target.WarrantyDocumentURL(StringOf(documents, "warrantyurl"));
    target.WarrantyVersion(StringOf(documents, "warrantyver"));
    // The two storage members are tested independently, so a URL without a version is accepted.
    OptionalString(documents, "storageurl", [&](auto v) { target.StorageURL(v); });
    OptionalString(documents, "storagever", [&](auto v) { target.StorageVersion(v); });
}

void ReadStorageRequirements(const JsonObject& storage, IStorageRequirementsN& target)
{
    target.TransferOutAllowed(storage.GetNamedBoolean("transfer_out_of_country_allowed"));
    target.TransferOutConsentRequired(storage.GetNamedBoolean("transfer_out_of_country_consent_required"));
    target.InCountryStorageRequired(storage.GetNamedBoolean("in_country_storage_required"));
    target.InCountryStorageAvailable(storage.GetNamedBoolean("in_country_storage_available"));
}

void ReadPermissionsRequired(const JsonObject& required, IPermissionsRequiredN& target)
{
    target.Marketing(required.GetNamedBoolean("marketing"));
    target.Support(required.GetNamedBoolean("support"));
    target.ProductEnhancement(required.GetNamedBoolean("product_enhancement"));
}

// A caller may have set a sub-object to null; the record then has nowhere to go.
template <class I>
I& Existing(const ComPtr<I>& object)
{
    // Turns a null sub-object into a raised E_POINTER instead of a null dereference. The returned
    // reference stays valid for the caller's whole statement, because the temporary pointer passed
    // in lives until that statement ends.
    if (!object)
        Platform::WinRT::ThrowHResult(E_POINTER, "The consent holds no object to read into.");
    return *object;
}

} // namespace

void ReadConsentRecord(const JsonObject& record, IAnalyticsConsentN& consent)
{
    // Both arguments are evaluated before the helper runs, so a record without permissions, or a
    // null sub-object, fails before anything is written.
    ReadPermissions(record.GetNamedObject("processing_permissions"), Existing(consent.ProcessingPermissions()));
    consent.Managed(record.GetNamedBoolean("managed"));
    OptionalString(record, "consent_id", [&](auto v) { consent.ConsentId(v); });
    OptionalString(record, "consent_source", [&](auto v) { consent.ConsentSource(v); });
    OptionalString(record, "country_code", [&](auto v) { consent.CountryCode(v); });
    OptionalString(record, "device_serial_number", [&](auto v) { consent.DeviceSerialNumber(v); });
    // A null sub-object matters only when the record has data for it, since Existing is called
    // inside the test.
    if (record.HasKey("privacy_documents"))
        ReadPrivacyDocuments(record.GetNamedObject("privacy_documents"), Existing(consent.PrivacyDocuments()));
    OptionalBoolean(record, "process_data", [&](bool v) { consent.ProcessData(v); });
    OptionalString(record, "tenant", [&](auto v) { consent.Tenant(v); });
    OptionalString(record, "timestamp", [&](auto v) { consent.Timestamp(v); });
    OptionalBoolean(record, "processing_is_possible", [&](bool v) { consent.ProcessingIsPossible(v); });
    OptionalBoolean(record, "processing_permission_is_unknown",
                    [&](bool v) { consent.ProcessingPermissionIsUnknown(v); });
    if (record.HasKey("storage_requirement"))
        ReadStorageRequirements(record.GetNamedObject("storage_requirement"),
                                Existing(consent.StorageRequirements()));
    if (record.HasKey("permission_required"))
        ReadPermissionsRequired(record.GetNamedObject("permission_required"),
                                Existing(consent.PermissionsRequired()));
}

// Unlike ReadPrivacyDocuments, reads no versions, so the target's version properties stay as they
// were.
void ReadDocumentURLs(const JsonObject& documents, IAnalyticsDocumentsN& target)
{
    target.PrivacyDocumentURL(StringOf(documents, "privacyurl"));
    target.WarrantyDocumentURL(StringOf(documents, "warrantyurl"));
    target.TelemetryDocumentURL(StringOf(documents, "telemetryurl"));
    OptionalString(documents, "storageurl", [&](auto v) { target.StorageURL(v); });
}

} // namespace Telmora
