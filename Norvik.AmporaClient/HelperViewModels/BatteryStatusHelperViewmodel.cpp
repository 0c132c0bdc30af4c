#include "Norvik.AmporaClient/HelperViewModels/BatteryStatusHelperViewmodel.h"

#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/Helpers/HighContrastFollower.h"
#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Norvik.AmporaClient/Helpers/RunningPageWork.h"
#include "Norvik.AmporaClient/Helpers/ThemeResources.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"
#include "Platform/async/CallerContext.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/xaml/UnhandledErrors.h"
#include "Platform/xaml/Window.h"

#include <optional>

namespace Norvik::AmporaClient::HelperViewModels {

namespace {

using Helpers::ThemeBrush;
using Platform::Xaml::Thickness;
using AppSignals = ViewModel::CommonViewModel;

// How long one wait for the start signal lasts before it checks the view model is still wanted.
constexpr DWORD StartSignalPoll = 250;

constexpr const char* PictureBlack = "/Image/MyBattery_black.png";
constexpr const char* PictureWhite = "/Image/MyBattery_white.png";
constexpr const char* ReplacementIcon = "/Image/ReplacementIcon.png";
constexpr const char* RedWarningIcon = "/Image/RedWarningIcon.png";

std::string Text(std::string_view key) { return Helpers::ResourceHandler::Instance().ResourceText(key); }

} // namespace

std::shared_ptr<BatteryStatusHelperViewmodel> BatteryStatusHelperViewmodel::Create()
{
    // The constructor is private, so make_shared can't reach it. The shared_ptr must own the
    // object before Start is called: until then weak_from_this() yields an empty handle and the
    // hooks would never find the view model.
    std::shared_ptr<BatteryStatusHelperViewmodel> model(new BatteryStatusHelperViewmodel());
    model->Start();
    return model;
}

void BatteryStatusHelperViewmodel::Start()
{
    // A brush no verdict sets shows nothing, not the opaque black of a default brush.
    const Brush none{Platform::Xaml::Colors::Transparent};
    BatteryHealthTextBackgroundBrush(none);
    BatteryHealthBorderBrush(none);
    BatteryHealthWarningMessageBackgroundBrush(none);
    // Needed by LoadHighContrastSettings further down, which skips the high-contrast border
    // without it. GenerateAccessibilitySettings then replaces it with the object the change hook
    // is attached to.
    accessibilitySettings_ = std::make_unique<Platform::Xaml::AccessibilitySettings>();
    // Raised on the thread that saw the report: the text is set on the UI thread.
    percentageChanged_ = AddBatteryPercentageChanged([weak = weak_from_this()](const BatteryStatusViewModel&) {
        (void)Platform::Xaml::Window::Dispatcher()->Post([weak] {
            // The view model may be gone when the posted work runs; the lock then fails and the
            // event is dropped. Otherwise self keeps it alive through the call.
            if (const auto self = weak.lock())
                self->BatteryStatusViewModel_BatteryPercentageChanged();
        });
    });
    // Read after the hook is in place, so a change that lands between the two still posts an
    // update instead of being missed.
    RemainingBatteryPercentageText(std::to_string(GetRemainingBatteryPercentage()) + "%");
    // The coroutine waits for the start signal on a background thread, so Start goes on to the
    // styling without waiting for it.
    Platform::FireAndForget(GetBatteryDetails(), "BatteryStatusHelperViewmodel.GetBatteryDetails");
    LoadHighContrastSettings();
    GenerateAccessibilitySettings();
}

BatteryStatusHelperViewmodel::~BatteryStatusHelperViewmodel()
{
    // No handler is registered any more while the members and then the base are torn down. Work
    // already posted finds its weak handle empty and does nothing.
    percentageChanged_.Reset();
    highContrastChanged_.Reset();
}

Platform::Task<void> BatteryStatusHelperViewmodel::GetBatteryDetails()
{
    const std::weak_ptr<BatteryStatusHelperViewmodel> weak = weak_from_this();
    const Platform::CallerContext caller;
    // The wait holds the view model weakly: a page left before the signal reads nothing.
    const bool wanted = co_await [](std::weak_ptr<BatteryStatusHelperViewmodel> model) -> Platform::Task<bool> {
        co_await Platform::resume_background();
        while (AppSignals::manualResetEvent().Wait(StartSignalPoll) != WAIT_OBJECT_0)
            if (model.expired())
                co_return false;
        co_return !model.expired();
    }(weak);
    co_await caller.Resume();
    const auto self = weak.lock();
    if (!wanted || !self)
        co_return;
    // The readings hold the view model; they run on after the page went.
    const Helpers::RunningPageWork running;
    AppSignals::LoadingBarActivatedOnlyFirstTextVisible = false;
    AppSignals::LoadingBarActivated.Raise();
    try {
        const bool inProcess = AppState::IsBraxisAccess;
        std::optional<AmporaClientLibrary::Model::BatteryDetails> details;
        if (inProcess) {
            details = co_await [](std::shared_ptr<BatteryStatusHelperViewmodel> model)
                -> Platform::Task<std::optional<AmporaClientLibrary::Model::BatteryDetails>> {
                co_await Platform::resume_background();
                co_return co_await model->GetBatteryInfo();
            }(self);
        } else {
            details = co_await GetBatteryInfo();
        }
        co_await caller.Resume();
        if (details)
            FillBatteryDetails(*details);
        const std::int32_t mode = co_await GetCurrentBatteryModeSelection();
        co_await caller.Resume();
        CurrentBatteryMode(mode);
        SetBatteryMode();
        if (inProcess)
            GetBatteryHealthStatus();
    } catch (...) {
        AppSignals::LoadingBarDeactivated.Raise();
        (void)Platform::Xaml::ReportUnhandledError(std::current_exception());
        co_return;
    }
    AppSignals::LoadingBarDeactivated.Raise();
}

void BatteryStatusHelperViewmodel::FillBatteryDetails(const AmporaClientLibrary::Model::BatteryDetails& details)
{
    // An absent field is written as an empty text, so a value from an earlier reading doesn't
    // linger on the page.
    DesignCapacity(details.DesignCapacity.value_or(""));
    FullChargeCapacity(details.FullChargeCapacity.value_or(""));
    SerialNumber(details.SerialNumber.value_or(""));
    Temperature(details.Temperature.value_or(""));
    CycleCount(details.CycleCount.value_or(""));
}

void BatteryStatusHelperViewmodel::SetBatteryMode()
{
    // Cleared first, so a mode outside 0 to 4 ends with an empty text: 7 gives "", while 2 and 3
    // give the same text.
    BatteryMode("");
    switch (CurrentBatteryMode()) {
    case 0: BatteryMode(Text("toggle_battery_health_management")); break;
    case 1: BatteryMode(Text("txtMinimizeMyBatteryHealthManagement")); break;
    case 2:
    case 3: BatteryMode(Text("txtLetNorvikManageMyBatteryHealth")); break;
    case 4: BatteryMode(Text("txtSetBatterySchedule")); break;
    default: break;
    }
}

bool BatteryStatusHelperViewmodel::HighContrastOn() const
{
    // A missing settings object counts as high contrast off.
    return accessibilitySettings_ && accessibilitySettings_->HighContrast();
}

void BatteryStatusHelperViewmodel::GetBatteryHealthStatus()
{
    try {
        // Read before anything is written: if this throws, the page keeps its earlier health state
        // whole.
        const std::int32_t category = GetBatteryHealthStatusDetails();
        BatteryReplacementWarning(false);
        WarningGridBorderThickness(Thickness::Uniform(HighContrastOn() ? 2 : 0));
        // A dark theme keeps the border of 2 that LoadHighContrastSettings gave it. Otherwise it
        // is 2 under high contrast and 0 without.
        if (!Helpers::IsDarkTheme()) {
            GridBorderThickness(Thickness::Uniform(0));
            if (HighContrastOn())
                GridBorderThickness(Thickness::Uniform(2));
        }
        ApplyHealthCategory(category);
        // Must come after ApplyHealthCategory, because it overwrites brushes set there. It applies
        // to just the categories that show the warning box.
        if ((category == 2 || category == 3 || category == 4) && HighContrastOn())
            SetWarningMessageAndBatteryHealthTextSettingsInHighContrast();
    } catch (...) {
        // What was set so far stays.
    }
}

// Categories 2, 3 and 4 show the warning box; 0, 1, 5 and 6 hide it. Any other value writes
// nothing here, so a category of 9 leaves the previous status text and brushes in place.
void BatteryStatusHelperViewmodel::ApplyHealthCategory(std::int32_t category)
{
    const Brush background = ThemeBrush("BSV_BatteryHealthBackgroundBrush");
    const Brush text = ThemeBrush("BSV_BatteryHealthTextBrush");
    // A verdict without a warning: its text on the plain health colours.
    auto plain = [&](const char* key, bool border) {
        BatteryHealthStatus(Text(key));
        BatteryHealthWarningMessageBackgroundBrush(background);
        BatteryHealthTextBackgroundBrush(background);
        BatteryHealthTextBrush(text);
        // Without a border the brush keeps its last value, which on a first reading is the
        // transparent one from Start.
        if (border)
            BatteryHealthBorderBrush(text);
        IsWarningTextBoxVisible(false);
        BatteryReplacementWarning(false);
    };
    switch (category) {
    case 0:
        plain("txtBatteryConditionNormal", true);
        break;
    case 1:
        plain("txtBatteryConditionCalibrate", false);
        break;
    case 2: {
        const Brush replacement = ThemeBrush("BSV_BatteryHealthBackgroundBrushReplacement");
        BatteryHealthStatus(Text("txtReplacement"));
        BatteryHealthWarningMessageBackgroundBrush(replacement);
        BatteryHealthTextBackgroundBrush(replacement);
        BatteryHealthTextBrush(text);
        BatteryHealthBorderBrush(text);
        IsWarningTextBoxVisible(true);
        BatteryReplacementWarning(true);
        ReplacementText(Text("txtReplacement"));
        BatteryHealthWarningText("     " + Text("txtBatteryRequiresService"));
        BatteryHealthWarningIconPath(ReplacementIcon);
        break;
    }
    case 3:
        BatteryHealthStatus(Text("txtBatteryConditionWeak"));
        // Unlike categories 2 and 4, the message and the status text get different backgrounds
        // here.
        BatteryHealthWarningMessageBackgroundBrush(ThemeBrush("BSV_BatteryHealthBackgroundBrushWeak"));
        BatteryHealthTextBackgroundBrush(ThemeBrush("BSV_BatteryHealth_WeakText_BackgroundBrushWeak"));
        BatteryHealthTextBrush(text);
        BatteryHealthBorderBrush(text);
        IsWarningTextBoxVisible(true);
        BatteryReplacementWarning(true);
        BatteryHealthWarningText(Text("txtBatteryRequiresAttention"));
        BatteryHealthWarningIconPath(ReplacementIcon);
        break;
    case 4: {
        const Brush veryWeak = ThemeBrush("BSV_BatteryHealthBackgroundBrushVeryWeak");
        BatteryHealthStatus(Helpers::ResourceHandler::Instance().ResourceText(
            "txtBatteryConditionVeryWeak", "The battery is in very weak condition."));
        BatteryHealthWarningMessageBackgroundBrush(veryWeak);
        BatteryHealthTextBackgroundBrush(veryWeak);
        BatteryHealthTextBrush(text);
        BatteryHealthBorderBrush(text);
        IsWarningTextBoxVisible(true);
        BatteryHealthWarningText(Text("txtBatteryRequiresAction"));
        BatteryReplacementWarning(true);
        BatteryHealthWarningIconPath(RedWarningIcon);
        break;
    }
    case 5:
        BatteryHealthStatus(Text("txtBatteryConditionUnknown"));
        BatteryHealthWarningMessageBackgroundBrush(background);
        BatteryHealthTextBrush(text);
        IsWarningTextBoxVisible(false);
        BatteryReplacementWarning(false);
        break;
    case 6:
        plain("txt_nobattery_condition", false);
        break;
    default:
        break;
    }
}

// Replaces all four brushes the warning cases set, so under high contrast categories 2, 3 and 4
// share their colours and differ only in texts and icon.
void BatteryStatusHelperViewmodel::SetWarningMessageAndBatteryHealthTextSettingsInHighContrast()
{
    BatteryHealthTextBrush(ThemeBrush("BSV_BatteryHealth_Warning_TextBrush"));
    BatteryHealthBorderBrush(ThemeBrush("BSV_BatteryHealth_Warning_BorderBrush"));
    BatteryHealthWarningMessageBackgroundBrush(ThemeBrush("BSV_BatteryHealth_Warning_BackgroundBrushVeryWeak"));
    BatteryHealthTextBackgroundBrush(ThemeBrush("BSV_BatteryHealth_WeakText_BackgroundBrushWeak"));
}

void BatteryStatusHelperViewmodel::LoadHighContrastSettings()
{
    if (accessibilitySettings_)
        GridBorderThickness(Thickness::Uniform(accessibilitySettings_->HighContrast() ? 2 : 0));
    // Runs second so that it wins: a dark theme ends with 2 whatever high contrast says, and only
    // a light theme without high contrast gets 0.
    if (Helpers::IsDarkTheme())
        GridBorderThickness(Thickness::Uniform(2));
    MyBatteryImagePath(Helpers::DarkPages(accessibilitySettings_.get()) ? PictureWhite : PictureBlack);
}

void BatteryStatusHelperViewmodel::GenerateAccessibilitySettings()
{
    // The old hook goes before the settings object it was attached to is replaced, so the method
    // can be called again without leaving a hook on a destroyed object.
    highContrastChanged_.Reset();
    accessibilitySettings_ = std::make_unique<Platform::Xaml::AccessibilitySettings>();
    highContrastChanged_ =
        Helpers::FollowHighContrast(*accessibilitySettings_, weak_from_this(),
                                    &BatteryStatusHelperViewmodel::LoadHighContrastSettings);
}

void BatteryStatusHelperViewmodel::BatteryStatusViewModel_BatteryPercentageChanged()
{
    // Reads the level afresh instead of taking it from the event, so several queued updates all
    // show the current value.
    RemainingBatteryPercentageText(std::to_string(GetRemainingBatteryPercentage()) + "%");
}

} // namespace Norvik::AmporaClient::HelperViewModels
