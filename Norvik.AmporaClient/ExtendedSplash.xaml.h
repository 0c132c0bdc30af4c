// The extended splash: continues the system splash with its image and a
// progress ring, validates the platform and the service (at once with the
// in-process road, else once the desktop component, started when the system
// splash goes, has connected back), registers the background tasks, then
// opens the home page of the requested theme in a new frame, or turns into
// the error screen with the failed check's text and a close button. A
// desktop component that does not start or never connects back is the error
// screen of status 1 (no access to the service layer), not a ring for ever.
//
// Thread model: the constructor and the handlers run on the UI thread; the
// validation runs on a worker and its outcome on the UI thread's dispatcher.
// Everything that can outlive the page (the validation, the desktop start,
// the system splash's and the window's events) holds it weakly.
#pragma once

#include "Platform/async/DispatcherTimer.h"
#include "Platform/async/Task.h"
#include "Platform/core/EventSource.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/SplashScreen.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view ExtendedSplashMarkup = "ms-appx:///ExtendedSplash.xaml";
inline constexpr std::string_view SplashImage = "ms-appx:///Assets/SplashScreen.png";
inline constexpr std::string_view SplashImageContrastWhite = "ms-appx:///Assets/contrast-white/SplashScreen.scale-150.png";

// The observable base first: the page's bindings, which follow it, go before it.
class ExtendedSplash final : public Platform::Xaml::ObservableObject, public Platform::Xaml::Page {
public:
    ExtendedSplash(std::shared_ptr<Platform::Xaml::SplashScreen> splashscreen, bool loadState);
    ~ExtendedSplash() override;

    NORVIK_NOTIFYING_PROPERTY(bool, IsProgressActive)
    NORVIK_NOTIFYING_PROPERTY(bool, IsAppInErrorState)

public:
    // Validates, then runs the outcome on the UI thread; completes after it.
    Platform::Task<void> ValidationAsync();
    // The outcome of the validation status, on the UI thread.
    Platform::Task<void> DismissExtendedSplashAsync();
    // The validation started by the constructor or a connection; none before.
    Platform::Task<void>* PendingValidation() { return validation_ ? &*validation_ : nullptr; }

    void DismissedEventHandler();
    void ExtendedSplash_OnResize();
    void AccessibilitySettings_HighContrastChanged();
    void App_BackgroundCompleted();
    void AppCloseButton_Click(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);

private:
    void ShowOutcome();
    void ShowHomePage();
    void ShowError(std::int32_t status);
    void LoadHighContrastSettings();
    void PositionImage();
    void PositionRing();
    // Starts the desktop component unless the process reaches the service itself.
    static void StartDesktopComponent(std::weak_ptr<void> alive, ExtendedSplash* self);
    static void ClearPreviousNotified();
    static Platform::Task<void> Validate(std::weak_ptr<void> alive, ExtendedSplash* self);
    static Platform::Task<void> Dismiss(std::weak_ptr<void> alive, ExtendedSplash* self);
    // The task whose error, if any, goes to the application's unhandled-error handler.
    static Platform::Task<void> Reported(Platform::Task<void> task);
    static Platform::Task<void> RestoreStateAsync(bool loadState);
    // A component that does not start, or does not connect back in time, is
    // status 1 and the failure screen.
    static Platform::Task<void> LaunchAmporaWin32Async(std::weak_ptr<void> alive, ExtendedSplash* self);
    // On the UI thread, after a start: the failure screen unless the
    // connection comes within kDesktopConnectionTimeout.
    void AwaitDesktopConnection();

    std::shared_ptr<Platform::Xaml::SplashScreen> splash;
    Platform::Xaml::Rect splashImageRect;
    std::unique_ptr<Platform::Xaml::AccessibilitySettings> _accessibilitySettings;
    std::optional<Platform::Task<void>> validation_;
    Platform::EventToken highContrastToken_;
    Platform::EventToken resizeToken_;
    Platform::EventToken dismissedToken_;
    Platform::EventToken backgroundCompletedToken_;
    std::unique_ptr<Platform::DispatcherTimer> connectionTimer_;
    // After the timer: removed before it goes.
    Platform::EventToken connectionTimeoutToken_;
};

} // namespace Norvik::AmporaClient
