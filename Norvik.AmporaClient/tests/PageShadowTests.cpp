/*
 * Builds the help, battery status and charge manager pages, light and dark, and checks that the
 * shared shadow falls on the right panel and the cards are raised above it. One table drives a
 * single loop, which finds the elements by name and lets each page's loading work finish before
 * the page goes away.
 */
#include "Norvik.AmporaClient/BatteryChargeManagerView.xaml.h"
#include "Norvik.AmporaClient/BatteryChargeManagerViewDark.xaml.h"
#include "Norvik.AmporaClient/BatteryStatusView.xaml.h"
#include "Norvik.AmporaClient/BatteryStatusViewDark.xaml.h"
#include "Norvik.AmporaClient/HelpPage.xaml.h"
#include "Norvik.AmporaClient/HelpPageDark.xaml.h"
#include "Norvik.AmporaClient/tests/BatteryPageTestSupport.h"
#include "Platform/xaml/ThemeShadow.h"
#include "Platform/xaml/Translation.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Norvik::AmporaClient {
namespace {

using Platform::Xaml::Page;

class PageShadowTest : public Testing::BatteryPageTest {};

// Each page's cards stand 32 above the panel that receives the page's shared shadow.
TEST_F(PageShadowTest, EachPagesCardsRiseAboveTheReceiverOfItsSharedShadow)
{
    OpenInProcessRoad();
    struct Case {
        const char* page;
        // A factory, so that each page is built inside the loop, after the in-process road is open
        // and its notices are being counted.
        std::function<std::shared_ptr<Page>()> make;
        const char* shadow;
        const char* receiver;
        std::vector<const char*> raised;
    };
    const std::vector<Case> cases = {
        {"help", [] { return std::make_shared<HelpPage>(); }, "SharedShadow", "BackgroundGrid", {"Rectangle"}},
        {"help dark", [] { return std::make_shared<HelpPageDark>(); }, "SharedShadow", "BackgroundGrid", {"Rectangle"}},
        {"status", [] { return std::make_shared<BatteryStatusView>(); }, "SharedShadow", "ThemeShadowGrid",
         {"ChargeLevel_Grid", "BatteryHealth_Grid", "BatteryDetails_Grid"}},
        {"status dark", [] { return std::make_shared<BatteryStatusViewDark>(); }, "SharedShadow", "ThemeShadowGrid",
         {"ChargeLevel_Grid", "BatteryHealth_Grid", "BatteryDetails_Grid"}},
        {"charge manager", [] { return std::make_shared<BatteryChargeManagerView>(); }, "BackgroundGridShadow",
         "BackgroundGrid", {}},
        {"charge manager dark", [] { return std::make_shared<BatteryChargeManagerViewDark>(); },
         "BackgroundGridShadow", "BackgroundGrid", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // Must exist before the page is made, or loading notices raised during construction would
        // be missed.
        LoadingNotices notices;
        auto page = c.make();
        // The pointer is borrowed from the page, which lives to the end of the loop body. A
        // missing or differently typed element gives null and ends the whole test, later rows
        // included.
        auto* shadow = dynamic_cast<Platform::Xaml::ThemeShadow*>(page->Named(c.shadow).get());
        ASSERT_NE(shadow, nullptr);
        // Compares the full list, so a second receiver fails as well as a wrong one.
        EXPECT_EQ(shadow->Receivers(), std::vector{page->Named(c.receiver)});
        // The charge manager rows list no cards, so for them only the shadow and its receiver are
        // checked.
        for (const char* raised : c.raised)
            EXPECT_EQ(Platform::Xaml::TranslationOf(*page->Named(raised)), (Platform::Xaml::Vector3{0, 0, 32})) << raised;
        // Runs until every opened loading notice has been closed, so that no loading work is
        // pending when the page is destroyed.
        PumpUntil([&] { return notices.opened == notices.closed; });
    }
}

} // namespace
} // namespace Norvik::AmporaClient
