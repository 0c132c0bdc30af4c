/*
 * Shows the consent questions and stores each answer as it is given. The constructor loads the
 * markup, applies colours and texts, then reads the consent and derives from it the links, the
 * checked buttons and the visible panels, in that order. A click changes the view's own copy of
 * the permissions and sends the whole copy to the consent manager. Failures to read or store are
 * raised through ErrorEvent, after an error dialog of the view's own when it runs stand-alone.
 * Changes of theme or contrast go back through the same styling methods.
 */
#include "NorvikPrivacyConsentUI/SettingsView.xaml.h"

#include "NorvikConsentManager/FailureDescription.h"
#include "NorvikConsentManager/Logger.h"
#include "NorvikPrivacyConsentUI/Common/Util.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/winrt/Launcher.h"
#include "Platform/xaml/Window.h"

#include <stdexcept>

namespace NorvikPrivacyConsentUI {
namespace {

using NorvikConsentManager::ConsentObject;
using NorvikConsentManager::ProcessingPermissions;
using NorvikConsentManager::ProcessingPermissionValue;
using Platform::Xaml::Element;
using Platform::Xaml::SolidColorBrush;
using Platform::Xaml::Visibility;

void LogFailure(std::string_view prefix)
{
    NorvikConsentManager::Logger::Instance().LogError(
        std::string(prefix) + NorvikConsentManager::FailureMessage(std::current_exception()));
}

// The names follow a prefix plus "_Yes_rdoBtn" or "_No_rdoBtn"; other methods build them from the
// prefix, so a renamed button must change in both places and in the markup.
constexpr const char* RadioButtons[] = {"support_Yes_rdoBtn",   "support_No_rdoBtn",       "product_Yes_rdoBtn",
                                        "product_No_rdoBtn",    "marketing_Yes_rdoBtn",    "marketing_No_rdoBtn",
                                        "outsideCountry_Yes_rdoBtn", "outsideCountry_No_rdoBtn"};
constexpr const char* Links[] = {"SystemInfoURL", "StorageURL", "NoProcessingStorageURL", "PrivacyURL"};
constexpr const char* AllButtons[] = {"yesToAllBtn", "done_button", "noToAllBtn"};

// Only web addresses become link targets; anything else stops like an invalid address.
void SetLinkTarget(Element& link, const std::string& uri)
{
    // An ftp address, for example, throws here; initializeHyperlinkUrls() catches the exception
    // and logs it.
    if (!Platform::WinRT::IsWebAddress(uri))
        throw std::invalid_argument("not an http or https address: " + uri);
    link.SetProperty("NavigateUri", uri);
}

} // namespace

SettingsView::SettingsView() : SettingsView(false, "", "", "", nullptr) {}

SettingsView::SettingsView(bool isStandAloneApp, std::string appName, std::string appVersion, std::string param)
    : SettingsView(isStandAloneApp, std::move(appName), std::move(appVersion), std::move(param), nullptr)
{
}

// The other constructors end here. An early return after a failed session or consent leaves a view
// that exists but has no answers to change: mPermissons stays empty and initialization stays true.
SettingsView::SettingsView(bool isStandAloneApp, std::string appName, std::string appVersion, std::string param,
                           ErrorHandler errorHandler)
    : mAppName(std::move(appName)), mAppVersion(std::move(appVersion)), mParam(std::move(param)),
      mIsStandAloneApp(isStandAloneApp)
{
    // While this is true SetConsent() reports success without calling the manager;
    // initializeRadioButtons() ends that state.
    initialization = true;
    // Subscribed first, so that errors raised later in this constructor already reach the handler.
    if (errorHandler)
        subscriptions_.push_back(ErrorEvent.Add(std::move(errorHandler)));

    accessibilitySettings = std::make_unique<Platform::Xaml::AccessibilitySettings>();
    subscriptions_.push_back(accessibilitySettings->HighContrastChanged().Add(
        [this](Platform::Xaml::AccessibilitySettings& sender) { AccessibilitySettings_HighContrastChanged(sender); }));
    themeListener = std::make_unique<Platform::Xaml::ThemeListener>();
    subscriptions_.push_back(themeListener->ThemeChanged().Add(
        [this](Platform::Xaml::ThemeListener& sender) { themeListener_themeChanged(sender); }));

    mThemeManager = std::make_unique<Common::AppThemeManager>(mParam);
    mTextColor = mThemeManager->GetTextColor();
    mRadiobuttonCircleBackgroundColor = mThemeManager->GetRadiobuttonCircleBackgroundColor();
    mRadioButtonCircleFillColor = mThemeManager->GetRadioButtonCircleFillColor();
    mSettingsViewModel =
        std::make_shared<SettingsViewModel>(mTextColor, mRadiobuttonCircleBackgroundColor, mRadioButtonCircleFillColor);

    // The elements may outlive the view inside a host's tree: their handlers check it is still there.
    auto handler = [alive = std::weak_ptr<SettingsView*>(alive_)](void (SettingsView::*method)()) {
        // Each element handler holds a weak pointer and a member pointer; after the view is gone
        // the lock fails and the click does nothing.
        return [alive, method](Element&) {
            if (auto self = alive.lock())
                ((*self)->*method)();
        };
    };
    markup_ = Platform::Xaml::LoadMarkup(SettingsViewMarkup, Common::ResourceMapName,
                                         {{"OnYesToAllClick", handler(&SettingsView::OnYesToAllClick)},
                                          {"OnNoToAllClick", handler(&SettingsView::OnNoToAllClick)},
                                          {"done_Click", handler(&SettingsView::done_Click)},
                                          {"OnSupportYesRdoBtnClick", handler(&SettingsView::OnSupportYesRdoBtnClick)},
                                          {"OnSupportNoRdoBtnClick", handler(&SettingsView::OnSupportNoRdoBtnClick)},
                                          {"OnProductYesRdoBtnClick", handler(&SettingsView::OnProductYesRdoBtnClick)},
                                          {"OnProductNoRdoBtnClick", handler(&SettingsView::OnProductNoRdoBtnClick)},
                                          {"OnMarketingYesRdoBtnClick", handler(&SettingsView::OnMarketingYesRdoBtnClick)},
                                          {"OnMarketingNoRdoBtnClick", handler(&SettingsView::OnMarketingNoRdoBtnClick)},
                                          {"OnOutsideCountryYesRdoBtnClick",
                                           handler(&SettingsView::OnOutsideCountryYesRdoBtnClick)},
                                          {"OnOutsideCountryNoRdoBtnClick",
                                           handler(&SettingsView::OnOutsideCountryNoRdoBtnClick)}});
    applyViewModel();

    setUIElementsColors(*accessibilitySettings, "Error in setUIElementsColors() - ");
    // Must precede setHyperLinkTexts() and displayErrorDialog() below, which use the strings it
    // loads.
    setTextProperties();
    const auto shownUnlessStandAlone = mIsStandAloneApp ? Visibility::Collapsed : Visibility::Visible;
    Named("dialogHeader")->Visibility(shownUnlessStandAlone);
    Named("done_button")->Visibility(shownUnlessStandAlone);
    Root()->FlowDirection(Common::Util::IsAppLanguageRightToLeft() ? Platform::Xaml::FlowDirection::RightToLeft
                                                                   : Platform::Xaml::FlowDirection::LeftToRight);
    initialization = true;
    Named("ManagedWarningText")->Visibility(Visibility::Collapsed);
    setHyperLinkTexts();
    Named("yesToAllBtn")->Opacity(1.0);
    Named("noToAllBtn")->Opacity(1.0);

    mConsentMgr = std::make_unique<NorvikConsentManager::ConsentAPIManager>(mAppName, mAppVersion);
    if (!mConsentMgr->InitializeAnalyticSession()) {
        displayErrorDialog(mGetConsentErrorMsg);
        return;
    }
    auto consent = mConsentMgr->GetConsent();
    if (!consent) {
        // Null stands for an unread consent: the question panels are hidden before the error is
        // reported.
        setPanelVisibility(nullptr);
        displayErrorDialog(mGetConsentErrorMsg);
        return;
    }
    initializeHyperlinkUrls();
    // Must run before setPanelVisibility(), which decides on the Done button from the checked
    // radio buttons and mIsManaged.
    initializeRadioButtons(*consent);
    setPanelVisibility(&*consent);
}

// The stand-in evaluates no bindings: the bound brushes are applied from the data context.
void SettingsView::applyViewModel()
{
    Root()->DataContext(mSettingsViewModel);
    std::vector<std::shared_ptr<Element>> pending{Root()};
    while (!pending.empty()) {
        auto element = pending.back();
        pending.pop_back();
        // The path is kept in a property named after its target: "Foreground.Binding" holding a
        // path the view model knows sets "Foreground". Without a binding, or with an unknown path,
        // the property stays untouched.
        for (const char* property : {"Foreground", "Background", "BorderBrush"})
            if (auto path = element->StringOr(std::string(property) + ".Binding", ""); !path.empty())
                if (const auto* brush = mSettingsViewModel->ByPath(path))
                    element->SetProperty(property, *brush);
        pending.insert(pending.end(), element->Children().begin(), element->Children().end());
    }
}

void SettingsView::setTextProperties()
{
    for (const char* name : {"dialogHeader", "ChoosePreference", "ContactDetailsConsent", "SystemInformationConsent",
                             "WarrantyConsent", "ManagedWarningText", "SendInformationOutsideCountryConsent"})
        Named(name)->SetProperty("TextWrapping", std::string("WrapWholeWords"));
    for (const char* name : Links)
        Named(name)->SetProperty("TextDecorations", std::string("None"));
    Named("done_button")->Content(mThemeManager->GetDoneButtonText());
    Named("ChoosePreference")->Text(mThemeManager->GetPreferenceText());
    mGetConsentErrorMsg = Common::Util::GetResource("ErrorGetConsent/Text");
    mSetConsentErrorMsg = Common::Util::GetResource("ErrorSetConsent/Text");
    mPrivacyURLText = Common::Util::GetResource("PrivacyStatement/Text");
    mSystemInfoHyperlinkText = Common::Util::GetResource("SystemInfoHyperlinkText");
    mTransferOutHyperlinkText = Common::Util::GetResource("TransferOutHyperlinkText");
}

void SettingsView::setHyperLinkTexts()
{
    // A failure here costs only link texts: it is logged and the constructor goes on to read the
    // consent.
    try {
        Named("PrivacyURL")->AppendRun(mPrivacyURLText);
        Named("StorageURL")->AppendRun(mTransferOutHyperlinkText);
        Named("NoProcessingStorageURL")->AppendRun(mTransferOutHyperlinkText);
        Named("SystemInfoURL")->AppendRun(mSystemInfoHyperlinkText);
    } catch (...) {
        LogFailure("Error in setHyperLinkTexts - ");
    }
}

void SettingsView::initializeHyperlinkUrls()
{
    // One try covers all the links, so the first bad address also leaves those after it without a
    // target. A missing or empty address just skips its link.
    try {
        if (auto uri = mConsentMgr->GetNorvikPrivacyURL(); uri && !uri->empty())
            SetLinkTarget(*Named("PrivacyURL"), *uri);
        if (auto uri = mConsentMgr->GetNorvikStorageURL(); uri && !uri->empty()) {
            SetLinkTarget(*Named("StorageURL"), *uri);
            SetLinkTarget(*Named("NoProcessingStorageURL"), *uri);
        }
        if (auto uri = mConsentMgr->GetSystemInfoURL(); uri && !uri->empty())
            SetLinkTarget(*Named("SystemInfoURL"), *uri);
    } catch (...) {
        LogFailure("Error retrieving document URLs from Norvik consent manager - ");
    }
}

void SettingsView::setRadioButtonEnabledProperty(bool enabled)
{
    for (const char* name : RadioButtons)
        Named(name)->IsEnabled(enabled);
}

// A value that is neither Accepted nor Rejected clears both buttons, which setPanelVisibility()
// counts as unanswered. For "support" and Rejected, support_Yes_rdoBtn is cleared and
// support_No_rdoBtn is checked.
void SettingsView::SetRadioButtonsForPermission(std::string_view prefix, ProcessingPermissionValue value)
{
    const std::string name(prefix);
    Named(name + "_Yes_rdoBtn")->IsChecked(value == ProcessingPermissionValue::Accepted);
    Named(name + "_No_rdoBtn")->IsChecked(value == ProcessingPermissionValue::Rejected);
}

void SettingsView::initializeRadioButtons(const ConsentObject& consent)
{
    try {
        mIsManaged = false;
        mIsManaged = consent.Managed;
        // A managed consent is read-only: the buttons are disabled here, and the click handlers
        // also return early on mIsManaged.
        if (mIsManaged) {
            setRadioButtonEnabledProperty(false);
            Named("ManagedWarningText")->Visibility(Visibility::Visible);
            for (const char* name : {"yesToAllBtn", "noToAllBtn"}) {
                Named(name)->IsEnabled(false);
                Named(name)->Opacity(0.5);
            }
        } else {
            setRadioButtonEnabledProperty(true);
        }
        // The clone is the view's working copy; clicks change it and not the consent that was
        // read.
        mPermissons = consent.ProcessingPermissions.Clone();
        SetRadioButtonsForPermission("marketing", mPermissons->Marketing);
        SetRadioButtonsForPermission("product", mPermissons->ProductEnhancement);
        SetRadioButtonsForPermission("support", mPermissons->Support);
        SetRadioButtonsForPermission("outsideCountry", mPermissons->TransferOutOfCountry);
    } catch (...) {
        LogFailure("Error in initializeRadioButtons - ");
    }
    // Reached after a logged failure too, so from here on answers go to the manager in either
    // case.
    initialization = false;
}

// Picks one of four cases from the consent and the theme manager's question switches, then sets
// the Done button to match. The first matching case wins, and a managed consent never takes the
// no-processing case.
void SettingsView::setPanelVisibility(const ConsentObject* consent)
{
    auto done = Named("done_button");
    auto answered = [&](const char* prefix) {
        const std::string name(prefix);
        return Named(name + "_Yes_rdoBtn")->IsChecked().value_or(false) ||
               Named(name + "_No_rdoBtn")->IsChecked().value_or(false);
    };
    // The order must match shown[] below, since both are indexed together.
    const char* panels[] = {"SupportPanel", "ProductPanel", "MarketingPanel", "SendInformationOutsideCountryPanel"};
    const bool supportAllowed = mThemeManager->GetShowSupportQuestion();
    const bool productAllowed = mThemeManager->GetShowProductQuestion();
    const bool marketingAllowed = mThemeManager->GetShowMarketingQuestion();

    if (!consent) {
        Named("NoProcessingChoicesHidden")->Visibility(Visibility::Collapsed);
        for (const char* panel : panels)
            Named(panel)->Visibility(Visibility::Collapsed);
    } else if (!supportAllowed && !productAllowed && !marketingAllowed) {
        for (const char* panel : {"MarketingPanel", "ProductPanel", "SupportPanel"})
            Named(panel)->Visibility(Visibility::Visible);
        done->IsEnabled(answered("support") || answered("product") || answered("marketing") || mIsManaged);
    } else if (!consent->ProcessingIsPossible && !consent->Managed) {
        for (const char* name : {"noToAllBtn", "yesToAllBtn"})
            Named(name)->Visibility(Visibility::Collapsed);
        for (const char* panel : panels)
            Named(panel)->Visibility(Visibility::Collapsed);
        Named("NoProcessingChoicesHidden")->Visibility(Visibility::Visible);
        done->IsEnabled(true);
    } else {
        Named("NoProcessingChoicesHidden")->Visibility(Visibility::Collapsed);
        // A consent without PermissionsRequired is handled as if it held a default-constructed
        // one.
        const auto required = consent->PermissionsRequired.value_or(NorvikConsentManager::PermissionsRequired{});
        const auto& storage = consent->StorageRequirement;
        // A question is asked only if the consent requires it and the theme manager lets it show.
        const bool support = required.Support && supportAllowed;
        const bool product = required.ProductEnhancement && productAllowed;
        const bool marketing = required.Marketing && marketingAllowed;
        const bool outside = mThemeManager->GetShowSendInformationOutsideCountryQuestion() &&
                             storage.TransferOutOfCountryConsentRequired && storage.TransferOutOfCountryAllowed;
        // With only support and marketing wanted this is {true, false, true, false}: the first and
        // third panels show, the other two collapse.
        const bool shown[] = {support, product, marketing, outside};
        for (int i = 0; i < 4; ++i)
            Named(panels[i])->Visibility(shown[i] ? Visibility::Visible : Visibility::Collapsed);
        // Nothing is left to ask, so Done is free at once and the answer-all buttons go.
        if (!support && !product && !marketing && !outside) {
            done->IsEnabled(true);
            for (const char* name : {"yesToAllBtn", "noToAllBtn"})
                Named(name)->Visibility(Visibility::Collapsed);
        } else {
            // One answered question among those shown of the first three is enough to enable Done.
            // An earlier outsideCountry answer is not counted, but a click on its buttons enables
            // Done through enableDoneButton().
            done->IsEnabled((support && answered("support")) || (product && answered("product")) ||
                            (marketing && answered("marketing")) || mIsManaged);
        }
    }
    // Only the disabled look is set here; enableDoneButton() brings the opacity back to 1.0.
    if (!done->IsEnabled())
        done->Opacity(0.5);
}

void SettingsView::enableDoneButton()
{
    auto done = Named("done_button");
    done->IsEnabled(true);
    done->Opacity(1.0);
}

bool SettingsView::SetConsent(const ProcessingPermissions& permissions)
{
    // The short circuit matters: during initialization the manager is not called and true is
    // returned, so the caller reports no error.
    return initialization || mConsentMgr->SetConsent(permissions);
}

// The shared path of the eight radio buttons: the setter writes one field, then the whole
// permission set is sent. Reaching the end means there was no permission copy or the store
// returned false.
void SettingsView::OnPermissionRadioButtonClick(Setter setter)
{
    if (mIsManaged)
        return;
    enableDoneButton();
    if (mPermissons) {
        setter(*mPermissons);
        // Saves the cursor before it becomes Wait and puts it back on every way out of this block,
        // including the early return, an exception and the fall-through to the error dialog.
        struct CursorRestore {
            Platform::Xaml::CoreCursorType previous = Platform::Xaml::Window::PointerCursor();
            ~CursorRestore() { Platform::Xaml::Window::PointerCursor(previous); }
        } restore;
        Platform::Xaml::Window::PointerCursor(Platform::Xaml::CoreCursorType::Wait);
        if (SetConsent(*mPermissons))
            return;
    }
    // The flag is set while the stand-alone error dialog is open, so a further failed click is not
    // reported on top of it.
    if (!mIsErrorDialogOpened)
        displayErrorDialog(mSetConsentErrorMsg);
}

// This and the seven handlers after it differ only in the field and the value they set.
void SettingsView::OnSupportYesRdoBtnClick()
{
    OnPermissionRadioButtonClick([](ProcessingPermissions& p) { p.Support = ProcessingPermissionValue::Accepted; });
}
void SettingsView::OnSupportNoRdoBtnClick()
{
    OnPermissionRadioButtonClick([](ProcessingPermissions& p) { p.Support = ProcessingPermissionValue::Rejected; });
}
void SettingsView::OnProductYesRdoBtnClick()
{
    OnPermissionRadioButtonClick(
        [](ProcessingPermissions& p) { p.ProductEnhancement = ProcessingPermissionValue::Accepted; });
}
void SettingsView::OnProductNoRdoBtnClick()
{
    OnPermissionRadioButtonClick(
        [](ProcessingPermissions& p) { p.ProductEnhancement = ProcessingPermissionValue::Rejected; });
}
void SettingsView::OnMarketingYesRdoBtnClick()
{
    OnPermissionRadioButtonClick([](ProcessingPermissions& p) { p.Marketing = ProcessingPermissionValue::Accepted; });
}
void SettingsView::OnMarketingNoRdoBtnClick()
{
    OnPermissionRadioButtonClick([](ProcessingPermissions& p) { p.Marketing = ProcessingPermissionValue::Rejected; });
}
void SettingsView::OnOutsideCountryYesRdoBtnClick()
{
    OnPermissionRadioButtonClick(
        [](ProcessingPermissions& p) { p.TransferOutOfCountry = ProcessingPermissionValue::Accepted; });
}
void SettingsView::OnOutsideCountryNoRdoBtnClick()
{
    OnPermissionRadioButtonClick(
        [](ProcessingPermissions& p) { p.TransferOutOfCountry = ProcessingPermissionValue::Rejected; });
}

// Answers the four questions at once, including those whose panels are collapsed, and stores them
// in a single call. A managed consent is left alone.
void SettingsView::AnswerAll(bool yes, std::string_view failurePrefix)
{
    if (mIsManaged)
        return;
    try {
        const char* suffix = yes ? "_Yes_rdoBtn" : "_No_rdoBtn";
        for (const char* prefix : {"marketing", "support", "product", "outsideCountry"})
            Named(std::string(prefix) + suffix)->IsChecked(true);
        // Empty when no consent was read; there is then nothing to store and the error is reported
        // instead.
        if (mPermissons) {
            const auto value = yes ? ProcessingPermissionValue::Accepted : ProcessingPermissionValue::Rejected;
            mPermissons->Marketing = mPermissons->Support = mPermissons->ProductEnhancement =
                mPermissons->TransferOutOfCountry = value;
            (void)SetConsent(*mPermissons);
        } else {
            displayErrorDialog(mSetConsentErrorMsg);
        }
    } catch (...) {
        LogFailure(failurePrefix);
    }
}

void SettingsView::OnYesToAllClick() { AnswerAll(true, "Error in OnYesToAllClick - "); }
void SettingsView::OnNoToAllClick() { AnswerAll(false, "Error in OnNoToAllClick - "); }

void SettingsView::done_Click() { DoneButtonClicked.Raise(); }

void SettingsView::displayErrorDialog(const std::string& message)
{
    FireAndForget(showErrorThenRaise(message), "Showing a consent error");
}

// The message is taken by value because the coroutine may still use it after displayErrorDialog()
// has returned. The view may also be destroyed while the dialog is open, so nothing of it may be
// touched after the wait until alive has been checked.
Platform::Task<void> SettingsView::showErrorThenRaise(std::string message)
{
    // mErrorDialog stays set after the first error, so the view shows its own dialog once; later
    // errors, and those of a hosted view, go straight to the event.
    if (mIsStandAloneApp && !mErrorDialog) {
        mIsErrorDialogOpened = true;
        mErrorDialog = std::make_shared<ErrorDialog>(message, mParam);
        std::weak_ptr<SettingsView*> alive = alive_;
        try {
            co_await mErrorDialog->ShowAsync();
        } catch (...) {
            // Another dialog is open in the window: the event is still raised.
            LogFailure("Error in displayErrorDialog - ");
        }
        // alive is a local of the coroutine, so it can be read even when the view is gone.
        if (alive.expired())
            co_return;
    }
    ErrorEvent.Raise(message);
    mIsErrorDialogOpened = false;
}

// Both the constructor and the two change handlers style the view through here. A failure in
// either branch is logged under the caller's prefix and followed by the fixed default colours,
// which need no theme manager.
void SettingsView::setUIElementsColors(Platform::Xaml::AccessibilitySettings& settings, std::string_view failurePrefix)
{
    try {
        if (settings.HighContrast())
            setHighContrastComponentStyle(settings.HighContrastScheme());
        else
            setUIElementStyle();
    } catch (...) {
        LogFailure(failurePrefix);
        setDefaultUIElementStyle();
    }
}

void SettingsView::setUIElementStyle()
{
    auto border = Named("dialogBorder");
    border->Background(mThemeManager->GetDialogBackgroundColor());
    border->BorderBrush(mThemeManager->GetDialogBorderbrushColor());
    for (const char* name : AllButtons) {
        auto button = Named(name);
        button->Style("NorvikBrandingBlueButton");
        button->Background(mThemeManager->GetButtonBackgroundColor());
        button->Foreground(mThemeManager->GetButtonTextColor());
    }
    for (const char* name : {"NoProcessingChoicesHidden", "ManagedWarningText"})
        Named(name)->Foreground(mThemeManager->GetManagedWarningTextColor());
    for (const char* name : Links)
        Named(name)->Foreground(mThemeManager->GetHyperlinkColor());
}

// Leaves the theme manager out: the fills come from the markup's resources, and the border is
// picked from the scheme's name.
void SettingsView::setHighContrastComponentStyle(const std::string& highContrastScheme)
{
    auto border = Named("dialogBorder");
    border->Style("AppBorderBackground");
    border->Background(markup_.resources.BrushOf("AppBackground"));
    for (const char* name : AllButtons) {
        auto button = Named(name);
        button->Style("ButtonStyleForHighContrastMode");
        button->Background(markup_.resources.BrushOf("ButtonBackground"));
    }
    // The match is exact: "High Contrast White" gets a black border, while any other scheme name
    // gets a white one.
    border->BorderBrush(SolidColorBrush{highContrastScheme == "High Contrast White" ? Platform::Xaml::Colors::Black
                                                                                     : Platform::Xaml::Colors::White});
}

// Runs after a styling attempt has failed, perhaps halfway, so it sets the border, links and
// warning text again from constants.
void SettingsView::setDefaultUIElementStyle()
{
    auto border = Named("dialogBorder");
    border->Background(SolidColorBrush{Platform::Xaml::Colors::White});
    border->BorderBrush(SolidColorBrush{Platform::Xaml::Colors::Transparent});
    for (const char* name : AllButtons)
        Named(name)->Style("NorvikBrandingBlueButton");
    Named("ManagedWarningText")->Foreground(SolidColorBrush{Platform::Xaml::Colors::Red});
    // "#0096d6" loses its "#" and gives red 0x00 = 0, green 0x96 = 150 and blue 0xd6 = 214, fully
    // opaque.
    const SolidColorBrush blue{Common::Util::ConvertColorFromHexString("#0096d6")};
    for (const char* name : Links)
        Named(name)->Foreground(blue);
}

void SettingsView::AccessibilitySettings_HighContrastChanged(Platform::Xaml::AccessibilitySettings& sender)
{
    setUIElementsColors(sender, "Error in AccessibilitySettings_HighContrastChanged() - ");
}

// Replaces the theme manager and the brushes taken from it. The new manager is built from the
// current theme alone; the host's mParam is not read here.
void SettingsView::themeListener_themeChanged(Platform::Xaml::ThemeListener& sender)
{
    const std::string param =
        sender.CurrentTheme() == Platform::Xaml::ApplicationTheme::Dark ? R"({"Theme":"Dark"})" : "";
    mThemeManager = std::make_unique<Common::AppThemeManager>(param);
    mTextColor = mThemeManager->GetTextColor();
    mRadiobuttonCircleBackgroundColor = mThemeManager->GetRadiobuttonCircleBackgroundColor();
    mRadioButtonCircleFillColor = mThemeManager->GetRadioButtonCircleFillColor();
    // Goes through the contrast check again, so a theme change under high contrast keeps the
    // contrast styles.
    setUIElementsColors(*accessibilitySettings, "Error in setUIElementsColors() - ");
    mSettingsViewModel =
        std::make_shared<SettingsViewModel>(mTextColor, mRadiobuttonCircleBackgroundColor, mRadioButtonCircleFillColor);
    // Needed because no binding reacts to the new view model: its brushes reach the elements only
    // through this walk.
    applyViewModel();
}

} // namespace NorvikPrivacyConsentUI
