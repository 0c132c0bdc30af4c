/*
 * Carries the splash from construction to either the home page or the error screen. Both roads to
 * a validation, the constructor's own and App_BackgroundCompleted, run Validate on a worker and
 * end in Dismiss, which puts ShowOutcome on the UI thread. ShowOutcome takes no argument: it reads
 * the status from AppState::IsValidationFailure, so whoever sets a status does so before calling
 * Dismiss. The static coroutines get a weak lifetime token beside the raw page pointer, and the
 * pointer may be used only on the UI thread after the token locks.
 */
#include "Norvik.AmporaClient/ExtendedSplash.xaml.h"

#include "Norvik.AmporaClient/App.xaml.h"
#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/Helpers/BackgroundHelper.h"
#include "Norvik.AmporaClient/Helpers/FileLogger.h"
#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Norvik.AmporaClient/Helpers/RunningPageWork.h"
#include "Norvik.AmporaClient/Helpers/ThemeConstants.h"
#include "Norvik.AmporaClient/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClient/KRELAccess/ValidationAccesser.h"
#include "Norvik.AmporaClient/SuspensionManager.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/async/DispatcherTimer.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/winrt/LocalDateTime.h"
#include "Platform/xaml/Automation.h"
#include "Platform/xaml/Canvas.h"
#include "Platform/xaml/Image.h"
#include "Platform/xaml/Window.h"

#include <array>
#include <functional>
#include <chrono>

namespace Norvik::AmporaClient {
namespace {

using namespace Platform::Xaml;
using Helpers::ResourceHandler;

// How far above the system splash's image centre line the image sits, as a
// share of half the window's height: where the system splash shows it.
constexpr double kImageLift = 0.12999501;

// Sunday comes first to match the numbering of TodaysWeekday. The names are also the
// local-settings keys that ClearPreviousNotified removes.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

unsigned TodaysWeekday()
{
    const auto now = Platform::LocalDateTime::Now();
    // Only the calendar fields of the local time go in, so no time zone shift can move the day.
    // Sunday gives 0 and Wednesday 3, the index into kWeekdays.
    const std::chrono::year_month_day date{std::chrono::year(now.Year), std::chrono::month(now.Month),
                                           std::chrono::day(now.Day)};
    return std::chrono::weekday(std::chrono::sys_days(date)).c_encoding();
}

} // namespace

ExtendedSplash::ExtendedSplash(std::shared_ptr<SplashScreen> splashscreen, bool loadState)
{
    // Loads the markup first, since every Named call below looks up an element of it.
    InitializeComponent(ExtendedSplashMarkup, "Resources",
                        {{"AppCloseButton_Click", Handler(&ExtendedSplash::AppCloseButton_Click)}});
    Named("AppCloseButton")->Content(ResourceHandler::Instance().ResourceText("CloseText", "Close"));
    UseAsOwnDataContext(*this);

    _accessibilitySettings = std::make_unique<AccessibilitySettings>();
    const std::weak_ptr<void> alive = Lifetime();
    highContrastToken_ = _accessibilitySettings->HighContrastChanged().Add([alive, this](AccessibilitySettings&) {
        if (alive.lock())
            AccessibilitySettings_HighContrastChanged();
    });
    // Needs _accessibilitySettings in place: without it the call returns early and the image gets
    // no source.
    LoadHighContrastSettings();

    Named("richTxtBlockKRELError")->Visibility(Visibility::Collapsed);
    resizeToken_ = Window::AddSizeChanged([alive, this](const Rect&) {
        if (alive.lock())
            ExtendedSplash_OnResize();
    });

    splash = std::move(splashscreen);
    if (splash) {
        // The system's dismissal may come on any thread; the page is looked at only on the UI thread.
        dismissedToken_ = splash->Dismissed.Add([alive, this](SplashScreen&) { StartDesktopComponent(alive, this); });
        // The rectangle must be read before the two calls below, which place the image and the
        // ring from it.
        splashImageRect = splash->ImageLocation();
        PositionImage();
        PositionRing();
    }

    FireAndForget(RestoreStateAsync(loadState), "Restoring the navigation state");

    KRELAccess::AppServiceAccess::Instance().IsBraxisAvailable();
    // With in-process access the validation starts at once. Otherwise it waits for the
    // background-completed event, and the page shows its ring until then.
    if (AppState::IsBraxisAccess) {
        validation_ = Reported(ValidationAsync());
    } else {
        backgroundCompletedToken_ = AppState::AddBackgroundCompleted([alive, this] {
            // Raised on the activation's thread, which is the UI thread.
            if (alive.lock())
                App_BackgroundCompleted();
        });
    }

    // Setting these after the validation has started is no race: its outcome needs the UI thread,
    // which this constructor still occupies.
    IsProgressActive(true);
    IsAppInErrorState(false);

    AmporaClientLibrary::ViewModel::CommonViewModel commonViewModel;
    commonViewModel.BackgroundServiceRegistration();
}

ExtendedSplash::~ExtendedSplash() = default;

void ExtendedSplash::DismissedEventHandler() { StartDesktopComponent(Lifetime(), this); }

// Static, and passes the page pointer on without using it, because the dismissal may arrive on a
// thread where the page must not be touched.
void ExtendedSplash::StartDesktopComponent(std::weak_ptr<void> alive, ExtendedSplash* self)
{
    if (!AppState::IsBraxisAccess)
        FireAndForget(LaunchAmporaWin32Async(std::move(alive), self), "Starting the desktop component");
}

Platform::Task<void> ExtendedSplash::LaunchAmporaWin32Async(std::weak_ptr<void> alive, ExtendedSplash* self)
{
    // Cleared before the start: the validation that the component's connection
    // starts may finish first, and its status must stand.
    AppState::IsValidationFailure = 0;
    auto& access = KRELAccess::AppServiceAccess::Instance();
    co_await access.LaunchDesktopApp();
    if (access.DesktopLaunched) {
        // Its connection starts the validation; the page gives up on it after a while.
        (void)Window::Dispatcher()->Post([alive, self] {
            // The page may have gone while the component was starting, so the token is checked
            // when the posted work runs, not when it is posted.
            if (alive.lock())
                self->AwaitDesktopConnection();
        });
        // Leaves the ring turning: the next step comes from App_BackgroundCompleted or from the
        // connection timer.
        co_return;
    }
    // Set before Dismiss, because ShowOutcome picks the error screen from this value.
    AppState::IsValidationFailure = 1;
    Helpers::FileLogger::Log("The desktop component could not be started: no access to the service layer",
                             Platform::Tracing::LoggingLevel::Error);
    co_await Dismiss(std::move(alive), self);
}

void ExtendedSplash::AwaitDesktopConnection()
{
    // The connection can arrive between the start and this posted call; no timer is needed then.
    if (AppState::AppServiceConnection())
        return;
    // A timer, not a waiting thread: nothing holds the process when it ends meanwhile.
    if (!connectionTimer_) {
        connectionTimer_ = std::make_unique<Platform::DispatcherTimer>(Window::Dispatcher());
        connectionTimer_->Interval(KRELAccess::kDesktopConnectionTimeout);
        // Capturing the bare page pointer is enough here: the page owns both the timer and the
        // subscription, and the subscription is removed first.
        connectionTimeoutToken_ = connectionTimer_->Tick.Add([this](Platform::DispatcherTimer&) {
            // Stopping in the handler makes the repeating timer fire once per start.
            connectionTimer_->Stop();
            if (KRELAccess::AppServiceAccess::Instance().DesktopConnectionMissing())
                ShowOutcome();
        });
    }
    (void)connectionTimer_->Start();
}

void ExtendedSplash::App_BackgroundCompleted()
{
    // The connection has come, so the timeout must not bring up an outcome while the validation is
    // still running.
    if (connectionTimer_)
        connectionTimer_->Stop();
    validation_ = Reported(ValidationAsync());
}

Platform::Task<void> ExtendedSplash::ValidationAsync() { return Validate(Lifetime(), this); }

Platform::Task<void> ExtendedSplash::DismissExtendedSplashAsync() { return Dismiss(Lifetime(), this); }

Platform::Task<void> ExtendedSplash::Validate(std::weak_ptr<void> alive, ExtendedSplash* self)
{
    // Leaves the UI thread before the check, so the progress ring keeps moving while it runs.
    co_await Platform::resume_background();
    KRELAccess::ValidationAccesser accesser;
    co_await accesser.CheckPowerValidation();
    co_await Dismiss(std::move(alive), self);
}

Platform::Task<void> ExtendedSplash::Dismiss(std::weak_ptr<void> alive, ExtendedSplash* self)
{
    // The page is looked at only on the UI thread, where it is let go. The
    // work is a named local: g++ 12 destroys a temporary argument of an
    // awaited call twice.
    std::function<void()> outcome = [alive = std::move(alive), self] {
        if (alive.lock())
            self->ShowOutcome();
    };
    auto shown = Window::Dispatcher()->RunAsync(std::move(outcome));
    // Waiting here means that a caller who awaits the validation resumes only after the outcome
    // has been shown or skipped.
    co_await shown;
}

// Wraps the validation so that its error is handed over even if nobody awaits the stored task. The
// wrapper itself then completes normally.
Platform::Task<void> ExtendedSplash::Reported(Platform::Task<void> task)
{
    // Goes last, after the error's hand-over to the window's dispatcher.
    const Helpers::RunningPageWork running;
    try {
        co_await task;
    } catch (...) {
        // Rethrown on the UI thread, whose errors reach the application's handler.
        const auto error = std::current_exception();
        // A refused post means the dispatcher takes no more work, which leaves the debug output as
        // the only place to tell.
        if (!Window::Dispatcher()->Post([error] { std::rethrow_exception(error); }))
            Platform::OutputDebugText("The splash's validation failed after the UI thread stopped");
    }
}

void ExtendedSplash::ShowOutcome()
{
    const std::int32_t status = AppState::IsValidationFailure;
    // Statuses 0, 4 and 6 open the home page; each other value, such as 1 or 5, goes to the error
    // screen.
    if (status == 0 || status == 4 || status == 6)
        ShowHomePage();
    else
        ShowError(status);
}

void ExtendedSplash::ShowHomePage()
{
    auto frame = App::MakeFrame();
    // A home page that cannot be made leaves the splash in the window.
    App::NavigateTo(*frame, App::HomePageType(), std::string());
    frame->FlowDirection(ResourceHandler::Instance().GetLayoutDirection());
    // Comes last because replacing the window's content can release this page; nothing of it is
    // used afterwards.
    Window::Content(frame);
}

void ExtendedSplash::ShowError(std::int32_t status)
{
    IsAppInErrorState(true);
    // The signing text is the default, so a status without a branch below, such as 3, shows it
    // too.
    std::string_view key = "txt_Peak_KrelSignError";
    std::string_view warning = "The calling process is not signed by Norvik.";
    if (status == 1) {
        key = "txt_Peak_KrelAccessError";
        warning = "Please download Norvik Framework";
    } else if (status == 2) {
        key = "txt_Peak_NorvikmachinecheckError";
        warning = "Not an Norvik Machine.";
    } else if (status == 5) {
        key = "txt_Peak_BiosPowerControlNotenabled";
        warning = "Power Control is not supported in BIOS.";
    }
    const std::string text = ResourceHandler::Instance().ResourceText(key);
    auto rich = Named("richTxtBlockKRELError");
    auto plain = Named("txtPMError");
    std::shared_ptr<Element> shown;
    // Status 1 has its own rich text block, with the message in an inner element. The other
    // statuses share the plain one, and the unused block is collapsed so that only one message is
    // visible.
    if (status == 1) {
        rich->Visibility(Visibility::Visible);
        plain->Visibility(Visibility::Collapsed);
        Named("txtKRELError")->Text(text);
        shown = rich;
    } else {
        rich->Visibility(Visibility::Collapsed);
        plain->Visibility(Visibility::Visible);
        plain->Text(text);
        shown = plain;
    }
    Helpers::FileLogger::LogWarning(warning);
    // Raised after the text is set and visible, so that a screen reader announces the finished
    // message. An element may have no automation peer.
    if (auto peer = shown->GetAutomationPeer())
        peer->RaiseAutomationEvent(AutomationEvents::LiveRegionChanged);
    if (IsProgressActive())
        IsProgressActive(false);
    ClearPreviousNotified();
}

void ExtendedSplash::ClearPreviousNotified()
{
    auto settings = Platform::ApplicationData::LocalSettings();
    const unsigned today = TodaysWeekday();
    // Keeps today's entry and drops the other six: on a Wednesday index 3 stays while 0 to 2 and 4
    // to 6 go.
    for (unsigned day = 0; day < kWeekdays.size(); ++day) {
        if (day != today)
            settings.Remove(kWeekdays[day]);
    }
    // Stored before the signal, so the background task finds the flag when it wakes.
    settings.Insert("ForceRemovePeakSchedule", true);
    Helpers::BackgroundHelper::SignalBackgroundTask();
}

Platform::Task<void> ExtendedSplash::RestoreStateAsync(bool loadState)
{
    if (!loadState)
        co_return;
    // A failed restore is only written to the debug output; the splash goes on without the old
    // state.
    try {
        co_await SuspensionManager::RestoreAsync();
    } catch (const std::exception& e) {
        Platform::OutputDebugText(std::string("Error restoring state: ") + e.what());
    } catch (...) {
        Platform::OutputDebugText("Error restoring state: ");
    }
}

void ExtendedSplash::LoadHighContrastSettings()
{
    if (!_accessibilitySettings)
        return;
    auto image = std::static_pointer_cast<Image>(Named("extendedSplashImage"));
    // The normal image is set first and replaced only under the white contrast scheme, so leaving
    // that scheme brings it back.
    image->Source(SplashImage);
    if (_accessibilitySettings->HighContrast() &&
        _accessibilitySettings->HighContrastScheme() == Helpers::ThemeConstants::HighContrastWhite)
        image->Source(SplashImageContrastWhite);
}

void ExtendedSplash::AccessibilitySettings_HighContrastChanged() { LoadHighContrastSettings(); }

void ExtendedSplash::PositionImage()
{
    auto image = Named("extendedSplashImage");
    const double windowHeight = Window::Bounds().Height;
    // The background fills the window the image is placed in.
    if (windowHeight > 0)
        Named("extentedSplashBackground")->Height(windowHeight);
    Canvas::SetLeft(*image, splashImageRect.X);
    // In a window 1000 high the image moves up by 1000 * 0.5 * 0.12999501, about 65, from the
    // reported Y.
    Canvas::SetTop(*image, splashImageRect.Y - windowHeight * 0.5 * kImageLift);
    image->Height(splashImageRect.Height);
    image->Width(splashImageRect.Width);
}

void ExtendedSplash::PositionRing()
{
    auto ring = Named("splashProgressRing");
    // Centres the ring under the image, a tenth of the image's height below it. With X 100, width
    // 600 and a ring 60 wide, the left edge is 100 + 300 - 30 = 370.
    Canvas::SetLeft(*ring, splashImageRect.X + splashImageRect.Width * 0.5 - ring->Width() * 0.5);
    Canvas::SetTop(*ring, splashImageRect.Y + splashImageRect.Height + splashImageRect.Height * 0.1);
}

void ExtendedSplash::ExtendedSplash_OnResize()
{
    // Without a system splash there is no image rectangle to follow.
    if (!splash)
        return;
    // The system splash reports a new place for its image after a resize, so the stored rectangle
    // is read again before anything is moved.
    splashImageRect = splash->ImageLocation();
    PositionImage();
    PositionRing();
}

void ExtendedSplash::AppCloseButton_Click(Element&, const RoutedEventArgs&)
{
    if (auto* app = Application::Current())
        app->Exit();
}

} // namespace Norvik::AmporaClient
