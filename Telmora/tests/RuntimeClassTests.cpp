/*
 * Checks the component's classes from inside the test program: lookup by name, default values,
 * answers without a session, and object lifetime. Objects come from activation factories, and the
 * scripted server serves mainly to show that no call reached it. The lifetime tests watch
 * CanUnloadNow, which answers for the component as a whole, so an object still held by a test
 * changes its result.
 */
#include "Telmora/AnalyticsServiceNativeErrorsExN.h"
#include "Telmora/PermissionsRequiredN.h"
#include "Telmora/StorageRequirementsN.h"
#include "TelmoraTestSupport.h"

#include <array>
#include <string>
#include <vector>

namespace Telmora {
namespace {

using namespace Telmora::Testing;

class RuntimeClassTest : public TelmoraTest {};

TEST_F(RuntimeClassTest, EveryClassIsFoundByItsExactNameOnly)
{
    for (std::u16string_view name :
         {u"Telmora.AnalyticsConsentN", u"Telmora.AnalyticsDataClassN", u"Telmora.AnalyticsDocumentsN",
          u"Telmora.AnalyticsServiceNativeErrorsExN", u"Telmora.AnalyticsSessionN", u"Telmora.AnalyticsHelperNativeN",
          u"Telmora.PermissionsRequiredN", u"Telmora.ProcessingPermissionsN", u"Telmora.StorageRequirementsN"}) {
        auto factory = FactoryOf<IActivationFactory>(name);
        ASSERT_TRUE(factory);
        // Comparing the created object's own class name with the requested one catches a factory
        // registered under the wrong name.
        EXPECT_EQ(factory->ActivateInstance()->GetRuntimeClassName(), name);
    }
    // One letter differs in case. The lookup must fail, leave the factory pointer empty and record
    // the requested name as the error message.
    const std::u16string wrongCase = u"Telmora.analyticsSessionN";
    ComPtr<IActivationFactory> factory;
    EXPECT_EQ(GetActivationFactory(&wrongCase, factory.Put()), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(factory);
    auto info = Platform::WinRT::GetRestrictedErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->message, "Telmora.analyticsSessionN");
}

TEST_F(RuntimeClassTest, NewConsentHasFourSubObjectsOfItsOwnWithTheirDefaults)
{
    auto consent = NewObject<IAnalyticsConsentN>(AnalyticsConsentN::ClassName);
    auto permissions = consent->ProcessingPermissions();
    for (const auto& text : {permissions->Marketing(), permissions->Support(), permissions->ProductEnhancement(),
                             permissions->TransferOutOfCountry()})
        EXPECT_EQ(text, u"Unknown");
    auto required = consent->PermissionsRequired();
    // Required defaults to true for each purpose while the permissions above start as Unknown. The
    // two later checks show that this combination still allows processing.
    EXPECT_TRUE(required->Marketing() && required->Support() && required->ProductEnhancement());
    auto storage = consent->StorageRequirements();
    EXPECT_EQ((std::array{storage->TransferOutAllowed(), storage->TransferOutConsentRequired(),
                          storage->InCountryStorageRequired(), storage->InCountryStorageAvailable()}),
              (std::array{true, false, false, false}));
    EXPECT_TRUE(consent->ProcessingPermissionIsUnknown());
    EXPECT_TRUE(consent->ProcessingIsPossible());
    EXPECT_FALSE(consent->Managed());
    EXPECT_EQ(consent->PrivacyDocuments()->PrivacyDocumentURL(), u"");

    // The getters hand out the consent's own objects, and two consents share none.
    permissions->Marketing(u"Accepted");
    EXPECT_EQ(consent->ProcessingPermissions()->Marketing(), u"Accepted");
    auto other = NewObject<IAnalyticsConsentN>(AnalyticsConsentN::ClassName);
    // The addresses can be compared because permissions still holds the first consent's object, so
    // its memory cannot have been reused for the second.
    EXPECT_NE(other->ProcessingPermissions().Get(), permissions.Get());
    EXPECT_EQ(other->ProcessingPermissions()->Marketing(), u"Unknown");

    // The setter accepts null and the getter then returns null, so code reading the documents of a
    // consent cannot count on an object being there.
    consent->PrivacyDocuments(nullptr);
    EXPECT_FALSE(consent->PrivacyDocuments());
}

TEST_F(RuntimeClassTest, ErrorTextsAreTheirOwnNamesAsSpelled)
{
    // The expected texts repeat the property names with their odd spelling, such as
    // InvalidCFGFlie. Correcting a letter in the returned text alone would fail here and change
    // what callers receive.
    auto errors = FactoryOf<IAnalyticsServiceNativeErrorsExNStatics>(AnalyticsServiceNativeErrorsExN::ClassName);
    EXPECT_EQ(errors->InvalidCFGFlie(), u"InvalidCFGFlie");
    EXPECT_EQ(errors->FailToLoadCFFile(), u"FailToLoadCFFile");
    EXPECT_EQ(errors->FunctionNotFoundError(), u"FunctionNotFoundError");
    EXPECT_EQ(errors->InvalidFieldValues(), u"InvalidFieldValues");
}

TEST_F(RuntimeClassTest, ReturnTrueAndNoSessionAnswersWithoutTheService)
{
    // Without a session the operations return false, and the two getters return objects with
    // default values instead of null or an error. The empty call list shows that these answers are
    // made locally.
    auto helper = Helper();
    EXPECT_TRUE(helper->ReturnTrue());
    EXPECT_FALSE(helper->CollectEvent(u"{\"events\":[]}"));
    EXPECT_FALSE(helper->SendEvents());
    EXPECT_FALSE(helper->SetConsentAll(u"Accepted"));
    EXPECT_FALSE(helper->SetConsent(NewObject<IProcessingPermissionsN>(ProcessingPermissionsN::ClassName)));
    EXPECT_FALSE(helper->RegisterDataClass(nullptr, NewObject<IAnalyticsDataClassN>(AnalyticsDataClassN::ClassName)));
    EXPECT_EQ(helper->GetConsent()->ProcessingPermissions()->Support(), u"Unknown");
    EXPECT_EQ(helper->GetDocumentURLs()->PrivacyDocumentURL(), u"");
    EXPECT_TRUE(server->Calls().empty());
}

TEST_F(RuntimeClassTest, EmptyAppNameFailsWithInvalidFieldValuesAndChangesNothing)
{
    // The empty name is refused before anything is sent, so a failed start leaves no trace on the
    // server.
    auto failure = FailureOf([&] { Helper()->StartAppSession(Session(u"")); });
    EXPECT_EQ(failure.code, E_FAIL);
    EXPECT_EQ(failure.message, "InvalidFieldValues");
    EXPECT_TRUE(server->Calls().empty());
}

TEST_F(RuntimeClassTest, CannotUnloadWhileAConsentLives)
{
    auto consent = NewObject<IAnalyticsConsentN>(AnalyticsConsentN::ClassName);
    // One live object is enough for S_FALSE. The S_OK after its release also requires that nothing
    // else of the component is still held.
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    consent = nullptr;
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// Every object of the component, instance or factory, gives a weak reference
// that resolves to the object while it lives and to nothing once it is gone;
// the component stays loaded while such a reference is held.
TEST_F(RuntimeClassTest, EveryObjectGivesAWeakReferenceThatKeepsNothingAlive)
{
    using Platform::WinRT::IWeakReference;
    using Platform::WinRT::IInspectable;
    using Platform::WinRT::IWeakReferenceSource;
    // Gets an object's weak reference through its IWeakReferenceSource. The source is a strong
    // reference, but it ends with the lambda, so the caller receives nothing that keeps the object
    // alive. If the interface is missing, the result is null and the caller's ASSERT stops the
    // test.
    const auto weakOf = [](const ComPtr<IInspectable>& object) {
        ComPtr<IWeakReferenceSource> source;
        EXPECT_EQ(object.As(source), S_OK);
        ComPtr<IWeakReference> weak;
        if (source) {
            EXPECT_EQ(source->GetWeakReference(weak.Put()), S_OK);
        }
        return weak;
    };
    // Returns a strong reference, or an empty pointer once the object is gone; both cases report
    // S_OK. Attach adopts the reference that Resolve added, which would otherwise leak and keep
    // the object alive.
    const auto resolve = [](const ComPtr<IWeakReference>& weak) {
        void* raw = nullptr;
        EXPECT_EQ(weak->Resolve(IInspectable::IID, &raw), S_OK);
        return ComPtr<IInspectable>::Attach(static_cast<IInspectable*>(raw));
    };
    std::vector<ComPtr<IWeakReference>> held;
    for (std::u16string_view name :
         {u"Telmora.AnalyticsConsentN", u"Telmora.AnalyticsDataClassN", u"Telmora.AnalyticsDocumentsN",
          u"Telmora.AnalyticsServiceNativeErrorsExN", u"Telmora.AnalyticsSessionN", u"Telmora.AnalyticsHelperNativeN",
          u"Telmora.PermissionsRequiredN", u"Telmora.ProcessingPermissionsN", u"Telmora.StorageRequirementsN"}) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        ComPtr<IInspectable> factory = FactoryOf<IActivationFactory>(name);
        // The factory is fetched a second time because the variable above holds it as
        // IInspectable, which has no ActivateInstance.
        ComPtr<IInspectable> instance = FactoryOf<IActivationFactory>(name)->ActivateInstance();
        // The loop goes over pointers to the two variables so that it can clear the variables
        // themselves; copies would leave the originals holding their objects.
        for (ComPtr<IInspectable>* object : {&factory, &instance}) {
            auto weak = weakOf(*object);
            ASSERT_TRUE(weak);
            // This reference outlives the clearing of the original, so the object must still
            // resolve afterwards. It ends with the loop pass, which leaves just the weak
            // reference.
            const auto strong = resolve(weak);
            ASSERT_TRUE(strong);
            EXPECT_EQ(strong->GetRuntimeClassName(), (*object)->GetRuntimeClassName());
            *object = nullptr;
            EXPECT_TRUE(resolve(weak)) << "a resolved reference keeps the object";
            held.push_back(std::move(weak));
        }
    }
    // Checked after the loop, when the factories and instances have lost their strong references.
    for (const auto& weak : held) {
        EXPECT_FALSE(resolve(weak));
    }
    // Nine classes with a factory and an instance each give 18 weak references. They alone hold
    // the component here, and dropping them must bring the answer to S_OK.
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    held.clear();
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

} // namespace
} // namespace Telmora
