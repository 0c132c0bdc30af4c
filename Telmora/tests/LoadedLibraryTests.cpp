// libtelmora.so as a caller meets it: registered in the activation manifest
// and loaded with dlopen.
#include "Platform/winrt/Activation.h"
#include "Platform/winrt/ActivationLibraryTesting.h"
#include "Telmora/AnalyticsServiceNativeErrorsExN.h"
#include "TelmoraTestSupport.h"

#include <array>

namespace Telmora {
namespace {

using namespace Telmora::Testing;
using Platform::WinRT::GetActivationFactory;
using Platform::WinRT::RoGetActivationFactory;
using Platform::WinRT::Testing::LoadedCanUnloadNow;

const std::string kLibrary = TELMORA_LIBRARY_PATH;

// Reaches the classes through activation of the built library instead of calling its functions in
// the test program. It derives from PlatformTest, not TelmoraTest, so these tests stick to
// behaviour that needs no scripted service.
class LoadedLibraryTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // The last name differs from the session class by one lower-case letter and is registered
        // on purpose. With it in the manifest, the lookup gets as far as the library, so the
        // refusal tested below is the library's own answer.
        Platform::WinRT::Testing::RegisterInManifest(
            kLibrary, {"Telmora.AnalyticsConsentN", "Telmora.AnalyticsDataClassN", "Telmora.AnalyticsDocumentsN",
                       "Telmora.AnalyticsServiceNativeErrorsExN", "Telmora.AnalyticsSessionN",
                       "Telmora.AnalyticsHelperNativeN", "Telmora.PermissionsRequiredN",
                       "Telmora.ProcessingPermissionsN", "Telmora.StorageRequirementsN", "Telmora.analyticsSessionN"});
    }

    // Creates an object through its class's activation factory and asks it for interface I, so
    // each object comes from the loaded library.
    template <class I>
    ComPtr<I> New(std::u16string_view className)
    {
        return GetActivationFactory<IActivationFactory>(className)->ActivateInstance().As<I>();
    }
};

TEST_F(LoadedLibraryTest, ExportsOnlyTheTwoEntryPoints)
{
    Platform::WinRT::Testing::ExpectOnlyEntryPointsExported(kLibrary);
}

TEST_F(LoadedLibraryTest, AClassNameInOtherCaseIsNotTheComponents)
{
    void* raw = nullptr;
    EXPECT_EQ(RoGetActivationFactory(u"Telmora.analyticsSessionN", IActivationFactory::IID, &raw),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(raw, nullptr);
    auto info = Platform::WinRT::GetRestrictedErrorInfo();
    ASSERT_TRUE(info);
    // The message only has to contain the requested name here, whereas the direct call in the
    // runtime class tests expects the name alone.
    EXPECT_NE(info->message.find("Telmora.analyticsSessionN"), std::string::npos) << info->message;
}

TEST_F(LoadedLibraryTest, NewConsentReadsItsDefaults)
{
    // Repeats the defaults check across the library boundary. All three permissions are required
    // and still Unknown, yet processing counts as possible.
    auto consent = New<IAnalyticsConsentN>(AnalyticsConsentN::ClassName);
    auto permissions = consent->ProcessingPermissions();
    EXPECT_EQ((std::array{permissions->Marketing(), permissions->Support(), permissions->ProductEnhancement(),
                          permissions->TransferOutOfCountry()}),
              (std::array<std::u16string, 4>{u"Unknown", u"Unknown", u"Unknown", u"Unknown"}));
    auto required = consent->PermissionsRequired();
    EXPECT_EQ((std::array{required->Marketing(), required->Support(), required->ProductEnhancement()}),
              (std::array{true, true, true}));
    auto storage = consent->StorageRequirements();
    EXPECT_EQ((std::array{storage->TransferOutAllowed(), storage->TransferOutConsentRequired(),
                          storage->InCountryStorageRequired(), storage->InCountryStorageAvailable()}),
              (std::array{true, false, false, false}));
    EXPECT_TRUE(consent->ProcessingPermissionIsUnknown());
    EXPECT_TRUE(consent->ProcessingIsPossible());
}

TEST_F(LoadedLibraryTest, ErrorTextsAndAnEmptyAppName)
{
    auto errors = GetActivationFactory<IAnalyticsServiceNativeErrorsExNStatics>(
        AnalyticsServiceNativeErrorsExN::ClassName);
    // The expected text keeps the property's spelling letter for letter; callers may compare
    // against it.
    EXPECT_EQ(errors->InvalidCFGFlie(), u"InvalidCFGFlie");

    auto helper = GetActivationFactory<IAnalyticsHelperNativeNStatics>(AnalyticsHelperNativeN::ClassName);
    // A new session has an empty application name until one is set, so starting it fails. The
    // error code and message must both survive the passage out of the library.
    auto session = New<IAnalyticsSessionN>(AnalyticsSessionN::ClassName);
    const auto failure = FailureOf([&] { helper->StartAppSession(session); });
    EXPECT_EQ(failure.code, E_FAIL);
    EXPECT_EQ(failure.message, "InvalidFieldValues");
}

TEST_F(LoadedLibraryTest, CannotUnloadWhileAConsentLives)
{
    auto consent = New<IAnalyticsConsentN>(AnalyticsConsentN::ClassName);
    auto canUnload = LoadedCanUnloadNow(kLibrary);
    ASSERT_TRUE(canUnload);
    EXPECT_EQ(canUnload(), S_FALSE);
    // Clearing the pointer releases the last reference, which changes the answer from S_FALSE to
    // S_OK.
    consent = nullptr;
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(LoadedLibraryTest, AWeakReferenceFromTheLibraryOutlivesItsConsent)
{
    auto consent = New<IAnalyticsConsentN>(AnalyticsConsentN::ClassName);
    ComPtr<Platform::WinRT::IWeakReferenceSource> source;
    ASSERT_EQ(consent.As(source), S_OK);
    ComPtr<Platform::WinRT::IWeakReference> weak;
    ASSERT_EQ(source->GetWeakReference(weak.Put()), S_OK);
    // The source is itself a strong reference to the consent. If it were kept, the consent would
    // outlive the release below and Resolve would still find it.
    source = nullptr;
    void* raw = nullptr;
    ASSERT_EQ(weak->Resolve(IAnalyticsConsentN::IID, &raw), S_OK);
    // Resolve hands over a reference that the caller owns. Attach takes it without adding another,
    // so clearing the pointer balances the count.
    auto again = ComPtr<IAnalyticsConsentN>::Attach(static_cast<IAnalyticsConsentN*>(raw));
    EXPECT_EQ(again.Get(), consent.Get());
    again = nullptr;
    consent = nullptr;
    // A vanished object is no error: Resolve still returns S_OK and reports the loss through a
    // null pointer. Since raw still held the old address, the null shows that Resolve wrote it.
    EXPECT_EQ(weak->Resolve(IAnalyticsConsentN::IID, &raw), S_OK);
    EXPECT_EQ(raw, nullptr);
    // The consent is gone by now, so the weak reference alone must hold the library. Unloading it
    // earlier would leave the later release of that reference calling code that is no longer
    // mapped.
    auto canUnload = LoadedCanUnloadNow(kLibrary);
    ASSERT_TRUE(canUnload);
    EXPECT_EQ(canUnload(), S_FALSE) << "the weak reference is the library's code";
    weak = nullptr;
    EXPECT_EQ(canUnload(), S_OK);
}

} // namespace
} // namespace Telmora
