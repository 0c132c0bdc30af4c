/*
 * Backs the page on which the user picks one of four battery charge modes and switches the
 * intelligent charge scheduler. Create builds the model and starts reading the mode in force; each
 * choice then runs as a coroutine that stores its flags, writes the setting and ends in
 * UpdatePublicProperties, which tells the bindings. A health or let-Norvik write that is not taken
 * goes to ShowModeInForce, which reads the real mode back. The coroutines keep the model alive
 * through a shared pointer and return to the caller's context before touching bound state, so the
 * model must be owned by a shared pointer.
 */
#include "Norvik.AmporaClient/HelperViewModels/BatteryChargeHelperViewModel.h"

#include "Norvik.AmporaClient/Helpers/FileLogger.h"
#include "Norvik.AmporaClient/Helpers/HighContrastFollower.h"
#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Norvik.AmporaClient/Helpers/ThemeConstants.h"
#include "Norvik.AmporaClient/Helpers/ThemeResources.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"
#include "Platform/async/CallerContext.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/core/FailureText.h"
#include "Platform/winrt/ResourceLoader.h"
#include "Platform/xaml/UnhandledErrors.h"
#include "Platform/xaml/Window.h"

#include <exception>
#include <string>

namespace Norvik::AmporaClient::HelperViewModels {

namespace {

using Helpers::ThemeBrush;
using Helpers::ThemeConstants;
using Platform::Xaml::BoundValue;
using Platform::Xaml::Thickness;
using Platform::Xaml::ToBound;
using Platform::Xaml::Visibility;
using AppSignals = ViewModel::CommonViewModel;

// LoadHighContrastSettings picks among these: white on dark pages, black on light pages under high
// contrast, and the coloured one on light pages without it.
constexpr const char* LogoColour = "/Image/SmartBattery_Managerlogo.png";
constexpr const char* LogoBlack = "/Image/SmartBattery_Manager_black.png";
constexpr const char* LogoWhite = "/Image/SmartBattery_Manager_white.png";

// The brushes are asked for at each use and not kept, so a scheme change only has to run
// LoadHighContrastSettings again.
Platform::Xaml::SolidColorBrush EnteredFill() { return ThemeBrush(ThemeConstants::BCMPointerEnteredThemeResource); }
Platform::Xaml::SolidColorBrush ExitedFill() { return ThemeBrush(ThemeConstants::BCMPointerExitedThemeResource); }

std::string PlainResource(std::string_view key)
{
    return Platform::WinRT::ResourceLoader::GetForCurrentView().GetString(key);
}

} // namespace

BatteryChargeHelperViewModel::BatteryChargeHelperViewModel()
{
    // Binds a radio button or switch in both directions. Reads take the field directly, while
    // writes go through the setter so that its notices and side effects happen.
    auto flag = [this](const char* name, bool BatteryChargeHelperViewModel::*member,
                       void (BatteryChargeHelperViewModel::*set)(bool)) {
        AddBindableProperty(
            name, [this, member] { return BoundValue{this->*member}; },
            [this, set](const BoundValue& value) {
                // A value that is not a bool leaves the field alone and reports false to the
                // binding.
                const auto on = Platform::Xaml::FromBound<bool>(value);
                if (on)
                    (this->*set)(*on);
                return on.has_value();
            });
    };
    flag("MaximizeMyBatteryHealthRadioButton", &BatteryChargeHelperViewModel::maximize_,
         &BatteryChargeHelperViewModel::MaximizeMyBatteryHealthRadioButton);
    flag("MinimizeMyBatteryHealthRadioButton", &BatteryChargeHelperViewModel::minimize_,
         &BatteryChargeHelperViewModel::MinimizeMyBatteryHealthRadioButton);
    flag("LetNorvikManageMyBatteryRadioButton", &BatteryChargeHelperViewModel::letNorvik_,
         &BatteryChargeHelperViewModel::LetNorvikManageMyBatteryRadioButton);
    flag("SetYourBatteryRadioButton", &BatteryChargeHelperViewModel::schedule_,
         &BatteryChargeHelperViewModel::SetYourBatteryRadioButton);
    flag("IntelligentChargeScheduler", &BatteryChargeHelperViewModel::intelligentChargeScheduler_,
         &BatteryChargeHelperViewModel::IntelligentChargeScheduler);
    // From here on the properties have no writer: the page can only read them, and they change
    // through the choices and the look methods.
    AddBindableProperty("ICSToggleisEnabled", [this] { return BoundValue{icsToggleIsEnabled_}; });
    AddBindableProperty("ICSStyle", [this] { return BoundValue{icsStyle_}; });
    AddBindableProperty("MinimizeOptionVisibility", [this] { return ToBound(minimizeVisibility_); });
    AddBindableProperty("MaxHealthGridBackground", [this] { return BoundValue{maxBackground_}; });
    AddBindableProperty("MinHealthGridBackground", [this] { return BoundValue{minBackground_}; });
    AddBindableProperty("LetNorvikGridBackground", [this] { return BoundValue{letNorvikBackground_}; });
    AddBindableProperty("SetYourBatteryGridBackground", [this] { return BoundValue{scheduleBackground_}; });
    AddBindableProperty("GridBorderThickness", [this] { return ToBound(gridBorderThickness_); });
    AddBindableProperty("BatteryChargeManagerMainPagelogoPath", [this] { return BoundValue{logoPath_}; });
    AddBindableProperty("IsWarningTextBoxVisible", [this] { return BoundValue{warningVisible_}; });
    AddBindableProperty("IsHighContrastWarningTextBoxVisible", [this] { return BoundValue{highContrastWarningVisible_}; });
    // Registers a command by the method that returns it, so the command is fetched when the
    // binding reads it and not while the constructor runs.
    auto command = [this](const char* name, Command (BatteryChargeHelperViewModel::*read)()) {
        AddBindableProperty(name, [this, read] { return ToBound((this->*read)()); });
    };
    command("MaxHealthGridCommand", &BatteryChargeHelperViewModel::MaxHealthGridCommand);
    command("MinHealthGridCommand", &BatteryChargeHelperViewModel::MinHealthGridCommand);
    command("LetNorvikGridCommand", &BatteryChargeHelperViewModel::LetNorvikGridCommand);
    command("SetYourBatteryGridCommand", &BatteryChargeHelperViewModel::SetYourBatteryGridCommand);
    command("MaxHealthGridPointerEnteredCommand", &BatteryChargeHelperViewModel::MaxHealthGridPointerEnteredCommand);
    command("MinHealthGridPointerEnteredCommand", &BatteryChargeHelperViewModel::MinHealthGridPointerEnteredCommand);
    command("LetNorvikGridPointerEnteredCommand", &BatteryChargeHelperViewModel::LetNorvikGridPointerEnteredCommand);
    command("SetYourBatteryGridPointerEnteredCommand",
            &BatteryChargeHelperViewModel::SetYourBatteryGridPointerEnteredCommand);
    command("GridPointerExitedCommand", &BatteryChargeHelperViewModel::GridPointerExitedCommand);
    command("ICSChecked", &BatteryChargeHelperViewModel::ICSChecked);
    command("ICSUnchecked", &BatteryChargeHelperViewModel::ICSUnchecked);
}

std::shared_ptr<BatteryChargeHelperViewModel> BatteryChargeHelperViewModel::Create()
{
    // The shared pointer must exist before the calls below: the contrast subscription and Start
    // both use weak_from_this, which would give an empty pointer inside the constructor.
    std::shared_ptr<BatteryChargeHelperViewModel> model(new BatteryChargeHelperViewModel());
    model->GenerateLearnMoreText();
    model->GenerateAccessibilitySettings();
    // Needs the accessibility settings from the call before it, and fills the looks before any
    // page can bind to them.
    model->LoadHighContrastSettings();
    // Not awaited: the page gets the model at once, and the mode follows by notices when it has
    // been read.
    Platform::FireAndForget(model->Start(), "BatteryChargeHelperViewModel.Start");
    return model;
}

// Ends the subscription before the members go, while the accessibility settings it listens to
// still exist.
BatteryChargeHelperViewModel::~BatteryChargeHelperViewModel() { highContrastChanged_.Reset(); }

// Holds the model only weakly between the steps, so a page that closes early does not keep it
// until the firmware has answered.
Platform::Task<void> BatteryChargeHelperViewModel::Start()
{
    const std::weak_ptr<BatteryChargeHelperViewModel> weak = weak_from_this();
    const Platform::CallerContext caller;
    bool ics = false, ihs = false;
    // The locked pointer lives until the awaited check ends, so the model cannot go in the middle
    // of it. If it has already gone, the check is skipped and the flag stays false.
    if (auto self = weak.lock())
        ics = co_await self->CheckIfICSSupported();
    if (auto self = weak.lock())
        ihs = co_await self->CheckIHSSupported();
    // The checks may finish on another thread; bound state is touched only after this return.
    co_await caller.Resume();
    // A page left at once has nothing to read the mode for.
    auto self = weak.lock();
    if (!self)
        co_return;
    // Both are set before the mode is read, since UpdatePublicProperties shows the scheduler
    // switch only when one of them is true.
    IsICSSupported(ics);
    IsIHSSupported(ihs);
    co_await UpdateCurrentBatteryMode();
}

// --- Setters ---------------------------------------------------------------

void BatteryChargeHelperViewModel::SetOption(bool& option, bool value, std::string_view name)
{
    // Stored before the notice, because a binding reads the field back when it hears the name.
    option = value;
    UpdateICSDisabledStyle();
    RaisePropertyChanged(name);
}

void BatteryChargeHelperViewModel::MaximizeMyBatteryHealthRadioButton(bool value)
{
    SetOption(maximize_, value, "MaximizeMyBatteryHealthRadioButton");
}

void BatteryChargeHelperViewModel::MinimizeMyBatteryHealthRadioButton(bool value)
{
    SetOption(minimize_, value, "MinimizeMyBatteryHealthRadioButton");
}

void BatteryChargeHelperViewModel::LetNorvikManageMyBatteryRadioButton(bool value)
{
    // Stored ahead of UpdateICSDisabledStyle, which reads it. The scheduler switch is usable only
    // while this option is chosen, so its enabled state follows the same value.
    letNorvik_ = value;
    icsToggleIsEnabled_ = value;
    RaisePropertyChanged("ICSToggleisEnabled");
    UpdateICSDisabledStyle();
    RaisePropertyChanged("LetNorvikManageMyBatteryRadioButton");
}

void BatteryChargeHelperViewModel::SetYourBatteryRadioButton(bool value)
{
    SetOption(schedule_, value, "SetYourBatteryRadioButton");
}

void BatteryChargeHelperViewModel::IntelligentChargeScheduler(bool value)
{
    intelligentChargeScheduler_ = value;
    RaisePropertyChanged("IntelligentChargeScheduler");
}

void BatteryChargeHelperViewModel::ICSStyle(std::string key)
{
    icsStyle_ = std::move(key);
    RaisePropertyChanged("ICSStyle");
}

void BatteryChargeHelperViewModel::IsWarningTextBoxVisible(bool value)
{
    warningVisible_ = value;
    // The two warnings are opposites, so one value sets both. Only the first is announced here;
    // callers that need the other raise its name themselves.
    highContrastWarningVisible_ = !value;
    RaisePropertyChanged("IsWarningTextBoxVisible");
}

// --- Reading the mode --------------------------------------------------------

void BatteryChargeHelperViewModel::ShowLoading()
{
    // Set before the signal, so that whoever answers it sees the wanted form of the loading bar.
    AppSignals::LoadingBarActivatedOnlyFirstTextVisible = false;
    AppSignals::LoadingBarActivated.Raise();
}

void BatteryChargeHelperViewModel::HideLoading() { AppSignals::LoadingBarDeactivated.Raise(); }

// Changes the fields without notices, so the page does not see a half-changed group.
// UpdatePublicProperties has to follow.
void BatteryChargeHelperViewModel::StoreFlags(bool maximize, bool minimize, bool letNorvik, bool schedule)
{
    maximize_ = maximize;
    minimize_ = minimize;
    letNorvik_ = letNorvik;
    schedule_ = schedule;
}

// Sets the flags of the mode and clears none, so a caller that may hold an earlier choice clears
// them first, as ShowModeInForce does. An unknown mode selects nothing.
void BatteryChargeHelperViewModel::StoreMode(std::int32_t mode)
{
    switch (mode) {
    case 0: maximize_ = true; break;
    case 1: minimize_ = true; break;
    case 2: letNorvik_ = true; break;
    case 3:
        // Mode 3 is mode 2 with the scheduler on, so both flags are set and the let-Norvik option
        // shows as chosen.
        intelligentChargeScheduler_ = true;
        letNorvik_ = true;
        break;
    case 4: schedule_ = true; break;
    default: break;
    }
}

Platform::Task<void> BatteryChargeHelperViewModel::ShowModeInForce(std::string what)
{
    const auto alive = shared_from_this();
    const Platform::CallerContext caller;
    // The choice may have switched the scheduler off or cleared peak shift
    // before its write failed, so the mode shown before may be gone too.
    const std::int32_t mode = co_await GetCurrentBatteryModeSelection();
    co_await caller.Resume();
    StoreFlags(false, false, false, false);
    // StoreMode does not clear this one: without the line, going back to mode 2 could still show
    // the scheduler as on.
    intelligentChargeScheduler_ = false;
    // If maximizing fails while the firmware holds 3, the cleared maximize flag stays off and
    // let-Norvik and the scheduler come back on.
    StoreMode(mode);
    Helpers::FileLogger::Log(what + " was not taken by the firmware; the page shows the mode it holds, " +
                                 std::to_string(mode),
                             Platform::Tracing::LoggingLevel::Error);
    UpdatePublicProperties();
}

Platform::Task<void> BatteryChargeHelperViewModel::UpdateCurrentBatteryMode()
{
    const auto alive = shared_from_this();
    const Platform::CallerContext caller;
    // Settles which options exist before the mode is read, so that an option this machine lacks is
    // not left visible during the wait.
    UpdateBatteryRadioButtonsFromBios();
    ShowLoading();
    try {
        const std::int32_t mode = co_await GetCurrentBatteryModeSelection();
        co_await caller.Resume();
        StoreMode(mode);
        UpdatePublicProperties();
    } catch (...) {
        // Each way out takes the loading bar down; here it goes before the error is reported.
        HideLoading();
        (void)Platform::Xaml::ReportUnhandledError(std::current_exception());
        co_return;
    }
    HideLoading();
}

void BatteryChargeHelperViewModel::UpdateBatteryRadioButtonsFromBios()
{
    auto accesser = std::make_shared<AmporaClientLibrary::KRELAccess::PowerAccesser>();
    accesser->BiosBHMPossibleValues();
    const std::int32_t type = accesser->biosType;
    // Type 1 hides the minimize option, and types 2 and 3 show it. Any other value leaves the
    // visibility and the flag as they are.
    if (type >= 1 && type <= 3) {
        minimizeVisibility_ = type == 1 ? Visibility::Collapsed : Visibility::Visible;
        // Cleared because the option's presence is only now known; the mode read afterwards sets
        // it again if it is in force.
        minimize_ = false;
        RaisePropertyChanged("MinimizeOptionVisibility");
    }
    UpdatePublicProperties();
}

// Announces everything the choices may have changed. Passing each flag to its own setter keeps the
// value and reuses the setter's notice and its effect on the scheduler switch. Callers store the
// flags first and run this on the UI thread.
void BatteryChargeHelperViewModel::UpdatePublicProperties()
{
    RaisePropertyChanged("MaxHealthGridBackground");
    MaximizeMyBatteryHealthRadioButton(maximize_);
    RaisePropertyChanged("MinHealthGridBackground");
    MinimizeMyBatteryHealthRadioButton(minimize_);
    RaisePropertyChanged("LetNorvikGridBackground");
    LetNorvikManageMyBatteryRadioButton(letNorvik_);
    RaisePropertyChanged("SetYourBatteryGridBackground");
    SetYourBatteryRadioButton(schedule_);
    // Without either kind of scheduler support, the switch and its style are not announced at all.
    if (IsICSSupported() || IsIHSSupported()) {
        RaisePropertyChanged("IntelligentChargeScheduler");
        // Runs after the setters above, which may have put the style to disabled, so the final
        // style comes from the flags as a whole.
        UpdateICSStyle();
        RaisePropertyChanged("ICSStyle");
    }
    RaisePropertyChanged("BatteryChargeManagerMainPagelogoPath");
    IsWarningTextBoxVisible(warningVisible_);
    RaisePropertyChanged("IsHighContrastWarningTextBoxVisible");
    RaisePropertyChanged("GridBorderThickness");
}

void BatteryChargeHelperViewModel::UpdateICSStyle()
{
    const auto& resources = Helpers::ResourceHandler::Instance();
    // The scheduler is tested first because mode 3 sets both flags. Mode 3 gives on, mode 2 gives
    // off, and modes 0, 1 and 4 give the disabled style with an empty state text.
    if (intelligentChargeScheduler_) {
        ICSStyle("ICSToggleON");
        ICSToggledState(resources.ResourceText("txtOn", "On"));
    } else if (letNorvik_) {
        ICSStyle("ICSToggleOFF");
        ICSToggledState(resources.ResourceText("txtOff", "Off"));
    } else {
        ICSStyle("ICSToggleDisabled");
        ICSToggledState("");
    }
}

void BatteryChargeHelperViewModel::UpdateICSDisabledStyle()
{
    // Shown at the next "ICSStyle" notice.
    if (!letNorvik_)
        icsStyle_ = "ICSToggleDisabled";
}

// --- Looks -------------------------------------------------------------------

bool BatteryChargeHelperViewModel::HighContrastOn() const
{
    // Counts as off until the accessibility settings have been created.
    return accessibilitySettings_ && accessibilitySettings_->HighContrast();
}

void BatteryChargeHelperViewModel::GenerateLearnMoreText()
{
    LearnMoreToolTipText(PlainResource("txtLearnMore"));
    LearnMoreToolTipContent(PlainResource("txtToolTip1"));
}

void BatteryChargeHelperViewModel::GenerateAccessibilitySettings()
{
    accessibilitySettings_ = std::make_unique<Platform::Xaml::AccessibilitySettings>();
    // Subscribes through a weak pointer, so the subscription does not keep the model alive.
    highContrastChanged_ =
        Helpers::FollowHighContrast(*accessibilitySettings_, weak_from_this(),
                                    &BatteryChargeHelperViewModel::AccessibilitySettings_HighContrastChanged);
}

void BatteryChargeHelperViewModel::AccessibilitySettings_HighContrastChanged()
{
    // Recomputes the stored looks first, since the notices below make the bindings read them.
    LoadHighContrastSettings();
    // The page's own colours follow the scheme at once, so its looks must too:
    // a logo or option area left for the next selection vanishes on it.
    for (const char* look : {"MaxHealthGridBackground", "MinHealthGridBackground", "LetNorvikGridBackground",
                             "SetYourBatteryGridBackground", "GridBorderThickness",
                             "BatteryChargeManagerMainPagelogoPath"})
        RaisePropertyChanged(look);
    IsWarningTextBoxVisible(warningVisible_);
    RaisePropertyChanged("IsHighContrastWarningTextBoxVisible");
}

// Works out the stored looks from the flags, the theme and the contrast state, and raises nothing;
// a caller with a bound page must send the notices.
void BatteryChargeHelperViewModel::LoadHighContrastSettings()
{
    maxBackground_ = maximize_ ? EnteredFill() : ExitedFill();
    minBackground_ = minimize_ ? EnteredFill() : ExitedFill();
    letNorvikBackground_ = letNorvik_ ? EnteredFill() : ExitedFill();
    scheduleBackground_ = schedule_ ? EnteredFill() : ExitedFill();
    // Borders are 2 wide under high contrast or in the dark theme, and 0 otherwise.
    gridBorderThickness_ = Thickness::Uniform(HighContrastOn() || Helpers::IsDarkTheme() ? 2 : 0);
    warningVisible_ = !HighContrastOn();
    // The scheme colours the page under high contrast, the theme without it.
    if (Helpers::DarkPages(accessibilitySettings_.get()))
        logoPath_ = LogoWhite;
    else
        logoPath_ = HighContrastOn() ? LogoBlack : LogoColour;
}

void BatteryChargeHelperViewModel::PointerEntered(bool selected, Brush& background)
{
    // The chosen option is not offered again, so neither the hand cursor nor the fill changes over
    // it.
    if (selected)
        return;
    Platform::Xaml::Window::PointerCursor(Platform::Xaml::CoreCursorType::Hand);
    if (HighContrastOn())
        background = EnteredFill();
}

void BatteryChargeHelperViewModel::MaxHealthGridPointerEntered() { PointerEntered(maximize_, maxBackground_); }
void BatteryChargeHelperViewModel::MinHealthGridPointerEntered() { PointerEntered(minimize_, minBackground_); }
void BatteryChargeHelperViewModel::LetNorvikGridPointerEntered() { PointerEntered(letNorvik_, letNorvikBackground_); }
void BatteryChargeHelperViewModel::SetYourBatteryGridPointerEntered() { PointerEntered(schedule_, scheduleBackground_); }

void BatteryChargeHelperViewModel::ExitedBackgrounds(bool notify)
{
    Platform::Xaml::Window::PointerCursor(Platform::Xaml::CoreCursorType::Arrow);
    // Pointer fills are used only under high contrast; elsewhere restoring the cursor is all there
    // is to do.
    if (!HighContrastOn())
        return;
    const std::pair<Brush*, const char*> backgrounds[] = {
        {&maxBackground_, "MaxHealthGridBackground"},
        {&minBackground_, "MinHealthGridBackground"},
        {&letNorvikBackground_, "LetNorvikGridBackground"},
        {&scheduleBackground_, "SetYourBatteryGridBackground"},
    };
    for (const auto& [background, name] : backgrounds) {
        *background = ExitedFill();
        // HealthChoice leaves the notices out, because its call to UpdatePublicProperties
        // announces the same four names right afterwards.
        if (notify)
            RaisePropertyChanged(name);
    }
}

void BatteryChargeHelperViewModel::GridPointerExited() { ExitedBackgrounds(true); }
void BatteryChargeHelperViewModel::GridPointerExitedHelper() { ExitedBackgrounds(false); }

// --- Choices -----------------------------------------------------------------

void BatteryChargeHelperViewModel::MaxHealthGridPressedHelper()
{
    Platform::FireAndForget(HealthChoice(true), "BatteryChargeHelperViewModel.Maximize");
}

void BatteryChargeHelperViewModel::MinHealthGridPressedHelper()
{
    Platform::FireAndForget(HealthChoice(false), "BatteryChargeHelperViewModel.Minimize");
}

// Serves both health options, which differ only in the flag and in the write. The page shows the
// new choice only after the write succeeded; otherwise it shows what the firmware holds.
Platform::Task<void> BatteryChargeHelperViewModel::HealthChoice(bool maximize)
{
    const auto alive = shared_from_this();
    const Platform::CallerContext caller;
    const std::string choice = maximize ? "Maximize battery health" : "Minimize battery health management";
    ShowLoading();
    StoreFlags(maximize, !maximize, false, false);
    ICSToggledState("");
    // Neither health mode runs the scheduler, so its switch goes off at once, before the write is
    // known to have succeeded. ShowModeInForce corrects it if the write fails.
    IntelligentChargeScheduler(false);
    bool written = false;
    try {
        // Named, not a temporary of a conditional inside co_await, which this compiler destroys twice.
        Platform::Task<bool> write =
            maximize ? SetMaximizeBatteryHealthSelection() : SetMinimizeBatteryHealthSelection();
        written = co_await std::move(write);
    } catch (...) {
        // A write that throws counts as one that was refused. The mode is read back below, since a
        // coroutine cannot await inside a catch block.
        written = false;
    }
    try {
        // Needed after a failed write too: the exception may have left the coroutine on another
        // thread.
        co_await caller.Resume();
        if (written) {
            GridPointerExitedHelper();
            UpdatePublicProperties();
        } else {
            Platform::Task<void> shown = ShowModeInForce(choice);
            co_await std::move(shown);
        }
    } catch (...) {
        // The page may be gone, so only the log can tell what it failed to show.
        Helpers::FileLogger::Log(
            Platform::FailureText(choice + (written ? ": showing it" : ": reading the mode in force back"),
                                  std::current_exception()),
            Platform::Tracing::LoggingLevel::Error);
    }
    // Reached on each path, because both blocks above catch everything.
    HideLoading();
}

void BatteryChargeHelperViewModel::LetNorvikGridPressedHelper()
{
    Platform::FireAndForget(LetNorvikChoice(), "BatteryChargeHelperViewModel.LetNorvik");
}

Platform::Task<void> BatteryChargeHelperViewModel::LetNorvikChoice()
{
    const auto alive = shared_from_this();
    const Platform::CallerContext caller;
    ShowLoading();
    // The two failures are kept apart: a refusal is answered by showing the mode in force, and any
    // other error goes to the application's handler. Both wait until after the catch blocks, where
    // awaiting is allowed.
    bool refused = false;
    std::exception_ptr failed;
    try {
        StoreFlags(false, false, true, false);
        const bool schedulerOn = co_await SetLetNorvikManageMyBatterySelection();
        co_await caller.Resume();
        // The write also tells whether the scheduler is running, which decides between the on and
        // off styles below.
        intelligentChargeScheduler_ = schedulerOn;
        GridPointerExited();
        // Support is asked for again before the display is refreshed, because
        // UpdatePublicProperties leaves the switch alone when neither kind is reported.
        const bool ics = co_await CheckIfICSSupported();
        co_await caller.Resume();
        IsICSSupported(ics);
        const bool ihs = co_await CheckIHSSupported();
        co_await caller.Resume();
        IsIHSSupported(ihs);
        if (IsICSSupported() || IsIHSSupported())
            UpdateICSStyle();
        UpdatePublicProperties();
    } catch (const AmporaClientLibrary::KRELAccess::SettingRefused&) {
        refused = true;
    } catch (...) {
        failed = std::current_exception();
    }
    if (refused) {
        try {
            // The refusal skipped the returns inside the block above, so the coroutine goes back
            // to the caller's context here before it touches the page.
            co_await caller.Resume();
            Platform::Task<void> shown = ShowModeInForce("Let Norvik manage the battery");
            co_await std::move(shown);
        } catch (...) {
            // If reading the mode back fails as well, that error is the one reported.
            failed = std::current_exception();
        }
    }
    // Comes before the error report, so the loading bar does not stay up behind it.
    HideLoading();
    if (failed)
        (void)Platform::Xaml::ReportUnhandledError(failed);
}

void BatteryChargeHelperViewModel::SetYourBatteryGridPressedHelper()
{
    Platform::FireAndForget(ScheduleChoice(), "BatteryChargeHelperViewModel.Schedule");
}

Platform::Task<void> BatteryChargeHelperViewModel::ScheduleChoice()
{
    const auto alive = shared_from_this();
    const Platform::CallerContext caller;
    ShowLoading();
    // Set only at the end of the block, so an exception on the way keeps the page from moving on
    // to the schedule.
    bool navigate = false;
    try {
        // Uses the notifying setters, unlike the other choices, so the page shows the schedule
        // option without waiting for the library.
        LetNorvikManageMyBatteryRadioButton(false);
        SetYourBatteryRadioButton(true);
        MaximizeMyBatteryHealthRadioButton(false);
        MinimizeMyBatteryHealthRadioButton(false);
        ICSToggledState("");
        IntelligentChargeScheduler(false);
        // Only the start is awaited: the library's own preparation goes on by
        // itself, holding this view model until it ends.
        Platform::FireAndForget(
            [](std::shared_ptr<BatteryChargeHelperViewModel> self, Platform::Task<bool> task) -> Platform::Task<void> {
                (void)co_await std::move(task);
                // The pointer is a parameter and not a capture: a coroutine keeps its parameters
                // in its own frame, while the lambda object is gone once the calling statement
                // ends.
                self.reset();
            }(alive, SetYourBatterySchedulerSelection()),
            "BatteryChargeHelperViewModel.SetYourBatterySchedulerSelection");
        co_await caller.Resume();
        GridPointerExited();
        UpdatePublicProperties();
        navigate = true;
    } catch (...) {
    }
    // The loading bar goes before the event is raised, so it does not cover the page the event
    // leads to.
    HideLoading();
    if (navigate)
        OnChargeSchedulerSelcted();
}

void BatteryChargeHelperViewModel::OnChargeSchedulerSelcted()
{
    if (ChargeSchedulerSelected.HasHandlers())
        ChargeSchedulerSelected.Raise();
}

void BatteryChargeHelperViewModel::ICSToggledOn()
{
    Platform::FireAndForget(SwitchChoice(true), "BatteryChargeHelperViewModel.ICSToggledOn");
}

void BatteryChargeHelperViewModel::ICSToggledOff()
{
    Platform::FireAndForget(SwitchChoice(false), "BatteryChargeHelperViewModel.ICSToggledOff");
}

// Handles both directions of the switch. The mode flags stay as they are, since the scheduler
// works within the let-Norvik option.
Platform::Task<void> BatteryChargeHelperViewModel::SwitchChoice(bool on)
{
    const auto alive = shared_from_this();
    const Platform::CallerContext caller;
    try {
        // Named before it is awaited, for the same reason as the write in HealthChoice.
        Platform::Task<bool> change = on ? SetIntelligentChargeScheulerON() : SetIntelligentChargeScheulerOff();
        const bool result = co_await std::move(change);
        co_await caller.Resume();
        // The result says whether the change was made, not whether the scheduler is on. Switching
        // on gives true for success and false for failure; switching off gives false for success
        // and true for failure, so a failed change leaves the old state showing.
        intelligentChargeScheduler_ = on ? result : !result;
        if (!result) {
            // The switch shows the scheduler as it stayed.
            Helpers::FileLogger::Log(on ? "The intelligent charge scheduler could not be switched on; it stays off"
                                        : "The intelligent charge scheduler could not be switched off; it stays on",
                                     Platform::Tracing::LoggingLevel::Error);
        }
        // Announced even after a failure, because the control has already moved under the user's
        // hand and must be set back. The call below raises this name only when scheduler support
        // was found.
        RaisePropertyChanged("IntelligentChargeScheduler");
        UpdatePublicProperties();
    } catch (...) {
        (void)Platform::Xaml::ReportUnhandledError(std::current_exception());
    }
}

} // namespace Norvik::AmporaClient::HelperViewModels
