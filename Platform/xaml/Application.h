// The application object (Application): one per process, made by Start (the
// program's entry) and current until the process ends or a test resets it.
// It holds the requested theme, the application's resources (App.xaml's, with
// their theme dictionaries), the page types the frames find by name, and
// UnhandledException, raised for every error nothing caught: one that escaped
// a handler of the user's action, of Loaded, of work on the UI dispatcher, of
// an activation, or of an asynchronous handler run through RunAsyncHandler. A
// handler that sets Handled keeps the application running; otherwise the
// application counts as crashed (ApplicationEndState), as the process would end.
//
// The system's side, for the program and tests: LaunchApplication,
// ActivateApplication and ActivateApplicationInBackground call the overrides,
// SuspendApplication raises Suspending and ResumeApplication Resuming, on the
// calling thread, which is the UI thread, each followed by the process's own
// notification of the same (AppLifecycle.h), so that what hears the process
// hears the application's suspension; InProcessBackgroundTask is the entry the package's app
// service runs for the application itself: it hands the connection's run to
// OnBackgroundActivated on the UI thread.
#pragma once

#include "Platform/async/Task.h"
#include "Platform/core/EventSource.h"
#include "Platform/winrt/BackgroundTaskInstance.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/ActivationArgs.h"
#include "Platform/xaml/PageType.h"
#include "Platform/xaml/ResourceDictionary.h"
#include "Platform/xaml/SuspendingOperation.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Xaml {

struct UnhandledExceptionEventArgs {
    std::exception_ptr Exception;
    // The error's message, "" for an error that is no std::exception.
    std::string Message;
    bool Handled = false;
};

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application being made or running; none before Start.
    static Application* Current();
    // The program's entry: makes the application on this thread, which
    // becomes the UI thread (Window::Dispatcher).
    static void Start(const std::function<std::shared_ptr<Application>()>& make);

    // The theme set here or by App.xaml, else the system's application theme.
    ApplicationTheme RequestedTheme() const;
    void RequestedTheme(ApplicationTheme theme) { requestedTheme_ = theme; }
    ResourceDictionary& Resources() { return *resources_; }
    const ResourceDictionary& Resources() const { return *resources_; }
    // Reads App.xaml: its RequestedTheme and resources (MarkupError when it cannot be used).
    void LoadComponent(std::string_view appxUri);

    void RegisterPageType(PageType type);
    std::optional<PageType> FindPageType(std::string_view fullName) const;

    EventSource<Application&, UnhandledExceptionEventArgs&> UnhandledException;
    // Raised on the UI thread when the system suspends the application (SuspendApplication).
    EventSource<Application&, const SuspendingEventArgs&> Suspending;
    // Raised on the UI thread when the system resumes it (ResumeApplication).
    EventSource<Application&> Resuming;

    // Ends the application, as the system would end its process.
    void Exit();

    virtual void OnLaunched(const LaunchActivatedEventArgs&) {}
    virtual void OnActivated(const ActivatedEventArgs&) {}
    virtual void OnBackgroundActivated(const BackgroundActivatedEventArgs&) {}

private:
    std::optional<ApplicationTheme> requestedTheme_;
    std::shared_ptr<ResourceDictionary> resources_ = std::make_shared<ResourceDictionary>();
    std::map<std::string, PageType, std::less<>> pageTypes_;
};

enum class ApplicationEnd { Running, Exited, Crashed };
ApplicationEnd ApplicationEndState();
// The message of the error that ended it, when it crashed.
std::string ApplicationCrashMessage();

// An activation escapes an error nothing handled to the caller too.
void LaunchApplication(const LaunchActivatedEventArgs& args);
void ActivateApplication(const ActivatedEventArgs& args);
void ActivateApplicationInBackground(const BackgroundActivatedEventArgs& args);
// As the system suspending the running application: raises Suspending, then
// the process's suspending notification, with one operation, which says when
// every handler of either has given back its deferral.
std::shared_ptr<SuspendingOperation> SuspendApplication();
// As the system resuming it: raises Resuming, then the process's resuming notification.
void ResumeApplication();

// An asynchronous handler without a result: its error goes to UnhandledException.
void RunAsyncHandler(Task<void>&& task, std::string_view what);

// Holds its run open (a deferral) until OnBackgroundActivated has run on the
// UI thread; a UI thread that has stopped gives it back at once.
class InProcessBackgroundTask final : public Background::IBackgroundTask {
public:
    void Run(const std::shared_ptr<Background::IBackgroundTaskInstance>& taskInstance) override;
};

} // namespace Platform::Xaml
