/*
 * Drives the consent page through its controls against a fake consent service and watches three
 * results: the dialog's future, the dialog now open, and the completion flag in local settings.
 * Errors reach the screen through work queued on the UI dispatcher, so a test has to pump that
 * queue before it looks for an error dialog. Only the done button is expected to record
 * completion; hiding the page or failing to save a choice must leave the flag absent.
 */
#include "Norvik.AmporaClient/ConsentDialog.xaml.h"
#include "NorvikConsentManager/tests/ConsentLog.h"
#include "NorvikConsentManager/tests/FakeTelmora.h"
#include "NorvikPrivacyConsentUI/Common/Util.h"
#include "NorvikPrivacyConsentUI/ErrorDialog.xaml.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/xaml/Window.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClient {
namespace {

using NorvikConsentManager::Testing::ConsentLog;
using NorvikPrivacyConsentUI::ErrorDialog;
using NorvikPrivacyConsentUI::Common::Util;
using Platform::Xaml::ContentDialog;
using Platform::Xaml::ContentDialogResult;
using Platform::Xaml::VirtualKey;
using Platform::Xaml::Window;

class AppConsentDialogTest : public Platform::Testing::PlatformTest {
protected:
    static void PumpUiThread() { Window::Dispatcher()->RunPending(); }
    // The cast gives null both when no dialog is open and when the open one is of another type.
    static ErrorDialog* OpenError() { return dynamic_cast<ErrorDialog*>(ContentDialog::OpenDialog()); }
    // Looks only for the key's presence, so the test of the done button checks the stored type and
    // value separately.
    static bool ConsentDone() { return Platform::ApplicationData::LocalSettings().HasKey("true"); }
    std::unique_ptr<ConsentDialog> Make() { return std::make_unique<ConsentDialog>("Norvik Ampora", "1.0.0.0", ""); }

    std::shared_ptr<NorvikConsentManager::Testing::FakeTelmora> telmora =
        NorvikConsentManager::Testing::InstallFakeTelmora();
    ConsentLog log;
};

TEST_F(AppConsentDialogTest, DoneClosesThePageAndRecordsTrueUnderTheKeyTrue)
{
    auto page = Make();
    auto shown = page->ShowAsync();
    // Choosing an answer alone must not record completion, which is why the flag is checked before
    // and after the done button.
    page->View()->Named("product_No_rdoBtn")->UserClick();
    EXPECT_FALSE(ConsentDone());
    page->View()->Named("done_button")->UserClick();
    EXPECT_EQ(shown.get(), ContentDialogResult::None);
    auto value = Platform::ApplicationData::LocalSettings().Lookup("true");
    ASSERT_TRUE(value);
    ASSERT_TRUE(std::holds_alternative<bool>(*value));
    EXPECT_TRUE(std::get<bool>(*value));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(AppConsentDialogTest, EscapeInsideTheViewLeavesThePageOpenAndOtherKeysPassOn)
{
    auto page = Make();
    auto shown = page->ShowAsync();
    for (const char* focus : {"support_Yes_rdoBtn", "dialogBorder", "done_button"}) {
        // The key is sent with a different focused element each time, because the page must stay
        // open wherever inside the view the focus lies.
        page->PressKey(VirtualKey::Escape, page->View()->Named(focus).get());
        EXPECT_TRUE(page->IsOpen()) << focus;
    }
    // A false result means the view did not handle Enter, so the key remains available to others.
    EXPECT_FALSE(page->View()->Named("support_Yes_rdoBtn")->PressKey(VirtualKey::Enter));
    EXPECT_FALSE(shown.is_ready());
    EXPECT_FALSE(ConsentDone());
    // Escape left the page open, so the test closes it itself before the page is destroyed.
    page->Hide();
}

TEST_F(AppConsentDialogTest, EveryErrorClosesThePageAndOpensANewErrorDialogWithoutRecordingDone)
{
    auto page = Make();
    telmora->setConsentDefault = false;
    // The same page is shown twice, which proves that a second failure opens an error dialog again
    // after the first was dismissed.
    for (const char* radio : {"marketing_Yes_rdoBtn", "marketing_No_rdoBtn"}) {
        SCOPED_TRACE(radio);
        auto shown = page->ShowAsync();
        page->View()->Named(radio)->UserClick();
        // The error is posted rather than shown inside the click, so the page closes and the error
        // dialog opens only once the queue runs.
        PumpUiThread();
        EXPECT_EQ(shown.get(), ContentDialogResult::None);
        auto* error = OpenError();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->Named("errorMsg")->Text(), Util::GetResource("ErrorSetConsent/Text"));
        error->Named("ok_button")->UserClick();
        EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
    }
    EXPECT_FALSE(ConsentDone());
}

TEST_F(AppConsentDialogTest, AnUnreadableConsentShowsNoErrorAndDoneStillCloses)
{
    // Set before the page is built so that its very first reading of the consents already fails.
    telmora->getConsentFails = true;
    auto page = Make();
    auto shown = page->ShowAsync();
    PumpUiThread();
    EXPECT_EQ(ContentDialog::OpenDialog(), page.get());
    page->View()->Named("done_button")->UserClick();
    EXPECT_EQ(shown.get(), ContentDialogResult::None);
    EXPECT_TRUE(ConsentDone());
}

TEST_F(AppConsentDialogTest, AnErrorPostedForAPageThatIsGoneDoesNothing)
{
    auto page = Make();
    telmora->setConsentDefault = false;
    // The handler is called without showing the page; it queues the error, and the page is
    // destroyed before the queue runs.
    page->View()->OnSupportNoRdoBtnClick();
    page.reset();
    PumpUiThread();
    EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
}

TEST_F(AppConsentDialogTest, ThePageIsAsWideAsTheWindowWhenBuilt)
{
    Window::SetBoundsForTest({0, 0, 1024, 700});
    auto page = Make();
    // Narrowing the window after construction tells a width taken once from one that follows the
    // window: it must stay 1024, not become 300.
    Window::SetBoundsForTest({0, 0, 300, 700});
    EXPECT_EQ(page->Root()->Width(), 1024);
    EXPECT_EQ(page->Root()->Name(), "privacyDialog");
    EXPECT_EQ(page->Named("settingsGrid")->Children().size(), 1u);
}

} // namespace
} // namespace Norvik::AmporaClient
