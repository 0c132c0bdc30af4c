/*
 * Copies Telmora's consent objects field by field into plain records, so that nothing of Telmora's
 * is held afterwards. ConsentObject::FromBraxis is the outer step: it reads the consent itself and
 * hands each sub-object to the converter of its part. Each converter catches and logs its own
 * failures, so an unreadable part costs only that part and the consent is still returned. The
 * parts differ in what is left then: the required permissions become none, while storage
 * requirements and documents keep the fields read so far.
 */
#include "NorvikConsentManager/ConsentObject.h"

#include "NorvikConsentManager/FailureDescription.h"
#include "NorvikConsentManager/Logger.h"
#include "Platform/core/Text.h"

#include <stdexcept>

namespace NorvikConsentManager {
namespace {

// Telmora may hand out a null sub-object; reading it is a failure of the converter.
template <class I>
I& Require(const Platform::WinRT::ComPtr<I>& object, const char* what)
{
    // Thrown rather than returned, so a null object takes the same path as a failing getter: the
    // converter's catch block, one log line, and its default.
    if (!object)
        throw std::invalid_argument(std::string("no ") + what + " object");
    return *object;
}

// Call it only inside a catch block: it describes the exception being handled there, and outside
// one the line would end in "unknown exception".
void LogFailure(std::string_view prefix)
{
    Logger::Instance().LogError(std::string(prefix) + DescribeFailure(std::current_exception()));
}

} // namespace

std::optional<PermissionsRequired> PermissionsRequired::FromBraxis(
    const Platform::WinRT::ComPtr<Telmora::IPermissionsRequiredN>& braxis)
{
    try {
        auto& source = Require(braxis, "permissions required");
        // Local to the try block, so the result is all or nothing: if Support() fails, the
        // Marketing value already read is dropped and never passes for a full answer.
        PermissionsRequired record;
        record.Marketing = source.Marketing();
        record.Support = source.Support();
        record.ProductEnhancement = source.ProductEnhancement();
        return record;
    } catch (...) {
        LogFailure("Error Converting Braxis AnalyticsConsent to PermissionsRequired - ");
        return std::nullopt;
    }
}

StorageRequirements StorageRequirements::FromBraxis(const Platform::WinRT::ComPtr<Telmora::IStorageRequirementsN>& braxis)
{
    // Declared outside the try block so that fields read before a failure survive it. If
    // TransferOutAllowed() fails, both in-country fields hold Telmora's values, while transfer
    // stays allowed without consent required, as the record's defaults say.
    StorageRequirements record;
    try {
        auto& source = Require(braxis, "storage requirements");
        record.InCountryStorageAvailable = source.InCountryStorageAvailable();
        record.InCountryStorageRequired = source.InCountryStorageRequired();
        record.TransferOutOfCountryAllowed = source.TransferOutAllowed();
        record.TransferOutOfCountryConsentRequired = source.TransferOutConsentRequired();
    } catch (...) {
        LogFailure("Error Converting Braxis AnalyticsConsent to ProcessingPermissions - ");
    }
    return record;
}

PrivacyDocuments PrivacyDocuments::FromBraxis(const Platform::WinRT::ComPtr<Telmora::IAnalyticsDocumentsN>& braxis)
{
    // The addresses are read in the order below: a failure at the telemetry address keeps the
    // warranty one and leaves the other three empty.
    PrivacyDocuments record;
    try {
        using Platform::Utf16ToUtf8;
        auto& source = Require(braxis, "documents");
        record.WarrantyDocumentURL = Utf16ToUtf8(source.WarrantyDocumentURL());
        record.TelemetryDocumentURL = Utf16ToUtf8(source.TelemetryDocumentURL());
        record.PrivacyDocumentURL = Utf16ToUtf8(source.PrivacyDocumentURL());
        record.StorageDocumentURL = Utf16ToUtf8(source.StorageURL());
    } catch (...) {
        LogFailure("Error Converting Braxis AnalyticsDocuments to PrivacyDocuments - ");
    }
    return record;
}

std::optional<ConsentObject> ConsentObject::FromBraxis(const Platform::WinRT::ComPtr<Telmora::IAnalyticsConsentN>& consent,
                                                       const Platform::WinRT::ComPtr<Telmora::IAnalyticsDocumentsN>& documents)
{
    try {
        auto& source = Require(consent, "consent");
        ConsentObject record;
        record.Managed = source.Managed();
        // A null documents object does not end the conversion; it gives four empty addresses.
        record.PrivacyDocuments = PrivacyDocuments::FromBraxis(documents);
        // The getter runs here, outside the part converter's try block. If it throws, the whole
        // consent becomes none; if it returns null, only the permissions stay Unknown. The same
        // split holds for the two sub-objects below.
        record.ProcessingPermissions = ProcessingPermissions::FromBraxis(source.ProcessingPermissions());
        record.StorageRequirement = StorageRequirements::FromBraxis(source.StorageRequirements());
        record.ProcessingIsPossible = source.ProcessingIsPossible();
        record.PermissionsRequired = PermissionsRequired::FromBraxis(source.PermissionsRequired());
        return record;
    } catch (...) {
        LogFailure("Error Converting Braxis Analytics to ConsentObject - ");
        return std::nullopt;
    }
}

} // namespace NorvikConsentManager
