/*
 * Checks how the consent dialog and the error dialog open, close and replace each other when
 * reading or writing the consent works or fails. A scripted FakeTelmora decides which step fails,
 * and ConsentLog collects the logged errors. The tests act as the user through named elements or
 * call the view's handlers directly. An error raised by the view is left for the UI thread, so
 * those tests must call PumpUiThread before they look for its effect.
 */
#include "NorvikConsentManager/tests/ConsentLog.h"
#include "NorvikConsentManager/tests/FakeTelmora.h"
#include "NorvikPrivacyConsentUI/Common/Util.h"
#include "NorvikPrivacyConsentUI/ConsentDialog.xaml.h"
#include "NorvikPrivacyConsentUI/NorvikPrivacyConsentUI.h"
#include "NorvikPrivacyConsentUI/tests/PropertiesFile.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/xaml/Window.h"

#include <gtest/gtest.h>

namespace NorvikPrivacyConsentUI {
namespace {

using Common::Util;
using NorvikConsentManager::Testing::ConsentLog;
using Platform::Xaml::ContentDialog;
using Platform::Xaml::ContentDialogResult;
using Platform::Xaml::Window;

class ConsentDialogTest : public Platform::Testing::PlatformTest {
protected:
    // Runs what the handlers left for the window's UI thread.
    static void PumpUiThread() { Window::Dispatcher()->RunPending(); }
    // Null means either that no dialog is open or that the open one is of another type. Tests that
    // need "nothing is open" therefore ask ContentDialog::OpenDialog() itself.
    template <class Dialog>
    static Dialog* Open()
    {
        return dynamic_cast<Dialog*>(ContentDialog::OpenDialog());
    }

    // Members are built in this order, so the fake is installed and the log is listening before
    // the entry point exists, and both outlive it.
    std::shared_ptr<NorvikConsentManager::Testing::FakeTelmora> telmora =
        NorvikConsentManager::Testing::InstallFakeTelmora();
    ConsentLog log;
    NorvikPrivacyConsentUI entry;
};

TEST_F(ConsentDialogTest, WithoutASessionTheEntryPointShowsTheReadErrorInstead)
{
    telmora->startFails = true;
    auto shown = entry.ShowConsentUI("Norvik Ampora", "1.0.0.0", "");
    auto* error = Open<ErrorDialog>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Named("errorMsg")->Text(), Util::GetResource("ErrorGetConsent/Text"));
    // The caller's task stays pending while the error dialog is up; the click on OK below
    // completes it with None.
    EXPECT_FALSE(shown.is_ready());
    error->Named("ok_button")->UserClick();
    EXPECT_EQ(shown.get(), ContentDialogResult::None);
    PumpUiThread();
}

TEST_F(ConsentDialogTest, WithoutAConsentTheEntryPointShowsTheReadErrorInstead)
{
    // Here the session starts and the read itself fails, a later step than in the test above, with
    // the same error dialog as the outcome.
    telmora->getConsentFails = true;
    auto shown = entry.ShowConsentUI("Norvik Ampora", "1.0.0.0", "");
    ASSERT_NE(Open<ErrorDialog>(), nullptr);
    EXPECT_EQ(Open<ConsentDialog>(), nullptr);
    Open<ErrorDialog>()->Hide();
    EXPECT_EQ(shown.get(), ContentDialogResult::None);
}

TEST_F(ConsentDialogTest, WhileAnotherDialogIsOpenNothingIsShownAndOneLineIsLogged)
{
    ContentDialog other;
    auto otherShown = other.ShowAsync();
    auto shown = entry.ShowConsentUI("Norvik Ampora", "1.0.0.0", "");
    // Ready at once: the call gives up and does not wait for the other dialog to close.
    ASSERT_TRUE(shown.is_ready());
    EXPECT_EQ(shown.get(), ContentDialogResult::None);
    EXPECT_EQ(ContentDialog::OpenDialog(), &other);
    EXPECT_EQ(log.ErrorsStartingWith("Error in ShowConsentUI - "), 1u);
    // Together with the count above, this shows that the one prefixed line is the whole error log.
    EXPECT_EQ(log.Errors().size(), 1u);
    // Running the queue shows that nothing was posted that would replace the open dialog later.
    PumpUiThread();
    EXPECT_EQ(ContentDialog::OpenDialog(), &other);

    // The read-error road meets the open dialog the same way.
    telmora->startFails = true;
    auto again = entry.ShowConsentUI("Norvik Ampora", "1.0.0.0", "");
    EXPECT_EQ(again.get(), ContentDialogResult::None);
    EXPECT_EQ(log.ErrorsStartingWith("Error in ShowConsentUI - "), 2u);
    other.Hide();
}

TEST_F(ConsentDialogTest, DoneClosesTheConsentDialogWithNoneAndTheAnswersAreStored)
{
    auto shown = entry.ShowConsentUI("Norvik Ampora", "1.0.0.0", "");
    auto* dialog = Open<ConsentDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->View(), nullptr);
    EXPECT_EQ(dialog->Root()->Style(), "ContentDialogStyle");
    dialog->View()->Named("support_Yes_rdoBtn")->UserClick();
    dialog->View()->Named("done_button")->UserClick();
    // The task is read before the queue runs, so Done closes the dialog directly and not through
    // posted work.
    EXPECT_EQ(shown.get(), ContentDialogResult::None);
    EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
    // A single entry: the click on the radio button wrote the answer, and Done did not write it
    // again.
    EXPECT_EQ(telmora->setConsentSupport, std::vector<std::u16string>{u"Accepted"});
    PumpUiThread();
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ConsentDialogTest, AWriteFailureClosesTheDialogAndOpensTheErrorDialogOnlyOnce)
{
    auto shown = entry.ShowConsentUI("Norvik Ampora", "1.0.0.0", "");
    auto* dialog = Open<ConsentDialog>();
    ASSERT_NE(dialog, nullptr);
    auto view = dialog->View();
    // Set after the dialog has opened, so the consent is read normally and the failure belongs to
    // the write alone.
    telmora->setConsentDefault = false;
    view->Named("marketing_Yes_rdoBtn")->UserClick();
    PumpUiThread();
    EXPECT_EQ(shown.get(), ContentDialogResult::None);
    auto* error = Open<ErrorDialog>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Named("errorMsg")->Text(), Util::GetResource("ErrorSetConsent/Text"));
    error->Named("ok_button")->UserClick();
    // After OK nothing is left open: the consent dialog does not come back and no second error
    // dialog follows.
    EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
}

TEST_F(ConsentDialogTest, ASecondErrorOfTheSameDialogOpensNothingMore)
{
    // Built by the test and not by the entry point, so that the same dialog object can be shown
    // twice.
    ConsentDialog dialog("Norvik Ampora", "1.0.0.0", "");
    auto shown = dialog.ShowAsync();
    telmora->setConsentDefault = false;
    dialog.View()->OnSupportYesRdoBtnClick();
    PumpUiThread();
    ASSERT_TRUE(shown.is_ready());
    ASSERT_NE(Open<ErrorDialog>(), nullptr);
    Open<ErrorDialog>()->Hide();

    auto again = dialog.ShowAsync();
    dialog.View()->OnSupportNoRdoBtnClick();
    PumpUiThread();
    // The second failure still closes the dialog with None. What is held back is another error
    // dialog, as the next check shows.
    EXPECT_EQ(again.get(), ContentDialogResult::None);
    EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
}

TEST_F(ConsentDialogTest, AnErrorWhileTheViewIsBuiltReachesTheDialog)
{
    telmora->getConsentFails = true;
    // The read fails inside this constructor, before the dialog is shown. The error has to survive
    // until the queue runs, which then closes the dialog and opens the error dialog in its place.
    ConsentDialog dialog("Norvik Ampora", "1.0.0.0", "");
    auto shown = dialog.ShowAsync();
    PumpUiThread();
    EXPECT_TRUE(shown.is_ready());
    ASSERT_NE(Open<ErrorDialog>(), nullptr);
    EXPECT_EQ(Open<ErrorDialog>()->Named("errorMsg")->Text(), Util::GetResource("ErrorGetConsent/Text"));
    Open<ErrorDialog>()->Hide();
}

TEST_F(ConsentDialogTest, AnErrorPostedForADialogThatIsGoneDoesNothing)
{
    auto dialog = std::make_unique<ConsentDialog>("Norvik Ampora", "1.0.0.0", "");
    telmora->setConsentDefault = false;
    dialog->View()->OnProductNoRdoBtnClick();
    // The dialog goes after its error was posted but before the queue runs, so the posted work
    // must notice that its target is gone.
    dialog.reset();
    PumpUiThread();
    EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
}

TEST_F(ConsentDialogTest, TheDialogIsAsWideAsTheWindowWhenBuilt)
{
    Window::SetBoundsForTest({0, 0, 912, 600});
    ConsentDialog dialog("Norvik Ampora", "1.0.0.0", "");
    // The window narrows from 912 to 400 after construction; the width stays 912, so it is taken
    // once and does not follow the window.
    Window::SetBoundsForTest({0, 0, 400, 600});
    EXPECT_EQ(dialog.Root()->Width(), 912);
    EXPECT_EQ(dialog.Named("settingsGrid")->Children().size(), 1u);
}

TEST_F(ConsentDialogTest, AForcedLanguageGivesTheViewsTextsInThatLanguage)
{
    // Read before the properties file is written, to have the text from before the override for
    // comparison.
    const auto english = Util::GetResource("DialogTitle/Text");
    Testing::WriteProperties(R"({"FORCE_LANGUAGE":"de-DE"})");
    // Building the dialog is what applies the forced language: the same key read before and after
    // it gives different texts.
    ConsentDialog dialog("Norvik Ampora", "1.0.0.0", "");
    const auto german = Util::GetResource("DialogTitle/Text");
    EXPECT_NE(german, english);
    EXPECT_EQ(dialog.View()->Named("dialogHeader")->Text(), german);
    EXPECT_EQ(dialog.View()->Named("done_button")->Content(), "Fertig");
}

} // namespace
} // namespace NorvikPrivacyConsentUI
