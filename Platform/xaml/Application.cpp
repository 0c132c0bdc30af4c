/*
 * Tracks the current Application and how its run ended, and routes activations, suspension and
 * uncaught errors through it. Launch, activation, suspend and resume go through Activate, which
 * passes an escaping error to ReportUnhandledError. That raises UnhandledException and, unless a
 * handler sets Handled, records a crash and wakes the window thread. Overrides and event handlers
 * run without the state's mutex, because they may call functions that take it. An application must
 * exist before any activation.
 */
#include "Platform/xaml/Application.h"

#include "Platform/async/FireAndForget.h"
#include "Platform/core/FailureText.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/AppLifecycle.h"
#include "Platform/xaml/Markup.h"
#include "Platform/xaml/UnhandledErrors.h"
#include "Platform/xaml/Window.h"
#include "Platform/xaml/WindowState.h"

#include <exception>
#include <mutex>
#include <stdexcept>

namespace Platform::Xaml {
namespace {

// current is a bare pointer that the constructor sets and the destructor clears; held is the
// reference that keeps an application made by Start alive. Once end has left Running, it stays as
// it is until a new application is constructed or the process state is reset.
struct ApplicationState {
    std::mutex mutex;
    Application* current = nullptr;
    std::shared_ptr<Application> held;
    ApplicationEnd end = ApplicationEnd::Running;
    std::string crashMessage;
};

ApplicationState& State()
{
    static ApplicationState state;
    static const bool registered = (RegisterProcessReset([] {
                                        std::shared_ptr<Application> held;
                                        {
                                            std::lock_guard lock(state.mutex);
                                            // Only moved out here, to be released after the lock.
                                            // current is left to the application's destructor,
                                            // which clears it when the last reference goes.
                                            held = std::move(state.held);
                                            state.end = ApplicationEnd::Running;
                                            state.crashMessage.clear();
                                        }
                                        // Its destructor takes the lock.
                                        held.reset();
                                    }),
                                    true);
    (void)registered;
    return state;
}

// An exception_ptr cannot be inspected directly, so the error is rethrown and caught by type. A
// null pointer or an error that is no std::exception gives an empty string.
std::string MessageOf(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return {};
}

template <class F>
void Activate(F&& call)
{
    // Checked outside the try block, so a missing application goes straight to the caller as a
    // logic_error and is not reported as an application's error.
    auto* app = Application::Current();
    if (!app)
        throw std::logic_error("no application has started");
    try {
        call(*app);
    } catch (...) {
        // A handled error ends here and the activation returns normally. An unhandled one goes on
        // to the caller unchanged.
        if (!ReportUnhandledError(std::current_exception()))
            throw;
    }
}

// Both parameters are taken by value so that the coroutine's frame owns them across the co_await.
// An unhandled error is logged instead of rethrown, as no caller waits for the result.
Task<void> Watch(Task<void> task, std::string what)
{
    try {
        co_await task;
    } catch (...) {
        if (!ReportUnhandledError(std::current_exception()))
            LogCaughtException(what);
    }
}

} // namespace

bool ReportUnhandledError(std::exception_ptr error)
{
    auto* app = Application::Current();
    // Without an application nothing is recorded, and the caller treats the error as unhandled.
    if (!app)
        return false;
    UnhandledExceptionEventArgs args{error, MessageOf(error), false};
    try {
        app->UnhandledException.Raise(*app, args);
    } catch (...) {
        // A handler that throws makes the original error count as unhandled, even if an earlier
        // handler had set Handled. The handler's own error is dropped.
        args.Handled = false;
    }
    if (args.Handled)
        return true;
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        // The first end wins: an error that arrives after Exit() leaves the state at Exited and
        // the crash message empty. The message is read from args, so a handler's change to it is
        // kept.
        if (state.end == ApplicationEnd::Running) {
            state.end = ApplicationEnd::Crashed;
            state.crashMessage = args.Message;
        }
    }
    // The UI thread's loop ends on it, even when it sleeps and this is another thread.
    WakeWindowThread();
    return false;
}

ThemeSelection CurrentThemeSelection()
{
    auto* app = Application::Current();
    const bool contrast = SystemHighContrast();
    // The scheme name is given only while high contrast is on. With it off the name is empty, even
    // though the system state still holds "High Contrast Black".
    return ThemeSelection{app ? app->RequestedTheme() : SystemApplicationTheme(), contrast,
                          contrast ? SystemHighContrastScheme() : std::string()};
}

Application::Application()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Set in the base constructor, so a derived constructor can already reach the object through
    // Current().
    state.current = this;
    state.end = ApplicationEnd::Running;
    state.crashMessage.clear();
}

Application::~Application()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // When Start replaces an application, the new one is already current by the time the old one
    // is destroyed, and must stay so.
    if (state.current == this)
        state.current = nullptr;
}

Application* Application::Current()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.current;
}

void Application::Start(const std::function<std::shared_ptr<Application>()>& make)
{
    (void)Window::Dispatcher();
    // An empty function and one that returns null are refused alike, before the running
    // application is touched by Start.
    auto app = make ? make() : nullptr;
    if (!app)
        throw std::invalid_argument("no application was made");
    auto& state = State();
    // Declared outside the locked block so that the replaced application is destroyed after the
    // unlock; its destructor takes the same mutex.
    std::shared_ptr<Application> previous;
    {
        std::lock_guard lock(state.mutex);
        previous = std::exchange(state.held, app);
        // The constructor has set this already, but make may return an application other than the
        // last one it constructed.
        state.current = app.get();
    }
}

ApplicationTheme Application::RequestedTheme() const { return requestedTheme_.value_or(SystemApplicationTheme()); }

void Application::LoadComponent(std::string_view appxUri)
{
    // Read in full before any member changes, so markup that throws leaves theme and resources as
    // they were. Markup without a RequestedTheme keeps the theme set earlier.
    auto markup = LoadApplicationMarkup(appxUri);
    if (markup.RequestedTheme)
        requestedTheme_ = markup.RequestedTheme;
    resources_ = std::move(markup.Resources);
}

void Application::RegisterPageType(PageType type)
{
    // A type without a name or a Create function is ignored, and a second registration of a name
    // replaces the first. The name is copied so that both the key and the stored type keep it
    // after the move.
    if (!type.FullName.empty() && type.Create) {
        auto name = type.FullName;
        pageTypes_.insert_or_assign(std::move(name), std::move(type));
    }
}

std::optional<PageType> Application::FindPageType(std::string_view fullName) const
{
    // The map's std::less<> lets the string_view be compared directly, without building a
    // std::string.
    auto found = pageTypes_.find(fullName);
    return found == pageTypes_.end() ? std::nullopt : std::optional<PageType>(found->second);
}

void Application::Exit()
{
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        // An exit after a crash leaves Crashed in place. The call only records the end and wakes
        // the window thread; it returns to its caller and destroys nothing.
        if (state.end == ApplicationEnd::Running)
            state.end = ApplicationEnd::Exited;
    }
    WakeWindowThread();
}

ApplicationEnd ApplicationEndState()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.end;
}

std::string ApplicationCrashMessage()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.crashMessage;
}

void LaunchApplication(const LaunchActivatedEventArgs& args)
{
    Activate([&](Application& app) { app.OnLaunched(args); });
}

void ActivateApplication(const ActivatedEventArgs& args)
{
    Activate([&](Application& app) { app.OnActivated(args); });
}

void ActivateApplicationInBackground(const BackgroundActivatedEventArgs& args)
{
    Activate([&](Application& app) { app.OnBackgroundActivated(args); });
}

namespace {

// The application's event, then the process's, which an error of the first
// does not keep from its listeners; the error is then the application's.
template <class RaiseApplication, class RaiseProcess>
void RaiseBoth(RaiseApplication raiseApplication, RaiseProcess raiseProcess)
{
    Activate([&](Application& app) {
        std::exception_ptr failed;
        try {
            raiseApplication(app);
        } catch (...) {
            failed = std::current_exception();
        }
        raiseProcess();
        // Rethrown inside the lambda so that Activate's catch still sees it and reports it like
        // any activation's error.
        if (failed)
            std::rethrow_exception(failed);
    });
}

} // namespace

std::shared_ptr<SuspendingOperation> SuspendApplication()
{
    // Both events get this one operation, so deferrals taken by handlers of either count together.
    // The caller receives it only if no unhandled error escapes.
    auto operation = std::make_shared<SuspendingOperation>();
    RaiseBoth([&](Application& app) { app.Suspending.Raise(app, SuspendingEventArgs{operation}); },
              [&] { AppLifecycle::RaiseSuspending(operation); });
    return operation;
}

void ResumeApplication()
{
    RaiseBoth([](Application& app) { app.Resuming.Raise(app); }, [] { AppLifecycle::RaiseResuming(); });
}

void RunAsyncHandler(Task<void>&& task, std::string_view what)
{
    // The text is copied for Watch, since the view may point to characters that are gone when the
    // task resumes.
    FireAndForget(Watch(std::move(task), std::string(what)), what);
}

void InProcessBackgroundTask::Run(const std::shared_ptr<Background::IBackgroundTaskInstance>& taskInstance)
{
    // Completed when the posted work has run, or is dropped unrun.
    struct GiveBack {
        std::shared_ptr<Background::BackgroundTaskDeferral> deferral;
        ~GiveBack()
        {
            if (deferral)
                deferral->Complete();
        }
    };
    // Made in place: a temporary copy would give the deferral back as it went.
    auto giveBack = std::make_shared<GiveBack>();
    // Taken before posting, so the run is already held open when this method returns. Run's own
    // reference to giveBack then goes, and the posted lambda's copy decides when the deferral
    // completes.
    giveBack->deferral = taskInstance->GetDeferral();
    static_cast<void>(Window::Dispatcher()->Post([taskInstance, giveBack] {
        try {
            ActivateApplicationInBackground(BackgroundActivatedEventArgs{taskInstance});
        } catch (...) {
            // An error from the override has already been through ReportUnhandledError. It stops
            // here so that the dispatcher does not report it a second time.
            LogCaughtException("The application's background activation");
        }
    }));
}

} // namespace Platform::Xaml
