// The application object: one per process, made by the program's entry. Its
// constructor sets the process up once (the settings road's probe, the
// analytics session, a fresh "UniqueEventId", the suspend and unhandled-error
// hooks); every foreground activation colours the title bar, leaves full
// screen, and puts the root frame into the window with the extended splash on
// a cold start, or the home page of the requested theme when the process was
// running. The desktop component's connection arrives as a background
// activation and is kept by AppServiceActivation.
//
// Pages are found by their full type name among the types the program gives
// the constructor; a frame that cannot make one raises "Failed to load Page "
// and the type's name, which the unhandled-error hook logs and marks handled,
// as it does every error nothing caught: the process keeps running.
#pragma once

#include "Norvik.AmporaClient/AppServiceActivation.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Application.h"
#include "Platform/xaml/Frame.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Norvik::AmporaClient {

class ExtendedSplash;

inline constexpr std::string_view AppMarkup = "ms-appx:///App.xaml";
inline constexpr std::string_view HomePageTypeName = "Norvik.AmporaClient.HamHomePage";
inline constexpr std::string_view HomePageDarkTypeName = "Norvik.AmporaClient.HamHomePageDark";

class App final : public Platform::Xaml::Application {
public:
    explicit App(std::vector<Platform::Xaml::PageType> pageTypes = {});
    ~App() override;

    void OnLaunched(const Platform::Xaml::LaunchActivatedEventArgs& args) override;
    void OnActivated(const Platform::Xaml::ActivatedEventArgs& args) override;
    void OnBackgroundActivated(const Platform::Xaml::BackgroundActivatedEventArgs& args) override;
    void OnLaunchedOrActivated(const Platform::Xaml::ActivatedEventArgs& args);

    void OnSuspending(const Platform::Xaml::SuspendingEventArgs& args);
    void OnHighContrastChanged(Platform::Xaml::AccessibilitySettings& sender);
    static void OnNavigationFailed(Platform::Xaml::Frame& sender, Platform::Xaml::NavigationFailedEventArgs& e);

    // The home page's type name for the requested theme.
    static std::string_view HomePageType();
    // Navigates `frame` to the page type of that name; a name no page type
    // has fails as a page that cannot be made does (NavigationFailed).
    static bool NavigateTo(Platform::Xaml::Frame& frame, std::string_view fullName,
                           std::optional<std::string> parameter = std::nullopt);

    // A frame whose failed navigations raise "Failed to load Page " and the type's name.
    static std::shared_ptr<Platform::Xaml::Frame> MakeFrame();

    // The splash of the cold start: kept for the process, as it stays
    // subscribed to BackgroundCompleted after the home page replaced it.
    const std::shared_ptr<ExtendedSplash>& Splash() const { return extendedSplash_; }

private:
    Platform::ApplicationDataContainer appSettings;
    std::shared_ptr<AppServiceActivation> activation_ = std::make_shared<AppServiceActivation>();
    std::unique_ptr<Platform::Xaml::AccessibilitySettings> accessibilitySettings_;
    std::shared_ptr<ExtendedSplash> extendedSplash_;
    Platform::EventToken suspendingToken_;
    Platform::EventToken unhandledToken_;
    Platform::EventToken highContrastToken_;
};

} // namespace Norvik::AmporaClient
