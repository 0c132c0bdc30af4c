/*
 * Runs the consent calls of the helper against a scripted service, on both routes. A test starts a
 * session on one route, scripts the replies, calls the helper and then checks the returned object
 * or the recorded request. Two kinds of bad answer are kept apart: text that yields no JSON object
 * gives default values, while an object with missing or mistyped members raises an error. The
 * order matters, since the start makes exchanges of its own and tests that look at requests by
 * index must forget those first.
 */
#include "Platform/winrt/Json.h"
#include "TelmoraTestSupport.h"

namespace Telmora {
namespace {

using namespace Telmora::Testing;

// Nearly complete on purpose: it has no transfer permission, no consent source and no storage
// address, so the tests can see what absent members turn into. "extra" shows that an unknown
// member does no harm. The flags are mostly set against the defaults, so a value that was not read
// would be noticed.
constexpr const char* kRecord =
    R"({"processing_permissions":{"marketing":"Accepted","support":"Rejected","product_enhancement":"Accepted"},)"
    R"("managed":true,"consent_id":"c1","country_code":"FI","tenant":"t","timestamp":"2024-03-02",)"
    R"("privacy_documents":{"privacyurl":"https://p","privacyver":"1","telemetryurl":"https://t",)"
    R"("telemetryver":"2","warrantyurl":"https://w","warrantyver":"3"},)"
    R"("processing_is_possible":false,"extra":[1,2],)"
    R"("storage_requirement":{"transfer_out_of_country_allowed":false,)"
    R"("transfer_out_of_country_consent_required":true,"in_country_storage_required":true,)"
    R"("in_country_storage_available":false},)"
    R"("permission_required":{"marketing":false,"support":true,"product_enhancement":false}})";

class ConsentTest : public TelmoraTest {
public:
    // The "x" before the token shows that a consent reply need not begin with the application's
    // name. The record is appended unchanged, so a test can also pass text that is no record.
    void ServeRecordOnClientRoute(const std::string& record)
    {
        server->ScriptCommand(kAnalytics, "Selvo", 0, "App::GET_CONSENT::",
                              CommandScript::Reply("x::CONSENT_RECORD::" + record));
    }
    // Command 16 is GetConsent, sent with the empty message. This route has no token: the reply is
    // the record itself.
    void ServeRecordOnServiceRoute(const std::string& record)
    {
        server->ScriptCommand(kSysInfo, "AnalyticsService", 16, "{}", CommandScript::Reply(record));
    }
    // Sets one permission and leaves the others alone, so they appear as "Unknown" in the requests
    // checked below.
    ComPtr<IProcessingPermissionsN> Permissions(std::u16string marketing)
    {
        auto permissions = NewObject<IProcessingPermissionsN>(ProcessingPermissionsN::ClassName);
        permissions->Marketing(std::move(marketing));
        return permissions;
    }
};

// Follows one record through the client route into the consent and each of its sub-objects.
TEST_F(ConsentTest, RecordFillsTheConsentAndItsOwnSubObjects)
{
    StartOnClientRoute();
    ServeRecordOnClientRoute(kRecord);
    auto consent = Helper()->GetConsent();
    EXPECT_EQ(consent->ProcessingPermissions()->Marketing(), u"Accepted");
    EXPECT_EQ(consent->ProcessingPermissions()->Support(), u"Rejected");
    // An absent permission reads as "Unknown", while an absent text such as the consent source
    // below reads as empty.
    EXPECT_EQ(consent->ProcessingPermissions()->TransferOutOfCountry(), u"Unknown");
    EXPECT_TRUE(consent->Managed());
    EXPECT_EQ(consent->ConsentId(), u"c1");
    EXPECT_EQ(consent->ConsentSource(), u"");
    EXPECT_EQ(consent->Timestamp(), u"2024-03-02");
    EXPECT_EQ(consent->PrivacyDocuments()->WarrantyVersion(), u"3");
    EXPECT_EQ(consent->PrivacyDocuments()->StorageURL(), u"");
    // Differs from the default of true, which the test of refused records checks, so this value
    // must come from the record.
    EXPECT_FALSE(consent->ProcessingIsPossible());
    EXPECT_TRUE(consent->ProcessingPermissionIsUnknown());
    EXPECT_TRUE(consent->StorageRequirements()->TransferOutConsentRequired());
    EXPECT_FALSE(consent->PermissionsRequired()->Marketing());
    EXPECT_TRUE(consent->PermissionsRequired()->Support());
}

// These replies are JSON objects, so they get past the first parse and fail on a member. An absent
// required member and a member of the wrong type raise different codes.
TEST_F(ConsentTest, BadRecordsFailWithTheJsonReadersStatus)
{
    struct Case {
        const char* name;
        std::string record;
        HRESULT code;
    };
    // Valid by itself, so each case that uses it fails for its own flaw and not for the
    // permissions.
    const std::string permissions =
        R"("processing_permissions":{"marketing":"Accepted","support":"Accepted","product_enhancement":"Accepted"})";
    // "managed" as the text "true" is not taken for a boolean. Privacy documents may be left out,
    // but once present they need "warrantyver". An optional "tenant" may be absent too, yet the
    // number 5 in its place is an error and not treated as absent.
    for (const auto& c : {
             Case{"NoManaged", "{" + permissions + "}", Platform::WinRT::WEB_E_JSON_VALUE_NOT_FOUND},
             Case{"NoPermissions", R"({"managed":true})", Platform::WinRT::WEB_E_JSON_VALUE_NOT_FOUND},
             Case{"ManagedAsText", "{" + permissions + R"(,"managed":"true"})", E_ILLEGAL_METHOD_CALL},
             Case{"DocumentsWithoutWarrantyVersion",
                  "{" + permissions +
                      R"(,"managed":false,"privacy_documents":{"privacyurl":"a","privacyver":"1",)"
                      R"("telemetryurl":"b","telemetryver":"2","warrantyurl":"c"}})",
                  Platform::WinRT::WEB_E_JSON_VALUE_NOT_FOUND},
             Case{"OptionalOfOtherType", "{" + permissions + R"(,"managed":false,"tenant":5})",
                  E_ILLEGAL_METHOD_CALL},
         }) {
        SCOPED_TRACE(c.name);
        FreshService();
        StartOnServiceRoute();
        ServeRecordOnServiceRoute(c.record);
        // The error must reach the caller of GetConsent; a consent filled with defaults would hide
        // a broken record.
        EXPECT_EQ(FailureOf([&] { Helper()->GetConsent(); }).code, c.code);
    }
}

// Counterpart of the bad records: here no JSON object is obtained at all, and the caller gets a
// default consent instead of an error.
TEST_F(ConsentTest, RefusedOrUnreadableRecordsGiveTheDefaults)
{
    struct Case {
        const char* name;
        std::function<void(ConsentTest&)> script;
    };
    for (const auto& c : {
             Case{"ClientRouteNotOpen",
                  [](ConsentTest& t) {
                      t.ScriptVersion("1.45");
                      // The start fails on this open, and its error is caught on the next line. A
                      // failed start keeps the state it reached, so GetConsent then meets a
                      // session whose client connection is not open.
                      t.server->ScriptOpen(kAnalytics, {5, ""});
                      (void)FailureOf([&] { t.Helper()->StartAppSession(t.Session()); });
                  }},
             Case{"TokenTwice",
                  [](ConsentTest& t) {
                      t.StartOnClientRoute();
                      // The helper above adds a token of its own, so the payload after the first
                      // one starts with "::CONSENT_RECORD::" and is not JSON.
                      t.ServeRecordOnClientRoute(std::string("::CONSENT_RECORD::") + kRecord);
                  }},
             Case{"ServiceRecordNotJson",
                  [](ConsentTest& t) {
                      t.StartOnServiceRoute();
                      // Valid JSON, but an array, and a record has to be an object.
                      t.ServeRecordOnServiceRoute("[]");
                  }},
         }) {
        SCOPED_TRACE(c.name);
        FreshService();
        c.script(*this);
        auto consent = Helper()->GetConsent();
        // kRecord says "Accepted", false and true for these three, so the defaults cannot be
        // confused with a record that was read after all.
        EXPECT_EQ(consent->ProcessingPermissions()->Marketing(), u"Unknown");
        EXPECT_TRUE(consent->ProcessingIsPossible());
        EXPECT_FALSE(consent->Managed());
    }
}

// The same permissions travel in two shapes: nested beside a consent source on the service route,
// and as a bare object after the token on the client route.
TEST_F(ConsentTest, SetConsentSendsThePermissionsOnEitherRoute)
{
    StartOnServiceRoute();
    // No request text is fixed here, since the exact message is compared below. An empty reply is
    // enough for success on this route, while the client route needs its token.
    server->ScriptCommand(kSysInfo, "AnalyticsService", 32, std::nullopt, CommandScript::Reply(""));
    // Drops the exchanges of the start, so that index 0 below is the consent request.
    ForgetCalls();
    EXPECT_TRUE(Helper()->SetConsent(Permissions(u"Accepted")));
    EXPECT_EQ(ExecutesOn(kSysInfo).at(0).request,
              R"({"processing_permissions":{"marketing":"Accepted","support":"Unknown",)"
              R"("product_enhancement":"Unknown","transfer_out_of_country":"Unknown"},"consent_source":"App"})");

    // The first session has to go before the other route can be tried in the same test.
    ResetSessionForTest();
    StartOnClientRoute();
    server->ScriptCommand(kAnalytics, "Selvo", 0, std::nullopt, CommandScript::Reply("::SUCCESS::"));
    ForgetCalls();
    // SetConsent passes any text on as it stands; the exact spelling matters in SetConsentAll.
    EXPECT_TRUE(Helper()->SetConsent(Permissions(u"whatever")));
    EXPECT_EQ(ExecutesOn(kAnalytics).at(0).request,
              R"(App::SET_CONSENT::{"marketing":"whatever","support":"Unknown",)"
              R"("product_enhancement":"Unknown","transfer_out_of_country":"Unknown"})");
}

// One answer is applied to every permission, but the transfer permission depends on the record,
// which is why it is fetched first.
TEST_F(ConsentTest, SetConsentAllAsksForTheRecordFirstAndTakesOnlyExactAnswers)
{
    StartOnClientRoute();
    ServeRecordOnClientRoute(kRecord); // transfer out of the country needs consent
    // Answers the consent message; the record request keeps its own script, as the two calls below
    // show.
    server->ScriptCommand(kAnalytics, "Selvo", 0, std::nullopt, CommandScript::Reply("::SUCCESS::"));
    ForgetCalls();
    // Wrong case and a trailing blank are both refused before anything is sent, not even the
    // request for the record.
    EXPECT_FALSE(Helper()->SetConsentAll(u"accepted"));
    EXPECT_FALSE(Helper()->SetConsentAll(u"Accepted "));
    EXPECT_TRUE(ExecutesOn(kAnalytics).empty());

    EXPECT_TRUE(Helper()->SetConsentAll(u"Accepted"));
    auto calls = ExecutesOn(kAnalytics);
    // The order is part of the check: first the record, then the consent. The record says that
    // transfer needs consent, so the fourth permission carries the answer too.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].request, "App::GET_CONSENT::");
    EXPECT_EQ(calls[1].request, R"(App::SET_CONSENT::{"marketing":"Accepted","support":"Accepted",)"
                                R"("product_enhancement":"Accepted","transfer_out_of_country":"Accepted"})");

    // A record without storage requirements leaves the transfer unknown.
    ServeRecordOnClientRoute(R"({"processing_permissions":{"marketing":"Accepted","support":"Accepted",)"
                             R"("product_enhancement":"Accepted"},"managed":false})");
    // Without this the two earlier calls would still be listed, and index 1 would be the old
    // consent message.
    ForgetCalls();
    EXPECT_TRUE(Helper()->SetConsentAll(u"Rejected"));
    // With no storage requirements the consent flag stays false, so "Rejected" is not applied to
    // the transfer.
    EXPECT_NE(ExecutesOn(kAnalytics).at(1).request.find(R"("transfer_out_of_country":"Unknown")"), std::string::npos);
}

// The client route sends the addresses as a flat object after the token, the service route inside
// "processing_documents".
TEST_F(ConsentTest, DocumentAddressesOnEitherRoute)
{
    StartOnClientRoute();
    server->ScriptCommand(kAnalytics, "Selvo", 0, "App::GET_PRIVACY_DOCUMENTS::",
                          CommandScript::Reply(R"(::PRIVACY_DOCUMENTS::{"privacyurl":"https://p",)"
                                               R"("warrantyurl":"https://w","telemetryurl":"https://t"})"));
    auto documents = Helper()->GetDocumentURLs();
    EXPECT_EQ(documents->PrivacyDocumentURL(), u"https://p");
    EXPECT_EQ(documents->TelemetryDocumentURL(), u"https://t");
    // Neither a storage address nor versions are in the reply, and both read as empty without an
    // error.
    EXPECT_EQ(documents->StorageURL(), u"");
    EXPECT_EQ(documents->PrivacyVersion(), u"");

    ResetSessionForTest();
    StartOnServiceRoute();
    server->ScriptCommand(kSysInfo, "AnalyticsService", 64, "{}",
                          CommandScript::Reply(R"({"processing_documents":{"privacyurl":"a","warrantyurl":"b",)"
                                               R"("telemetryurl":"c","storageurl":"d"}})"));
    EXPECT_EQ(Helper()->GetDocumentURLs()->StorageURL(), u"d");
    // Scripted again for the same request, this reply takes the place of the earlier one. It is a
    // JSON object without the wrapper member, so the call fails and does not return empty
    // addresses.
    server->ScriptCommand(kSysInfo, "AnalyticsService", 64, "{}", CommandScript::Reply(R"({"other":{}})"));
    EXPECT_EQ(FailureOf([&] { Helper()->GetDocumentURLs(); }).code, Platform::WinRT::WEB_E_JSON_VALUE_NOT_FOUND);
}

} // namespace
} // namespace Telmora
