// What the system hands the application when it activates it: the kind of
// activation, how the previous run ended, the splash screen, a launch's
// arguments, and for a background activation the task instance (an app
// service's connection comes as AppServiceTriggerDetails of that instance).
#pragma once

#include "Platform/winrt/BackgroundTaskInstance.h"
#include "Platform/xaml/SplashScreen.h"

#include <memory>
#include <string>

namespace Platform::Xaml {

enum class ApplicationExecutionState { NotRunning, Running, Suspended, Terminated, ClosedByUser };
enum class ActivationKind { Launch, Protocol, CommandLineLaunch, ToastNotification, StartupTask };

struct ActivatedEventArgs {
    ActivationKind Kind = ActivationKind::Launch;
    ApplicationExecutionState PreviousExecutionState = ApplicationExecutionState::NotRunning;
    std::shared_ptr<Xaml::SplashScreen> SplashScreen;
};

struct LaunchActivatedEventArgs : ActivatedEventArgs {
    std::string Arguments;
    std::string TileId = "App";
};

struct BackgroundActivatedEventArgs {
    std::shared_ptr<Background::IBackgroundTaskInstance> TaskInstance;
};

} // namespace Platform::Xaml
