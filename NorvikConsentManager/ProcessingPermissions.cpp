/*
 * Converts the four permissions between enum values and the texts that Telmora's object carries,
 * UTF-8 on this side and UTF-16 on Telmora's. Reading goes through the text setters, so Parse
 * decides for each field what is accepted. Both directions log a failure and return what was done
 * up to then instead of throwing. The bits and ProcessData are derived from the fields on each
 * call, so they can't go stale.
 */
#include "NorvikConsentManager/ProcessingPermissions.h"

#include "NorvikConsentManager/FailureDescription.h"
#include "NorvikConsentManager/Logger.h"
#include "NorvikConsentManager/TelmoraAccess.h"
#include "Platform/core/Text.h"

#include <stdexcept>

namespace NorvikConsentManager {
namespace {

using Norvik::Analytics::Consent::ParsePermission;
using Norvik::Analytics::Consent::ToText;

// The refused text is quoted in the message, so the log shows what Telmora sent, such as: not a
// processing permission: "Yes".
ProcessingPermissionValue Parse(std::string_view text)
{
    auto value = ParsePermission(text);
    if (!value)
        throw std::invalid_argument("not a processing permission: \"" + std::string(text) + "\"");
    return *value;
}

// Unknown counts like Rejected: without an explicit Accepted there is no permission.
bool IsAccepted(ProcessingPermissionValue value) { return value == ProcessingPermissionValue::Accepted; }

} // namespace

std::string ProcessingPermissions::MarketingString() const { return std::string(ToText(Marketing)); }
std::string ProcessingPermissions::SupportString() const { return std::string(ToText(Support)); }
std::string ProcessingPermissions::ProductEnhancementString() const { return std::string(ToText(ProductEnhancement)); }
std::string ProcessingPermissions::TransferOutOfCountryString() const { return std::string(ToText(TransferOutOfCountry)); }
// Parse throws before the assignment, so a refused text leaves the field at its former value. The
// other setters work alike.
void ProcessingPermissions::SetMarketingString(std::string_view text) { Marketing = Parse(text); }
void ProcessingPermissions::SetSupportString(std::string_view text) { Support = Parse(text); }
void ProcessingPermissions::SetProductEnhancementString(std::string_view text) { ProductEnhancement = Parse(text); }
void ProcessingPermissions::SetTransferOutOfCountryString(std::string_view text) { TransferOutOfCountry = Parse(text); }

bool ProcessingPermissions::Equals(const ProcessingPermissions* other) const
{
    // The null test must come first; && then stops before other is dereferenced.
    return other && Marketing == other->Marketing && Support == other->Support &&
           ProductEnhancement == other->ProductEnhancement;
}

// Marketing and product enhancement Accepted with support Rejected gives 1 | 0 | 4 = 5. Transfer
// out of country has no bit.
int ProcessingPermissions::GetBits() const
{
    return (IsAccepted(Marketing) ? 1 : 0) | (IsAccepted(Support) ? 2 : 0) | (IsAccepted(ProductEnhancement) ? 4 : 0);
}

// Transfer out of country Accepted alone gives 0 bits and so false.
bool ProcessingPermissions::ProcessData() const { return GetBits() != 0; }

ProcessingPermissions ProcessingPermissions::FromBraxis(
    const Platform::WinRT::ComPtr<Telmora::IProcessingPermissionsN>& braxis)
{
    // Starts all Unknown and lives outside the try block, so a failure never turns an unread
    // permission into Accepted. The read order decides what survives: a bad support text keeps
    // marketing and product enhancement and leaves support and transfer out of country Unknown.
    ProcessingPermissions record;
    try {
        if (!braxis)
            throw std::invalid_argument("no processing permissions object");
        using Platform::Utf16ToUtf8;
        record.SetMarketingString(Utf16ToUtf8(braxis->Marketing()));
        record.SetProductEnhancementString(Utf16ToUtf8(braxis->ProductEnhancement()));
        record.SetSupportString(Utf16ToUtf8(braxis->Support()));
        record.SetTransferOutOfCountryString(Utf16ToUtf8(braxis->TransferOutOfCountry()));
    } catch (...) {
        Logger::Instance().LogError("Error Converting Braxis AnalyticsConsent to ProcessingPermissions - " +
                                    DescribeFailure(std::current_exception()));
    }
    return record;
}

Platform::WinRT::ComPtr<Telmora::IProcessingPermissionsN> ProcessingPermissions::ToBraxis() const
{
    // Stays null if the activation below throws. Once the object exists, a failing setter leaves
    // it with only the texts set before, and that partly filled object is returned.
    Platform::WinRT::ComPtr<Telmora::IProcessingPermissionsN> braxis;
    try {
        using Platform::Utf8ToUtf16;
        braxis = NewTelmoraObject<Telmora::IProcessingPermissionsN>(TelmoraPermissionsClass);
        braxis->Marketing(Utf8ToUtf16(MarketingString()));
        braxis->ProductEnhancement(Utf8ToUtf16(ProductEnhancementString()));
        braxis->Support(Utf8ToUtf16(SupportString()));
        braxis->TransferOutOfCountry(Utf8ToUtf16(TransferOutOfCountryString()));
    } catch (...) {
        Logger::Instance().LogError("Error Converting ProcessingPermissions to Braxis AnalyticsConsent - " +
                                    DescribeFailure(std::current_exception()));
    }
    return braxis;
}

} // namespace NorvikConsentManager
