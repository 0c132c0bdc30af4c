/*
 * Drives the loading dialog with a test clock and checks its text change, its progress ring and
 * how it closes. The dialog is shown, time is moved by Wait, and the text is read back from the
 * markup element. CommonViewModel's static flag and LoadingBarDeactivated event are shared by all
 * dialogs, so the flag is set before a dialog is built and a destroyed dialog must leave no
 * handler behind.
 */
#include "Norvik.AmporaClient/LoadingBarDialogView.xaml.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"
#include "Norvik.AmporaClient/tests/PageTestSupport.h"
#include "Platform/xaml/ProgressRing.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Norvik::AmporaClient {
namespace {

using namespace std::chrono_literals;
using ViewModel::CommonViewModel;

class LoadingBarDialogTest : public Testing::PageTest {
protected:
    // The clock moves first and the queued UI work runs after it, so a tick that has fallen due
    // shows in the text on return.
    void Wait(Platform::Milliseconds time)
    {
        TestClock().Advance(time);
        PumpUiThread();
    }
    static std::string Shown(const LoadingBarDialogView& dialog) { return dialog.Named("txtLoading")->Text(); }
};

TEST_F(LoadingBarDialogTest, TheTextTurnsToTheSecondOneOnceAfterThreeSecondsUnlessFlagged)
{
    struct Case {
        bool firstTextOnly;
        const char* at2999;
        const char* at3000;
    };
    for (const Case c : {Case{false, "Loading", "Still loading"}, Case{true, "Loading", "Loading"}}) {
        SCOPED_TRACE(c.firstTextOnly);
        CommonViewModel::LoadingBarActivatedOnlyFirstTextVisible = c.firstTextOnly;
        LoadingBarDialogView dialog;
        auto shown = dialog.ShowAsync();
        EXPECT_EQ(Shown(dialog), "Loading");
        Wait(2999ms);
        EXPECT_EQ(Shown(dialog), c.at2999);
        // Completes exactly 3000 ms; the step before it stopped one millisecond short to pin the
        // boundary.
        Wait(1ms);
        EXPECT_EQ(Shown(dialog), c.at3000);
        EXPECT_FALSE(dialog.ViewModel()->TimerRunning());
        // A third text makes a late tick visible, since setting the second text again would
        // otherwise go unnoticed.
        dialog.ViewModel()->LoadingText("Other");
        Wait(10s);
        EXPECT_EQ(Shown(dialog), "Other") << "the text changed a second time";
        dialog.Hide();
    }
}

TEST_F(LoadingBarDialogTest, ShownItCarriesAnActiveRingOf80AndDeactivationClosesEveryOpenDialog)
{
    LoadingBarDialogView dialog;
    auto shown = dialog.ShowAsync();
    const auto& children = dialog.Named("loadingGrid")->Children();
    ASSERT_EQ(children.size(), 1u);
    auto ring = std::dynamic_pointer_cast<Platform::Xaml::ProgressRing>(children[0]);
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->IsActive());
    EXPECT_EQ(ring->Width(), 80);
    EXPECT_EQ(ring->Height(), 80);

    // Built but never shown, so the event also reaches a dialog that has nothing to close.
    LoadingBarDialogView closed;
    CommonViewModel::LoadingBarDeactivated.Raise();
    EXPECT_TRUE(shown.is_ready());
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(Platform::Xaml::ContentDialog::OpenDialog(), nullptr);
    // Raising the event again with no dialog open must do no harm.
    CommonViewModel::LoadingBarDeactivated.Raise();
}

TEST_F(LoadingBarDialogTest, AGoneDialogHearsNoDeactivationAndItsTimerNeverTicks)
{
    {
        // The inner scope destroys the dialog, so the checks below run when only a leftover
        // handler or timer could still refer to it.
        LoadingBarDialogView dialog;
        auto shown = dialog.ShowAsync();
        dialog.Hide();
    }
    EXPECT_FALSE(CommonViewModel::LoadingBarDeactivated.HasHandlers());
    CommonViewModel::LoadingBarDeactivated.Raise();
    Wait(5s);
}

} // namespace
} // namespace Norvik::AmporaClient
