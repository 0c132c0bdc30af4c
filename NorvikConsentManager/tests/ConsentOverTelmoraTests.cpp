// The consent manager as the application meets it: libtelmora.so found
// through the activation manifest that the run script writes, talking to the
// service daemon on its sockets under the test's state root.
#include "NorvikConsentManager/ConsentAPIManager.h"
#include "NorvikConsentManager/tests/ConsentLog.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/ActivationLibraryTesting.h"
#include "Simulators/service/ServiceDaemonProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace NorvikConsentManager {
namespace {

using V = ProcessingPermissionValue;

class ConsentOverTelmoraTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // The same entries as the run script's, with the library's real path.
        Platform::WinRT::Testing::RegisterInManifest(
            std::filesystem::canonical(TELMORA_LIBRARY_PATH).string(),
            {"Telmora.AnalyticsConsentN", "Telmora.AnalyticsDataClassN", "Telmora.AnalyticsDocumentsN",
             "Telmora.AnalyticsServiceNativeErrorsExN", "Telmora.AnalyticsSessionN", "Telmora.AnalyticsHelperNativeN",
             "Telmora.PermissionsRequiredN", "Telmora.ProcessingPermissionsN", "Telmora.StorageRequirementsN"});
        // Its "ready" comes once every endpoint's socket listens.
        daemon = std::make_unique<Simulators::Service::Testing::DaemonProcess>(Root(), Root() / "service.log");
        ASSERT_TRUE(daemon->Ready()) << "the service daemon did not start; see " << (Root() / "service.log");
    }

    void TearDown() override
    {
        if (daemon) {
            EXPECT_EQ(daemon->Stop(), 0);
        }
    }

    std::unique_ptr<Simulators::Service::Testing::DaemonProcess> daemon;
    Testing::ConsentLog log;
};

TEST_F(ConsentOverTelmoraTest, AChangedConsentIsReadBackFromTheService)
{
    ConsentAPIManager manager{"Norvik Ampora", "1.0.0.0"};
    ASSERT_TRUE(manager.InitializeAnalyticSession());

    const auto before = manager.GetConsent();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->ProcessingPermissions.Marketing, V::Unknown);
    EXPECT_EQ(manager.GetNorvikPrivacyURL(), "https://www.norvik.example/privacy");
    EXPECT_EQ(manager.GetNorvikStorageURL(), "https://www.norvik.example/storage");

    ProcessingPermissions chosen;
    chosen.Marketing = V::Accepted;
    chosen.Support = V::Rejected;
    chosen.ProductEnhancement = V::Accepted;
    chosen.TransferOutOfCountry = V::Rejected;
    ASSERT_TRUE(manager.SetConsent(chosen));

    // A second manager reads what the service now holds, not what the first kept.
    ConsentAPIManager reader{"Norvik Ampora", "1.0.0.0"};
    const auto after = reader.GetConsent();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->ProcessingPermissions.Marketing, V::Accepted);
    EXPECT_EQ(after->ProcessingPermissions.Support, V::Rejected);
    EXPECT_EQ(after->ProcessingPermissions.ProductEnhancement, V::Accepted);
    EXPECT_TRUE(after->ProcessingPermissions.Equals(&chosen));
    EXPECT_EQ(reader.GetWarrantyURL(), "https://www.norvik.example/warranty");
    EXPECT_TRUE(log.Errors().empty());
}

} // namespace
} // namespace NorvikConsentManager
