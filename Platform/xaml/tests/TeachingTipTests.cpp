/*
 * Drives a teaching tip through its close button, a press outside and code, and checks that each
 * close raises Closing once with the right reason and Closed only if it was not cancelled. The
 * fixture's handlers record the events, and its `cancel` flag decides whether a close is refused.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/xaml/TeachingTip.h"

#include <gtest/gtest.h>

#include <vector>

namespace Platform::Xaml {
namespace {

class TeachingTipTest : public Platform::Testing::PlatformTest {
protected:
    TeachingTipTest()
    {
        // The text sits inside the tip, so its IsShown tells whether the tip's content is visible.
        tip->AddChild(text);
        root->AddChild(tip);
        tokens.push_back(tip->Closing.Add([this](TeachingTip& sender, TeachingTipClosingEventArgs& args) {
            reasons.push_back(args.Reason);
            args.Cancel = cancel;
            // A page's handler closes the tip itself: that must not close twice.
            if (!cancel)
                sender.IsOpen(false);
        }));
        tokens.push_back(tip->Closed.Add([this](TeachingTip&) { ++closed; }));
    }

    std::shared_ptr<Element> root = std::make_shared<Element>("Grid");
    std::shared_ptr<TeachingTip> tip = std::make_shared<TeachingTip>("tip");
    std::shared_ptr<Element> text = std::make_shared<Element>("TextBlock");
    std::vector<TeachingTipCloseReason> reasons;
    int closed = 0;
    bool cancel = false;
    std::vector<EventToken> tokens;
};

TEST_F(TeachingTipTest, EveryCloseRaisesClosingOnceWithItsReasonAndTheTipOpensAgain)
{
    // Needed for the second close below, as a press outside is ignored without it.
    tip->SetProperty("IsLightDismissEnabled", true);
    EXPECT_FALSE(text->IsShown()) << "closed at start";
    const std::function<void()> closes[] = {
        [&] { tip->UserCloseButton(); },
        [&] { EXPECT_TRUE(tip->UserLightDismiss()); },
        [&] { tip->IsOpen(false); },
    };
    for (const auto& close : closes) {
        tip->IsOpen(true);
        EXPECT_TRUE(text->IsShown());
        close();
        EXPECT_FALSE(tip->IsOpen());
        EXPECT_FALSE(text->IsShown());
    }
    // One entry per close: if the handler's own IsOpen(false) raised Closing again, an extra
    // Programmatic would follow CloseButton.
    EXPECT_EQ(reasons, (std::vector<TeachingTipCloseReason>{TeachingTipCloseReason::CloseButton,
                                                            TeachingTipCloseReason::LightDismiss,
                                                            TeachingTipCloseReason::Programmatic}));
    EXPECT_EQ(closed, 3);
    EXPECT_FALSE(tip->UserLightDismiss()) << "already closed";
}

TEST_F(TeachingTipTest, ACancelledCloseKeepsTheTipOpenAndATipWithoutLightDismissIgnoresPressesOutside)
{
    tip->IsOpen(true);
    // IsLightDismissEnabled was not set in this test, so the press reports false and leaves the
    // tip open.
    EXPECT_FALSE(tip->UserLightDismiss());
    EXPECT_TRUE(tip->IsOpen());
    cancel = true;
    // A refused close from code and one from the button both leave Closed unraised, so `closed` is
    // still 0 afterwards.
    tip->IsOpen(false);
    EXPECT_TRUE(tip->IsOpen());
    tip->UserCloseButton();
    EXPECT_TRUE(tip->IsOpen());
    EXPECT_EQ(closed, 0);
    cancel = false;
    tip->UserCloseButton();
    EXPECT_FALSE(tip->IsOpen());
    EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace Platform::Xaml
