// libtelmora.so as a caller meets it: registered in the activation manifest
// and loaded with dlopen.
#include "Platform/winrt/Activation.h"
#include "Telmora/AnalyticsServiceNativeErrorsExN.h"
#include "TelmoraTestSupport.h"

#include <dlfcn.h>
#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <fstream>

namespace Telmora {
namespace {

using namespace Telmora::Testing;
using Platform::WinRT::DllCanUnloadNowFunction;
using Platform::WinRT::GetActivationFactory;
using Platform::WinRT::RoGetActivationFactory;

const std::string kLibrary = TELMORA_LIBRARY_PATH;

class LoadedLibraryTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        nlohmann::json manifest;
        for (const char* name :
             {"Telmora.AnalyticsConsentN", "Telmora.AnalyticsDataClassN", "Telmora.AnalyticsDocumentsN",
              "Telmora.AnalyticsServiceNativeErrorsExN", "Telmora.AnalyticsSessionN",
              "Telmora.AnalyticsHelperNativeN", "Telmora.PermissionsRequiredN", "Telmora.ProcessingPermissionsN",
              "Telmora.StorageRequirementsN", "Telmora.analyticsSessionN"})
            manifest[name] = kLibrary;
        const auto path = Platform::WinRT::ActivationManifestPath();
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << manifest.dump();
    }

    template <class I>
    ComPtr<I> New(std::u16string_view className)
    {
        return GetActivationFactory<IActivationFactory>(className)->ActivateInstance().As<I>();
    }

    // The entry point of the copy the runtime loaded.
    DllCanUnloadNowFunction LoadedCanUnloadNow()
    {
        void* handle = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_TRUE(handle) << "the runtime has not loaded the library";
        if (!handle)
            return nullptr;
        auto function = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
        dlclose(handle); // drops only the reference taken here
        return function;
    }
};

TEST_F(LoadedLibraryTest, ExportsOnlyTheTwoEntryPoints)
{
    void* handle = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle) << dlerror();
    EXPECT_TRUE(dlsym(handle, "DllGetActivationFactory"));
    EXPECT_TRUE(dlsym(handle, "DllCanUnloadNow"));
    EXPECT_FALSE(dlsym(handle, "_ZN7Telmora11LiveObjectsEv")) << "internal symbols stay inside";
    dlclose(handle);
}

TEST_F(LoadedLibraryTest, AClassNameInOtherCaseIsNotTheComponents)
{
    void* raw = nullptr;
    EXPECT_EQ(RoGetActivationFactory(u"Telmora.analyticsSessionN", IActivationFactory::IID, &raw),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(raw, nullptr);
    auto info = Platform::WinRT::GetRestrictedErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->message.find("Telmora.analyticsSessionN"), std::string::npos) << info->message;
}

TEST_F(LoadedLibraryTest, NewConsentReadsItsDefaults)
{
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
    EXPECT_EQ(errors->InvalidCFGFlie(), u"InvalidCFGFlie");

    auto helper = GetActivationFactory<IAnalyticsHelperNativeNStatics>(AnalyticsHelperNativeN::ClassName);
    auto session = New<IAnalyticsSessionN>(AnalyticsSessionN::ClassName);
    const auto failure = FailureOf([&] { helper->StartAppSession(session); });
    EXPECT_EQ(failure.code, E_FAIL);
    EXPECT_EQ(failure.message, "InvalidFieldValues");
}

TEST_F(LoadedLibraryTest, CannotUnloadWhileAConsentLives)
{
    auto consent = New<IAnalyticsConsentN>(AnalyticsConsentN::ClassName);
    auto canUnload = LoadedCanUnloadNow();
    ASSERT_TRUE(canUnload);
    EXPECT_EQ(canUnload(), S_FALSE);
    consent = nullptr;
    EXPECT_EQ(canUnload(), S_OK);
}

} // namespace
} // namespace Telmora
