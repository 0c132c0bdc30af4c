/*
 * Runs the application's life cycle: process-wide setup in the constructor, then launch,
 * activation, background activation and suspension. Launches and other foreground activations meet
 * in OnLaunchedOrActivated, which reuses the window's frame if there is one and otherwise makes
 * it. Pages are reached by name through NavigateTo, and a failed navigation becomes an exception
 * that the unhandled-error hook logs. Connections from the desktop component are passed on to
 * activation_, which also gives them up on suspension.
 */
#include "Norvik.AmporaClient/App.xaml.h"

#include "Norvik.Analytics/DataClasses/PeakShiftTempDataClasses.h"
#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/ExtendedSplash.xaml.h"
#include "Norvik.AmporaClient/Helpers/AppVersion.h"
#include "Norvik.AmporaClient/Helpers/FileLogger.h"
#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Norvik.AmporaClient/KRELAccess/AppServiceAccess.h"
#include "Platform/core/FailureText.h"
#include "Platform/core/Guid.h"
#include "Platform/xaml/ApplicationView.h"
#include "Platform/xaml/UISettings.h"
#include "Platform/xaml/Window.h"

#include <cstdio>
#include <stdexcept>

namespace Norvik::AmporaClient {
namespace {

using namespace Platform::Xaml;

constexpr std::string_view kApplicationName = "Norvik Ampora";
// Light title bar text: alpha 1, not opaque black.
constexpr Color kLightTitleForeground{1, 0, 0, 0};

std::string ColorText(const Color& color)
{
    // Ten characters hold the # sign, eight hex digits and the terminator: A=255 with R, G and B
    // at 0 gives "#FF000000".
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", color.A, color.R, color.G, color.B);
    return text;
}

void ColourTitleBar()
{
    // Plain themes have a pure black or pure white background, so any other colour is taken as a
    // contrast scheme.
    const std::string background = ColorText(UISettings().GetColorValue(UIColorType::Background));
    // A high-contrast scheme keeps its own title bar.
    if (background != "#FF000000" && background != "#FFFFFFFF")
        return;
    // Starts from the current colours so that the fields not set below keep their values.
    TitleBarColors colors = ApplicationView::TitleBar();
    if (Application::Current()->RequestedTheme() == ApplicationTheme::Dark) {
        colors.BackgroundColor = Colors::Black;
        colors.ForegroundColor = Colors::White;
        colors.InactiveForegroundColor = Colors::White;
    } else {
        colors.BackgroundColor = Colors::White;
        colors.ForegroundColor = kLightTitleForeground;
        colors.InactiveForegroundColor = kLightTitleForeground;
    }
    ApplicationView::TitleBar(colors);
}

std::shared_ptr<Frame> NewFrame()
{
    auto frame = std::make_shared<Frame>();
    // The frame is given its own subscription to keep, so the handler stays attached without the
    // caller having to hold a token.
    frame->KeepSubscription(frame->NavigationFailed.Add(&App::OnNavigationFailed));
    return frame;
}

} // namespace

App::App(std::vector<PageType> pageTypes) : appSettings(Platform::ApplicationData::LocalSettings())
{
    LoadComponent(AppMarkup);
    for (auto& type : pageTypes)
        RegisterPageType(std::move(type));
    // The tokens are members, so both subscriptions last as long as the application object.
    suspendingToken_ = Suspending.Add([this](Application&, const SuspendingEventArgs& args) { OnSuspending(args); });
    unhandledToken_ = UnhandledException.Add([](Application&, UnhandledExceptionEventArgs& e) {
        Helpers::FileLogger::Log("Unhandled error: " + (e.Message.empty() ? std::string("unknown") : e.Message),
                                 Platform::Tracing::LoggingLevel::Error);
        // Marking the error handled is what keeps the process running after it has been logged.
        e.Handled = true;
    });

    // The shared state is reset before the probe on the last line of this block, so nothing the
    // probe finds is overwritten by these defaults.
    AppState::IsBraxisAccess = false;
    AppState::AppServiceConnection(nullptr);
    AppState::MinimumBatteryThreshold = 10;
    KRELAccess::AppServiceAccess::Instance().IsBraxisAvailable();

    // Outside a package there is no version: then no session, as a failed registration leaves it.
    std::shared_ptr<Analytics::Session::AnalyticsSession> session;
    try {
        session = std::make_shared<Analytics::Session::AnalyticsSession>(
            std::string(kApplicationName), Helpers::AppVersion::GetAppVersion(),
            Analytics::Session::DataEmitterType::RPC, std::string(), std::string("initiated_default_setting"));
        AppState::IsAnalyticSession(session);
    } catch (...) {
        Helpers::FileLogger::Log(Platform::FailureText("The analytics session", std::current_exception()),
                                 Platform::Tracing::LoggingLevel::Error);
    }
    // A new identifier replaces the stored one at each start of the process.
    appSettings.Insert("UniqueEventId", Platform::FormatGuid(Platform::NewGuid()));
    // Zero means the data class was registered. The session is already in AppState by now, so
    // IsAnalyticAvailable, not the session's presence, tells whether registration succeeded.
    if (session && session->RegisterDataClass(&Analytics::PeakShiftTempDataClasses::StaticType()) == 0)
        AppState::IsAnalyticAvailable = true;
}

App::~App() = default;

void App::OnLaunched(const LaunchActivatedEventArgs& args)
{
    accessibilitySettings_ = std::make_unique<AccessibilitySettings>();
    highContrastToken_ = accessibilitySettings_->HighContrastChanged().Add(
        [this](AccessibilitySettings& sender) { OnHighContrastChanged(sender); });
    // The event reports only later changes, so the current state is read once by hand, before any
    // page is created below.
    OnHighContrastChanged(*accessibilitySettings_);
    OnLaunchedOrActivated(args);
}

void App::OnActivated(const ActivatedEventArgs& args) { OnLaunchedOrActivated(args); }

void App::OnHighContrastChanged(AccessibilitySettings& sender) { ClassForContrast::IsContrast = sender.HighContrast(); }

void App::OnLaunchedOrActivated(const ActivatedEventArgs& args)
{
    ColourTitleBar();
    if (ApplicationView::IsFullScreenMode()) {
        ApplicationView::ExitFullScreenMode();
        ApplicationView::PreferredLaunchWindowingMode(ApplicationViewWindowingMode::Auto);
    }
    // Null when the window has no content yet or its content is not a frame. On a repeated
    // activation the existing frame and its page are kept, and the window is just brought forward.
    auto rootFrame = std::dynamic_pointer_cast<Frame>(Window::Content());
    if (!rootFrame) {
        rootFrame = NewFrame();
        // If the process was not already running, the new frame starts with the splash. Its second
        // argument is true only after the platform had terminated the application.
        if (args.PreviousExecutionState != ApplicationExecutionState::Running) {
            extendedSplash_ = std::make_shared<ExtendedSplash>(
                args.SplashScreen, args.PreviousExecutionState == ApplicationExecutionState::Terminated);
            rootFrame->ContentPage(extendedSplash_);
        }
        rootFrame->FlowDirection(Helpers::ResourceHandler::Instance().GetLayoutDirection());
        Window::Content(rootFrame);
    }
    // Reached without a page when the process was already running but had no frame; after a cold
    // start the splash already fills it.
    if (!rootFrame->ContentPage())
        NavigateTo(*rootFrame, HomePageType());
    ApplicationView::SetPreferredMinSize({500, 500});
    Window::Activate();
}

void App::OnBackgroundActivated(const BackgroundActivatedEventArgs& args)
{
    activation_->OnBackgroundActivated(Platform::Background::BackgroundActivatedEventArgs{args.TaskInstance});
}

void App::OnSuspending(const SuspendingEventArgs& args)
{
    // The connection's deferral is given back before the suspending one completes, since the
    // platform may suspend the process as soon as that happens.
    activation_->CompleteDeferral();
    if (args.SuspendingOperation)
        args.SuspendingOperation->GetDeferral()->Complete();
}

void App::OnNavigationFailed(Frame&, NavigationFailedEventArgs& e)
{
    // Throwing, rather than marking the event handled, sends the failure to the unhandled-error
    // hook, where it is logged with the page's name.
    throw std::runtime_error("Failed to load Page " + e.SourcePageType);
}

std::string_view App::HomePageType()
{
    auto* app = Application::Current();
    // Falls back to the light page when there is no application object.
    return app && app->RequestedTheme() == ApplicationTheme::Dark ? HomePageDarkTypeName : HomePageTypeName;
}

bool App::NavigateTo(Frame& frame, std::string_view fullName, std::optional<std::string> parameter)
{
    auto* app = Application::Current();
    std::optional<PageType> type = app ? app->FindPageType(fullName) : std::nullopt;
    if (!type) {
        const std::string name(fullName);
        type = PageType{name, [name](const std::optional<std::string>&) -> std::shared_ptr<Page> {
                            throw std::invalid_argument("no page type " + name);
                        }};
    }
    return frame.Navigate(*type, std::move(parameter));
}

std::shared_ptr<Frame> App::MakeFrame() { return NewFrame(); }
} // namespace Norvik::AmporaClient
