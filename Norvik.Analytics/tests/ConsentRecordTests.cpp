/*
 * Feeds literal JSON to the consent types and checks what comes back, then writes permissions and
 * documents out again. The Read helper puts braces round a list of members, so a case states just
 * the members it is about. FromJson answers with an optional at two levels: an unreadable record
 * gives no object, while a readable record with a part left out gives an object whose own optional
 * for that part is empty. The tests keep these two outcomes apart.
 */
#include "Norvik.Analytics/Consent/ConsentObject.h"

#include <gtest/gtest.h>

namespace Norvik::Analytics::Consent {
namespace {

using P = ProcessingPermissionValue;

// Builds an object from bare members, so input that is not an object has to go straight to
// FromJson.
std::optional<ConsentObject> Read(const std::string& members)
{
    return ConsentObject::FromJson("{" + members + "}");
}

TEST(ConsentRecord, ReadsACompleteRecordOfTheService)
{
    const auto consent = Read(
        R"("consent_id":"c1","device_serial_number":"SN1","timestamp":"20240302T153000Z","country_code":"FI",)"
        R"("process_data":true,"managed":false,"tenant":null,"consent_source":"App",)"
        R"("privacy_documents":{"privacyurl":"https://p/","privacyver":"1","warrantyurl":"https://w/",)"
        R"("telemetryurl":"https://t/","storageurl":"s"},)"
        R"("processing_permissions":{"marketing":"Accepted","support":"rejected","product_enhancement":"Unknown",)"
        R"("transfer_out_of_country":"Accepted"},)"
        R"("storage_requirement":{"in_country_storage_required":false},"permission_required":{"marketing":true})");
    // Must be an ASSERT: going on after a failed read would dereference an empty optional.
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->DeviceSerialNumber, "SN1");
    // The digits are taken over as they stand: 20240302T153000Z becomes 2024-03-02 15:30:00, with
    // no shift to a local zone.
    EXPECT_EQ(consent->Timestamp, (Platform::LocalDateTime{2024, 3, 2, 15, 30, 0}));
    EXPECT_TRUE(consent->ProcessData);
    // A null tenant means no value, whereas a null for managed makes the whole record unreadable
    // (see UnreadableRecordsGiveNone).
    EXPECT_FALSE(consent->Tenant);
    ASSERT_TRUE(consent->PrivacyDocuments);
    EXPECT_EQ(consent->PrivacyDocuments->TelemetryDocumentURL, "https://t/");
    ASSERT_TRUE(consent->ProcessingPermissions);
    EXPECT_EQ(consent->ProcessingPermissions->Marketing, P::Accepted);
    // The input says "rejected" in lower case, so permission words are read without regard to
    // case.
    EXPECT_EQ(consent->ProcessingPermissions->Support, P::Rejected);
    EXPECT_EQ(consent->ProcessingPermissions->ProductEnhancement, P::Unknown);
}

TEST(ConsentRecord, AbsentPermissionsReadUnknown)
{
    // An empty object still produces a permissions object, filled with Unknown; leaving the member
    // out produces none.
    const auto empty = Read(R"("processing_permissions":{})");
    ASSERT_TRUE(empty && empty->ProcessingPermissions);
    EXPECT_EQ(empty->ProcessingPermissions->Marketing, P::Unknown);
    EXPECT_EQ(empty->ProcessingPermissions->Support, P::Unknown);
    EXPECT_EQ(empty->ProcessingPermissions->ProductEnhancement, P::Unknown);

    const auto partial = Read(R"("processing_permissions":{"support":"Accepted"})");
    ASSERT_TRUE(partial && partial->ProcessingPermissions);
    EXPECT_EQ(partial->ProcessingPermissions->Support, P::Accepted);
    EXPECT_EQ(partial->ProcessingPermissions->Marketing, P::Unknown);

    const auto none = Read(R"("managed":true)");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->Managed);
    EXPECT_FALSE(none->ProcessingPermissions);
    // A missing timestamp keeps the default value, but a null or malformed one fails the record.
    EXPECT_EQ(none->Timestamp, Platform::LocalDateTime{});
}

TEST(ConsentRecord, UnreadableRecordsGiveNone)
{
    // One bad member is enough to lose the record, even when it is nested. The timestamps fail in
    // turn for separators, a missing Z and a day that does not exist (30 February).
    for (const char* members : {
             R"("processing_permissions":{"marketing":"Denied"})",
             R"("processing_permissions":{"marketing":null})",
             R"("processing_permissions":"Accepted")",
             R"("managed":null)",
             R"("process_data":"true")",
             R"("timestamp":"2024-03-02T15:30:00Z")",
             R"("timestamp":"20240302T153000")",
             R"("timestamp":"20240230T153000Z")",
             R"("timestamp":null)",
             R"("tenant":5)",
             R"("privacy_documents":{"privacyurl":1})",
         })
        EXPECT_FALSE(Read(members)) << members;
    for (const char* text : {"", "[]", "not json", "\"x\""})
        EXPECT_FALSE(ConsentObject::FromJson(text)) << text;
    EXPECT_FALSE(ConsentObject::FromJson(std::nullopt));
}

TEST(ConsentRecord, WritesPermissionsAndDocumentsInAlphabeticalOrder)
{
    ProcessingPermissions permissions;
    EXPECT_EQ(permissions.ToJson(), R"({"marketing":"Unknown","product_enhancement":"Unknown","support":"Unknown"})");
    // Setters take any case, and both the getter and the JSON give back the one fixed spelling.
    permissions.SetMarketingString("ACCEPTED");
    permissions.SetSupportString("rejected");
    EXPECT_EQ(permissions.MarketingString(), "Accepted");
    EXPECT_EQ(permissions.ToJson(), R"({"marketing":"Accepted","product_enhancement":"Unknown","support":"Rejected"})");
    // A setter throws on an unknown word; the same word met while reading gives an empty result
    // instead.
    EXPECT_THROW(permissions.SetProductEnhancementString("Denied"), std::invalid_argument);

    PrivacyDocuments documents;
    documents.PrivacyDocumentURL = "https://a/b";
    // Slashes are written as \/ and unset documents as null, not left out.
    EXPECT_EQ(documents.ToJson(), R"({"privacyurl":"https:\/\/a\/b","telemetryurl":null,"warrantyurl":null})");
    const auto back = PrivacyDocuments::FromJson(documents.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PrivacyDocumentURL, "https://a/b");
    EXPECT_FALSE(back->WarrantyDocumentURL);
}

} // namespace
} // namespace Norvik::Analytics::Consent
