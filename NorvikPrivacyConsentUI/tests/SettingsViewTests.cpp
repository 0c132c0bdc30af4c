/*
 * Checks the settings view against a scripted consent manager: a test shapes telmora->consent,
 * builds the view, clicks named elements, then reads back element state, recorded writes and
 * raised errors. The script must be set before Make, because the view loads answers, visibility
 * and links while it is being built. Errors arrive through the callback handed to the view, while
 * log shows what went to the error log. The last test drives the view model alone, with neither a
 * view nor the fake.
 */
#include "NorvikConsentManager/tests/ConsentLog.h"
#include "NorvikConsentManager/tests/FakeTelmora.h"
#include "NorvikPrivacyConsentUI/Common/Util.h"
#include "NorvikPrivacyConsentUI/SettingsView.xaml.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Launcher.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Window.h"

#include <gtest/gtest.h>

namespace NorvikPrivacyConsentUI {
namespace {

using Common::Util;
using NorvikConsentManager::Testing::ConsentLog;
using NorvikConsentManager::Testing::FakeTelmora;
using Platform::Xaml::SolidColorBrush;
using Platform::Xaml::Visibility;

// A radio button's name is a question prefix plus _Yes_rdoBtn or _No_rdoBtn. Several tests below
// put names together that way instead of using this list, so renaming a button means changing
// both.
constexpr const char* Radios[] = {"support_Yes_rdoBtn",   "support_No_rdoBtn",         "product_Yes_rdoBtn",
                                  "product_No_rdoBtn",    "marketing_Yes_rdoBtn",      "marketing_No_rdoBtn",
                                  "outsideCountry_Yes_rdoBtn", "outsideCountry_No_rdoBtn"};

// Goes through Util, so a malformed colour text in a test throws here rather than showing up as an
// unequal brush.
SolidColorBrush Brush(const char* hex) { return SolidColorBrush{Util::ConvertColorFromHexString(hex)}; }

class SettingsViewTest : public Platform::Testing::PlatformTest {
protected:
    // Without this flag the out-of-country question stays collapsed, and the tests that expect
    // four visible questions would fail. A test that replaces the whole script has to set it
    // again.
    SettingsViewTest() { telmora->consent.transferOutConsentRequired = true; }

    // The callback captures the fixture and appends to errors, so a view must not outlive the
    // test. Errors raised during construction are already in the list when this returns. An empty
    // param means the host overrides nothing.
    std::unique_ptr<SettingsView> Make(std::string param = "", bool standAlone = false)
    {
        return std::make_unique<SettingsView>(standAlone, "Norvik Ampora", "1.0.0.0", std::move(param),
                                              [this](const std::string& message) { errors.push_back(message); });
    }
    bool Shown(SettingsView& view, const char* name) { return view.Named(name)->Visibility() == Visibility::Visible; }
    // An empty checked state counts as unchecked, so false alone does not tell a rejected question
    // from an unanswered one. Look at both buttons of a pair for that.
    bool Checked(SettingsView& view, const char* name) { return view.Named(name)->IsChecked().value_or(false); }

    std::shared_ptr<FakeTelmora> telmora = NorvikConsentManager::Testing::InstallFakeTelmora();
    ConsentLog log;
    std::vector<std::string> errors;
};

TEST_F(SettingsViewTest, AManagedConsentLocksEveryAnswerAndStoresNoClick)
{
    telmora->consent.managed = true;
    auto view = Make();
    for (const char* radio : Radios)
        EXPECT_FALSE(view->Named(radio)->IsEnabled()) << radio;
    EXPECT_TRUE(Shown(*view, "ManagedWarningText"));
    for (const char* all : {"yesToAllBtn", "noToAllBtn"}) {
        EXPECT_FALSE(view->Named(all)->IsEnabled()) << all;
        EXPECT_EQ(view->Named(all)->Opacity(), 0.5) << all;
    }
    // Done stays usable although the answers are locked, as the user still has to be able to leave
    // the view.
    EXPECT_TRUE(view->Named("done_button")->IsEnabled());

    // The first click goes through the disabled element; the next three call the handlers
    // directly. The handlers must therefore refuse by themselves and not rely on the buttons being
    // disabled.
    view->Named("support_Yes_rdoBtn")->UserClick();
    view->OnSupportYesRdoBtnClick();
    view->OnYesToAllClick();
    view->OnNoToAllClick();
    EXPECT_EQ(telmora->setConsentCalls, 0);
    EXPECT_FALSE(Checked(*view, "support_Yes_rdoBtn"));
    // Refusing a managed change is silent: it is not reported as a failed write.
    EXPECT_TRUE(errors.empty());
}

TEST_F(SettingsViewTest, StoredAnswersCheckYesNoOrNeitherAndLoadingWritesNothing)
{
    auto& c = telmora->consent;
    c.support = u"Accepted";
    c.productEnhancement = u"Rejected";
    c.marketing = u"Unknown";
    c.transferOutOfCountry = u"Accepted";
    auto view = Make();
    struct Case {
        const char* prefix;
        bool yes, no;
    };
    // Yes and No are checked separately so that the unanswered state is visible: "Rejected" gives
    // product No alone, while "Unknown" leaves both marketing buttons clear.
    for (auto [prefix, yes, no] : {Case{"support", true, false}, Case{"product", false, true},
                                   Case{"marketing", false, false}, Case{"outsideCountry", true, false}}) {
        EXPECT_EQ(Checked(*view, (std::string(prefix) + "_Yes_rdoBtn").c_str()), yes) << prefix;
        EXPECT_EQ(Checked(*view, (std::string(prefix) + "_No_rdoBtn").c_str()), no) << prefix;
    }
    // Loading checks radio buttons too. If that ran the click path, stored answers would be
    // written straight back and this count would not be zero.
    EXPECT_EQ(telmora->setConsentCalls, 0);
    // Done is enabled even though marketing is still unanswered, so it does not wait for a
    // complete set of answers.
    EXPECT_TRUE(view->Named("done_button")->IsEnabled());
    EXPECT_FALSE(Shown(*view, "ManagedWarningText"));
}

TEST_F(SettingsViewTest, WithoutStoredAnswersDoneStartsDimmedAndAnyFirstClickEnablesItAndWritesAtOnce)
{
    struct Case {
        const char* radio;
        // A pointer to member picks the fake's list for the question, which lets one loop body
        // check four different lists.
        std::vector<std::u16string> FakeTelmora::*written;
        const char16_t* value;
    };
    const Case cases[] = {{"support_Yes_rdoBtn", &FakeTelmora::setConsentSupport, u"Accepted"},
                          {"support_No_rdoBtn", &FakeTelmora::setConsentSupport, u"Rejected"},
                          {"product_Yes_rdoBtn", &FakeTelmora::setConsentProduct, u"Accepted"},
                          {"product_No_rdoBtn", &FakeTelmora::setConsentProduct, u"Rejected"},
                          {"marketing_Yes_rdoBtn", &FakeTelmora::setConsentMarketing, u"Accepted"},
                          {"marketing_No_rdoBtn", &FakeTelmora::setConsentMarketing, u"Rejected"},
                          {"outsideCountry_Yes_rdoBtn", &FakeTelmora::setConsentOutside, u"Accepted"},
                          {"outsideCountry_No_rdoBtn", &FakeTelmora::setConsentOutside, u"Rejected"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        // One fake serves all eight rows and its counter keeps growing, so each row compares with
        // the count it started from.
        const int before = telmora->setConsentCalls;
        // The fake records writes without feeding them back into the consent it serves, so each
        // new view starts unanswered and Done starts dimmed again.
        auto view = Make();
        auto done = view->Named("done_button");
        EXPECT_FALSE(done->IsEnabled());
        EXPECT_EQ(done->Opacity(), 0.5);
        // A click on the dimmed Done must have no effect. Had it written something, the count
        // below would be before + 2.
        done->UserClick();
        view->Named(c.radio)->UserClick();
        EXPECT_TRUE(done->IsEnabled());
        EXPECT_EQ(done->Opacity(), 1.0);
        EXPECT_EQ(telmora->setConsentCalls, before + 1);
        // Only the last entry belongs to this row: after support No the list holds Accepted from
        // the row before, then Rejected.
        EXPECT_EQ(((*telmora).*c.written).back(), c.value);
        EXPECT_EQ(Platform::Xaml::Window::PointerCursor(), Platform::Xaml::CoreCursorType::Arrow);
    }
    // Eight rows with one write each show the wait cursor eight times; the arrow check in the loop
    // proves that it is put back after each click.
    EXPECT_EQ(Platform::Xaml::Window::WaitCursorShows(), 8);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SettingsViewTest, AStoredOutOfCountryAnswerAloneLeavesDoneDisabled)
{
    // A stored out-of-country answer is shown as checked but does not count towards enabling Done.
    // This differs from a click on the same question, which does enable it.
    telmora->consent.transferOutOfCountry = u"Rejected";
    auto view = Make();
    EXPECT_TRUE(Checked(*view, "outsideCountry_No_rdoBtn"));
    EXPECT_FALSE(view->Named("done_button")->IsEnabled());
    EXPECT_EQ(view->Named("done_button")->Opacity(), 0.5);
}

TEST_F(SettingsViewTest, ARefusedWriteRaisesTheWriteErrorOnceAndTheClickStands)
{
    // The fake now refuses writes, though reading the consent still works, so the only error can
    // come from the click.
    telmora->setConsentDefault = false;
    auto view = Make();
    view->Named("marketing_No_rdoBtn")->UserClick();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], Util::GetResource("ErrorSetConsent/Text"));
    EXPECT_FALSE(errors[0].empty());
    // There is no rollback: the button keeps showing the user's choice although nothing was
    // stored. The pointer must return to the arrow on this path as well.
    EXPECT_TRUE(Checked(*view, "marketing_No_rdoBtn"));
    EXPECT_EQ(Platform::Xaml::Window::PointerCursor(), Platform::Xaml::CoreCursorType::Arrow);
}

TEST_F(SettingsViewTest, DoneRaisesDoneButtonClickedAndNothingElse)
{
    auto view = Make();
    int done = 0;
    auto token = view->DoneButtonClicked.Add([&] { ++done; });
    view->Named("support_Yes_rdoBtn")->UserClick();
    // Counted after the answer was written, so the comparison below isolates what Done itself
    // does.
    const int writes = telmora->setConsentCalls;
    view->Named("done_button")->UserClick();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(telmora->setConsentCalls, writes);
}

TEST_F(SettingsViewTest, QuestionVisibilityFollowsTheConsentAndTheHostsSwitches)
{
    struct Case {
        const char* name;
        // Edits a fresh script for the row; rows that only vary the host's parameter leave it as
        // it is.
        std::function<void(NorvikConsentManager::Testing::ConsentScript&)> consent;
        std::string param;
        bool support, product, marketing, outside, noProcessing, allButtons, doneEnabled;
    };
    using Script = NorvikConsentManager::Testing::ConsentScript;
    // Done starts enabled just in the two rows that show no question, where there is nothing to
    // answer, and the two all-buttons are hidden in those same rows. The last row differs from
    // hiding marketing alone: with the three main questions all switched off, the switches are
    // ignored and the three are shown.
    const Case cases[] = {
        {"all asked", [](Script&) {}, "", true, true, true, true, false, true, false},
        {"no processing possible", [](Script& c) { c.processingIsPossible = false; }, "", false, false, false, false,
         true, false, true},
        {"nothing required",
         [](Script& c) {
             c.requiredSupport = c.requiredProductEnhancement = c.requiredMarketing = false;
             c.transferOutConsentRequired = false;
         },
         "", false, false, false, false, false, false, true},
        {"transfer out not allowed", [](Script& c) { c.transferOutAllowed = false; }, "", true, true, true, false,
         false, true, false},
        {"host hides the out-of-country question", [](Script&) {},
         R"({"ShowSendInformationOutsideCountryQuestion":false})", true, true, true, false, false, true, false},
        {"host hides marketing", [](Script&) {}, R"({"ShowMarketingQuestion":false})", true, true, false, true, false,
         true, false},
        {"host switches off the three questions, which show all the same", [](Script&) {},
         R"({"ShowSupportQuestion":false,"ShowProductQuestion":false,"ShowMarketingQuestion":false})", true, true,
         true, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a clean script so that no setting leaks from the row before. This also
        // clears the flag set by the fixture, so it is set again before the row's own edit, which
        // may turn it off.
        telmora->consent = Script{};
        telmora->consent.transferOutConsentRequired = true;
        c.consent(telmora->consent);
        auto view = Make(c.param);
        EXPECT_EQ(Shown(*view, "SupportPanel"), c.support);
        EXPECT_EQ(Shown(*view, "ProductPanel"), c.product);
        EXPECT_EQ(Shown(*view, "MarketingPanel"), c.marketing);
        EXPECT_EQ(Shown(*view, "SendInformationOutsideCountryPanel"), c.outside);
        EXPECT_EQ(Shown(*view, "NoProcessingChoicesHidden"), c.noProcessing);
        EXPECT_EQ(Shown(*view, "yesToAllBtn"), c.allButtons);
        EXPECT_EQ(Shown(*view, "noToAllBtn"), c.allButtons);
        EXPECT_EQ(view->Named("done_button")->IsEnabled(), c.doneEnabled);
        EXPECT_EQ(view->Named("done_button")->Opacity(), c.doneEnabled ? 1.0 : 0.5);
    }
}

TEST_F(SettingsViewTest, YesAndNoToAllAnswerEveryQuestionIncludingCollapsedOnes)
{
    // Collapses the out-of-country question on purpose, to prove that the all-buttons answer it
    // even when the user cannot see it.
    telmora->consent.transferOutConsentRequired = false;
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        auto view = Make();
        ASSERT_FALSE(Shown(*view, "SendInformationOutsideCountryPanel"));
        view->Named(yes ? "yesToAllBtn" : "noToAllBtn")->UserClick();
        const char* suffix = yes ? "_Yes_rdoBtn" : "_No_rdoBtn";
        for (const char* prefix : {"marketing", "support", "product", "outsideCountry"})
            EXPECT_TRUE(Checked(*view, (std::string(prefix) + suffix).c_str())) << prefix;
        // The lists keep the first pass's entries, so in the second pass Accepted is followed by
        // Rejected and only the last value counts.
        const std::u16string value = yes ? u"Accepted" : u"Rejected";
        EXPECT_EQ(telmora->setConsentMarketing.back(), value);
        EXPECT_EQ(telmora->setConsentSupport.back(), value);
        EXPECT_EQ(telmora->setConsentProduct.back(), value);
        EXPECT_EQ(telmora->setConsentOutside.back(), value);
        EXPECT_TRUE(view->Named("done_button")->IsEnabled());
    }
    // Four answers and one closing write each time.
    EXPECT_EQ(telmora->setConsentCalls, 10);
}

TEST_F(SettingsViewTest, OnlyWebAddressesBecomeLinkTargets)
{
    auto& c = telmora->consent;
    c.privacyUrl = u"https://norvik.example/privacy";
    c.storageUrl = u"https://norvik.example/storage";
    c.telemetryUrl = u"https://norvik.example/telemetry";
    {
        // The block ends this view before the script changes, so the second view below is the only
        // one that can react to the bad address.
        auto view = Make();
        EXPECT_EQ(view->Named("PrivacyURL")->StringOr("NavigateUri", ""), "https://norvik.example/privacy");
        EXPECT_EQ(view->Named("StorageURL")->StringOr("NavigateUri", ""), "https://norvik.example/storage");
        // Two links share the storage address: the ordinary one and the one for the state where no
        // processing is possible.
        EXPECT_EQ(view->Named("NoProcessingStorageURL")->StringOr("NavigateUri", ""), "https://norvik.example/storage");
        view->Named("SystemInfoURL")->UserClick();
        EXPECT_EQ(Platform::WinRT::LaunchedUris(), std::vector<std::string>{"https://norvik.example/telemetry"});
        EXPECT_EQ(view->Named("PrivacyURL")->Inlines(),
                  std::vector<std::string>{Util::GetResource("PrivacyStatement/Text")});
    }
    EXPECT_EQ(log.ErrorsStartingWith("Error retrieving document URLs from Norvik consent manager - "), 0u);

    // Only the privacy address changes, yet the system info link ends up without a target too: one
    // refused address stops the others from being set, and it is logged once.
    c.privacyUrl = u"file:///etc/passwd";
    auto view = Make();
    view->Named("PrivacyURL")->UserClick();
    EXPECT_EQ(view->Named("PrivacyURL")->StringOr("NavigateUri", ""), "");
    EXPECT_EQ(view->Named("SystemInfoURL")->StringOr("NavigateUri", ""), "");
    // The one launch is still the one from the first view; a click on a link without a target
    // launches nothing.
    EXPECT_EQ(Platform::WinRT::LaunchedUris().size(), 1u);
    EXPECT_EQ(log.ErrorsStartingWith("Error retrieving document URLs from Norvik consent manager - "), 1u);
}

TEST_F(SettingsViewTest, WithoutSessionOrConsentTheReadErrorIsRaisedAndEveryClickFailsToWrite)
{
    for (bool sessionFails : {true, false}) {
        SCOPED_TRACE(sessionFails);
        // The list belongs to the fixture, so it is emptied for the second pass; otherwise the
        // sizes checked below would include the first pass's two errors.
        errors.clear();
        telmora->startFails = sessionFails;
        // Exactly one of the two fails in a pass: first the session start, then the consent read
        // in a session that did start.
        telmora->getConsentFails = !sessionFails;
        auto view = Make();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], Util::GetResource("ErrorGetConsent/Text"));
        if (!sessionFails) {
            for (const char* panel : {"SupportPanel", "ProductPanel", "MarketingPanel",
                                      "SendInformationOutsideCountryPanel"})
                EXPECT_FALSE(Shown(*view, panel)) << panel;
        }
        // Calls the handler directly, since the question's panel may be collapsed. The user is
        // told of the failure, but the write never gets as far as the fake, as the final count
        // shows.
        view->OnSupportNoRdoBtnClick();
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[1], Util::GetResource("ErrorSetConsent/Text"));
    }
    EXPECT_EQ(telmora->setConsentCalls, 0);
}

TEST_F(SettingsViewTest, StandAloneTheFirstErrorOpensItsOwnDialogAndLaterOnesOnlyRaiseTheEvent)
{
    telmora->startFails = true;
    // The failed start is met while the view is being built, so its dialog is already open when
    // Make returns.
    auto view = Make("", true);
    EXPECT_FALSE(Shown(*view, "dialogHeader"));
    EXPECT_FALSE(Shown(*view, "done_button"));
    auto* open = dynamic_cast<ErrorDialog*>(Platform::Xaml::ContentDialog::OpenDialog());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->Named("errorMsg")->Text(), Util::GetResource("ErrorGetConsent/Text"));
    // The event follows once the dialog is closed; meanwhile answers raise nothing more.
    EXPECT_TRUE(errors.empty());
    // The answer given while the dialog is open fails as well, but it is neither reported now nor
    // kept for later: after closing there is one error, not two.
    view->OnProductYesRdoBtnClick();
    EXPECT_TRUE(errors.empty());
    open->Named("ok_button")->UserClick();
    ASSERT_EQ(errors.size(), 1u);

    // The dialog is used once in a view's life. This second failure goes straight to the event and
    // opens nothing.
    view->OnProductYesRdoBtnClick();
    EXPECT_EQ(Platform::Xaml::ContentDialog::OpenDialog(), nullptr);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], Util::GetResource("ErrorSetConsent/Text"));
}

TEST_F(SettingsViewTest, AViewGoneWhileItsErrorDialogIsOpenRaisesNothing)
{
    telmora->startFails = true;
    auto view = Make("", true);
    ASSERT_NE(Platform::Xaml::ContentDialog::OpenDialog(), nullptr);
    // Holds the element tree beyond the view's life, the way a host would, so that a button can
    // still be clicked after the reset.
    auto root = view->Root();
    view.reset();
    // Destroying the view closes its dialog, and the event that was waiting for the close is
    // dropped rather than sent to a host that has let go of the view.
    EXPECT_EQ(Platform::Xaml::ContentDialog::OpenDialog(), nullptr);
    EXPECT_TRUE(errors.empty());
    // The view's elements outlive it in a host's tree; their clicks reach nothing.
    root->FindName("support_Yes_rdoBtn")->UserClick();
    EXPECT_EQ(telmora->setConsentCalls, 0);
}

TEST_F(SettingsViewTest, HighContrastBorderIsBlackOnlyForTheWhiteScheme)
{
    for (auto [scheme, border] : {std::pair{"High Contrast White", Platform::Xaml::Colors::Black},
                                  std::pair{"High Contrast Black", Platform::Xaml::Colors::White},
                                  std::pair{"High Contrast #1", Platform::Xaml::Colors::White}}) {
        SCOPED_TRACE(scheme);
        // Set before the view is built, to check the initial styling; the next test covers a
        // switch while the view is shown. The third scheme stands for names other than White,
        // which get the white border.
        Platform::Xaml::SetHighContrastForTest(true, scheme);
        auto view = Make();
        EXPECT_EQ(view->Named("dialogBorder")->BorderBrush(), SolidColorBrush{border});
        EXPECT_EQ(view->Named("dialogBorder")->Style(), "AppBorderBackground");
        EXPECT_EQ(view->Named("done_button")->Style(), "ButtonStyleForHighContrastMode");
    }
}

TEST_F(SettingsViewTest, SwitchingHighContrastOnWhileShownRestylesTheView)
{
    auto view = Make();
    EXPECT_EQ(view->Named("yesToAllBtn")->Style(), "NorvikBrandingBlueButton");
    EXPECT_EQ(view->Named("yesToAllBtn")->Background(), Brush("#0096d6"));
    // Nothing rebuilds the view here, so it has to notice the change itself and replace both style
    // and border.
    Platform::Xaml::SetHighContrastForTest(true, "High Contrast White");
    EXPECT_EQ(view->Named("yesToAllBtn")->Style(), "ButtonStyleForHighContrastMode");
    EXPECT_EQ(view->Named("dialogBorder")->BorderBrush(), SolidColorBrush{Platform::Xaml::Colors::Black});
}

TEST_F(SettingsViewTest, AfterTheSystemTurnsDarkTheHostsTextColourNoLongerApplies)
{
    auto view = Make(R"({"UIElements":{"TextColor":"#123456"}})");
    EXPECT_EQ(view->ViewModel()->TextForegroundBrush(), Brush("#123456"));
    EXPECT_EQ(view->Named("ChoosePreference")->Foreground(), Brush("#123456"));
    // The host's colour is in force until this switch. Afterwards the text takes the dark default,
    // white, in the view model and in the element alike, so the override is not carried over.
    Platform::Xaml::SetApplicationThemeForTest(Platform::Xaml::ApplicationTheme::Dark);
    EXPECT_EQ(view->ViewModel()->TextForegroundBrush(), Brush("#FFFFFF"));
    EXPECT_EQ(view->Named("ChoosePreference")->Foreground(), Brush("#FFFFFF"));
    EXPECT_EQ(view->Named("dialogBorder")->Background(), Brush("#313131"));
}

TEST_F(SettingsViewTest, TextsComeFromTheResourcesAndTheHostsParameter)
{
    auto view = Make(R"({"PreferenceText":"Pick one","DoneButtonText":"Finish"})");
    EXPECT_EQ(view->Named("ChoosePreference")->Text(), "Pick one");
    EXPECT_EQ(view->Named("done_button")->Content(), "Finish");
    EXPECT_EQ(view->Named("yesToAllBtn")->Content(), Util::GetResource("YesToAllButton/Content"));
    EXPECT_EQ(view->Named("WarrantyConsent")->StringOr("TextWrapping", ""), "WrapWholeWords");
    EXPECT_EQ(view->Named("StorageURL")->StringOr("TextDecorations", ""), "None");
    EXPECT_TRUE(Shown(*view, "dialogHeader"));
    // A complete set of texts and a valid parameter must leave the error log empty.
    EXPECT_TRUE(log.Errors().empty());
}

TEST(SettingsViewModelTest, EverySetNotifiesThePropertysName)
{
    SettingsViewModel model(Brush("#000000"), Brush("#FFFFFF"), Brush("#0096d6"));
    std::vector<std::string> names;
    auto token = model.AddPropertyChanged(
        [&](const Platform::Xaml::ObservableObject&, const Platform::Xaml::PropertyChangedEventArgs& e) {
            names.push_back(e.PropertyName);
        });
    (void)token;
    model.TextForegroundBrush(Brush("#111111"));
    model.FillColor(Brush("#222222"));
    model.CheckedFillColor(Brush("#333333"));
    // Listeners find a property by this text, so it has to match the property's name exactly, with
    // one notice per set and in the order of the sets.
    EXPECT_EQ(names, (std::vector<std::string>{"TextForegroundBrush", "FillColor", "CheckedFillColor"}));
    EXPECT_EQ(*model.ByPath("FillColor"), Brush("#222222"));
    // An unknown path gives null rather than an error, so a caller has to check before
    // dereferencing.
    EXPECT_EQ(model.ByPath("Nothing"), nullptr);
}

} // namespace
} // namespace NorvikPrivacyConsentUI
