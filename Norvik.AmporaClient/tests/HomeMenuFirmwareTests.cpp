/*
 * Checks when the upper menu gains its third entry, System Controls, on the in-process road. Each
 * case writes a board ID to the simulated firmware and a bypass text to the resources, then builds
 * a page and reads its menu.
 */
#include "Norvik.AmporaClient/ConsentDialog.xaml.h"
#include "Norvik.AmporaClient/HamHomePage.xaml.h"
#include "Norvik.AmporaClient/tests/PageTestSupport.h"
#include "Norvik.AmporaClient/tests/ShellTestSupport.h"
#include "NorvikConsentManager/tests/FakeTelmora.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClient {
namespace {

// The home page's menu on the in-process road to the simulated service, whose
// firmware decides the system-control check.
class HomeMenuFirmwareTest : public Testing::PageFixture<Testing::FirmwareShellTest> {
protected:
    void SetFirmwareText(const char* name, const char* value)
    {
        // A failed assertion here ends this helper only; the calling test goes on.
        ASSERT_EQ(service.Firmware().SetBiosSetting(name, value, ""), Simulators::Service::BiosSettingStatus::Success);
    }

    std::shared_ptr<NorvikConsentManager::Testing::FakeTelmora> telmora =
        NorvikConsentManager::Testing::InstallFakeTelmora();
};

TEST_F(HomeMenuFirmwareTest, OnTheInProcessRoadTheFirmwaresSupportAloneShowsSystemControls)
{
    struct Case {
        const char* board;
        const char* bypass;
        bool shown;
    };
    // Written once and left alone, so that the cases differ in board and bypass text only.
    SetFirmwareText("Feature Byte", "zz");
    for (const Case c : {Case{"7D4B", "", true}, Case{"0000", "", false}, Case{"0000", "TRUE", true}}) {
        SCOPED_TRACE(std::string(c.board) + " " + c.bypass);
        OpenInProcessRoad();
        Platform::ApplicationData::LocalSettings().Insert(ConsentDoneSettingKey, true);
        SetFirmwareText("System Board ID", c.board);
        Strings({{"BypassSystemControlCheck", c.bypass}});
        HamHomePage page("");
        const auto& menus = *page.ViewModel()->Menus();
        ASSERT_GE(menus.Size(), 2u);
        // The size is tested first, so the third entry is read only when there is one.
        EXPECT_EQ(menus.Size() == 3 && menus.GetAt(2)->Id() == 3, c.shown);
        if (c.shown) {
            EXPECT_EQ(menus.GetAt(2)->Header(), "System Controls");
        }
    }
}

} // namespace
} // namespace Norvik::AmporaClient
