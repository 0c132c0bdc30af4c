// libtabrix.so as a caller meets it: registered in the activation manifest,
// loaded with dlopen, reading from the service daemon over its socket.
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Activation.h"
#include "Platform/winrt/ActivationLibraryTesting.h"
#include "Platform/winrt/Json.h"
#include "Simulators/service/ServiceDaemon.h"
#include "Simulators/service/SimulatedService.h"
#include "TabrixTestSupport.h"

#include <gtest/gtest.h>

namespace Tabrix {
namespace {

using namespace Tabrix::Testing;
using Platform::WinRT::GetActivationFactory;
using Platform::WinRT::GetRestrictedErrorInfo;
using Platform::WinRT::RoGetActivationFactory;
using Platform::WinRT::Testing::LoadedCanUnloadNow;

const std::string kLibrary = TABRIX_LIBRARY_PATH;

class LoadedLibraryTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // The third name belongs to no class of the library. Registering it anyway sends the
        // request into the library, so the refusal tested below is the library's own and not the
        // runtime's REGDB_E_CLASSNOTREG.
        Platform::WinRT::Testing::RegisterInManifest(
            kLibrary, {"Tabrix.SMBiosHelperNative", "Tabrix.SMBiosBytes", "Tabrix.SMBiosWords"});
    }
};

TEST_F(LoadedLibraryTest, ExportsOnlyTheTwoEntryPoints)
{
    Platform::WinRT::Testing::ExpectOnlyEntryPointsExported(kLibrary);
}

TEST_F(LoadedLibraryTest, ClassesAreActivatedThroughTheManifest)
{
    auto helper = GetActivationFactory<IActivationFactory>(u"Tabrix.SMBiosHelperNative");
    auto again = GetActivationFactory<IActivationFactory>(u"Tabrix.SMBiosHelperNative");
    EXPECT_NE(helper.Get(), again.Get());
    EXPECT_EQ(helper->GetRuntimeClassName(), u"Tabrix.SMBiosHelperNative");
    EXPECT_TRUE(helper.As<ISMBiosHelperNativeStatics>());

    auto bytes = GetActivationFactory<IActivationFactory>(u"Tabrix.SMBiosBytes")->ActivateInstance().As<ISMBiosBytes>();
    EXPECT_FALSE(bytes->bytes());

    void* raw = nullptr;
    // The class is found and its factory made; only the query for the statics fails, as
    // SMBiosBytes has none.
    EXPECT_EQ(RoGetActivationFactory(u"Tabrix.SMBiosBytes", ISMBiosHelperNativeStatics::IID, &raw), E_NOINTERFACE);

    // Registered to the library, but not one of its classes.
    EXPECT_EQ(RoGetActivationFactory(u"Tabrix.SMBiosWords", IActivationFactory::IID, &raw), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(raw, nullptr);
    auto info = GetRestrictedErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->message.find("Tabrix.SMBiosWords"), std::string::npos) << info->message;
}

TEST_F(LoadedLibraryTest, CanUnloadNowFollowsTheLibrarysLiveObjects)
{
    auto factory = GetActivationFactory<IActivationFactory>(u"Tabrix.SMBiosBytes");
    // Taken from the loaded library while the factory keeps it in use, so it reads the counter of
    // the objects made there.
    auto canUnloadNow = LoadedCanUnloadNow(kLibrary);
    ASSERT_TRUE(canUnloadNow);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    auto instance = factory->ActivateInstance();
    // The factory goes first to show that an instance alone keeps the library from unloading.
    factory = nullptr;
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    instance = nullptr;
    EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(LoadedLibraryTest, ReadsReachTheServiceDaemon)
{
    Simulators::Service::SimulatedService service;
    // The daemon serves the same core as `service`, which is why the expected bytes can be read
    // from it directly. Declared second, it is destroyed before the service it draws on.
    Simulators::Service::ServiceDaemon daemon(service.SharedCore());
    ASSERT_TRUE(daemon.Start());

    auto statics = GetActivationFactory<ISMBiosHelperNativeStatics>(u"Tabrix.SMBiosHelperNative");
    auto raw = statics->ReadRawData();
    EXPECT_EQ(Items(raw), service.Smbios().RawData());
    EXPECT_EQ(Items(statics->ReadString(2, 5)), (std::vector<std::u16string>{u"K14 Main Board", u"K14 IO Board"}));

    // The library's errors reach the caller with their code and message.
    auto failure = FailureOf([&] { raw->GetAt(raw->Size()); });
    // The index equals the size, which is one past the last element.
    EXPECT_EQ(failure.code, E_BOUNDS);
    // The reply arrives and parses, but a member the read needs is missing; that raises, where a
    // failed status would give an empty list.
    EXPECT_EQ(FailureOf([&] { statics->ReadString(2, 4); }).code, Platform::WinRT::WEB_E_JSON_VALUE_NOT_FOUND);
    auto operation = statics->ReadString_Async(2, 4);
    EXPECT_EQ(operation->ErrorCode(), Platform::WinRT::WEB_E_JSON_VALUE_NOT_FOUND);

    // The same factory is used after the stop, as each read is a request of its own.
    daemon.Stop();
    EXPECT_EQ(statics->ReadRawData()->Size(), 0u) << "no service: a failed status, not an error";
}

} // namespace
} // namespace Tabrix
