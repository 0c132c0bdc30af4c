/*
 * Tests the application's life from start to exit or crash, along with its window, splash screen
 * and view settings. An App that records what its hooks receive is installed by Start, then free
 * functions such as LaunchApplication and SuspendApplication play the system's part. Work for the
 * UI thread waits in the window's dispatcher until a test calls RunPending, so checks before and
 * after that call show what was deferred.
 */
#include "Platform/winrt/AppLifecycle.h"
#include "Platform/winrt/BackgroundTaskInstance.h"
#include "Platform/xaml/Application.h"
#include "Platform/xaml/ApplicationView.h"
#include "Platform/xaml/Element.h"
#include "Platform/xaml/SplashScreen.h"
#include "Platform/xaml/UISettings.h"
#include "Platform/xaml/Window.h"
#include "Platform/xaml/tests/PackageContentTest.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Platform::Xaml {
namespace {

// An application that records what reaches it. Errors are noted by message whether or not they are
// marked handled, and markHandled decides which of the two a test sees.
class App : public Application {
public:
    App()
    {
        handling_ = UnhandledException.Add([this](Application&, UnhandledExceptionEventArgs& args) {
            messages.push_back(args.Message);
            args.Handled = markHandled;
        });
    }
    void OnLaunched(const LaunchActivatedEventArgs& args) override
    {
        launches.push_back(args.Arguments);
        previous = args.PreviousExecutionState;
        // Thrown after the arguments and previous state are recorded, so a failing launch can
        // still be checked for what it was given.
        if (args.Arguments == "fail")
            throw std::runtime_error("launch failed");
    }
    void OnBackgroundActivated(const BackgroundActivatedEventArgs& args) override
    {
        // Recorded during the call, as the thread cannot be told afterwards.
        onUiThread = Window::Dispatcher()->HasThreadAccess();
        instance = args.TaskInstance;
    }

    bool markHandled = true;
    std::vector<std::string> messages;
    std::vector<std::string> launches;
    // Starts as Running so that a Terminated read later must have come from the launch arguments.
    ApplicationExecutionState previous = ApplicationExecutionState::Running;
    bool onUiThread = false;
    std::shared_ptr<Background::IBackgroundTaskInstance> instance;

private:
    EventToken handling_;
};

// A run whose deferrals the test counts.
class CountingInstance final : public Background::IBackgroundTaskInstance {
public:
    std::shared_ptr<Background::BackgroundTaskDeferral> GetDeferral() override
    {
        ++outstanding;
        // The callback holds a bare pointer to this instance, so the instance must outlive the
        // deferrals it gives out. Taking one raises the count to 1 and its completion brings it
        // back to 0.
        return std::make_shared<Background::BackgroundTaskDeferral>([this] { --outstanding; });
    }
    EventToken AddCanceled(Background::BackgroundTaskCanceledHandler handler) override { return canceled_.Add(std::move(handler)); }
    std::shared_ptr<Background::BackgroundTriggerDetails> TriggerDetails() const override { return nullptr; }
    void Progress(std::uint32_t) override {}
    std::uint32_t Progress() const override { return 0; }
    std::string InstanceId() const override { return "run"; }
    std::string TaskId() const override { return {}; }
    std::string TaskName() const override { return {}; }
    int outstanding = 0;

private:
    EventSource<const std::shared_ptr<IBackgroundTaskInstance>&, Background::BackgroundTaskCancellationReason> canceled_;
};

class ApplicationTest : public Testing::PackageContentTest {
protected:
    // The factory assigns the new App to the local while handing it over, so the test keeps a
    // pointer of the concrete type to the very object that Application::Start receives.
    std::shared_ptr<App> Start()
    {
        std::shared_ptr<App> app;
        Application::Start([&] { return app = std::make_shared<App>(); });
        return app;
    }
};

// Sends an error down four roads, an element's event, posted work, the launch and an async
// handler, and expects each message in that order. Then the same click is left unhandled to show
// the crash.
TEST_F(ApplicationTest, ErrorsNothingCaughtReachUnhandledExceptionAndAHandledOneKeepsTheApplicationRunning)
{
    auto app = Start();
    EXPECT_EQ(Application::Current(), app.get());
    auto button = std::make_shared<Element>("Button");
    auto token = button->Click.Add([](Element&) { throw std::runtime_error("click failed"); });

    button->UserClick();
    // Posting only queues the work; its error arises inside RunPending, which puts its message
    // second.
    ASSERT_TRUE(Window::Dispatcher()->Post([] { throw std::logic_error("posted work failed"); }));
    Window::Dispatcher()->RunPending();
    LaunchApplication(LaunchActivatedEventArgs{{ActivationKind::Launch, ApplicationExecutionState::Terminated, nullptr},
                                               "fail"});
    // The co_return is never reached, but it makes the lambda a coroutine. The throw is therefore
    // kept in the Task for RunAsyncHandler to find instead of leaving the call that creates it.
    RunAsyncHandler([]() -> Task<void> {
        throw std::runtime_error("async handler failed");
        co_return;
    }(), "A test handler");
    EXPECT_EQ(app->messages,
              (std::vector<std::string>{"click failed", "posted work failed", "launch failed", "async handler failed"}));
    EXPECT_EQ(app->previous, ApplicationExecutionState::Terminated);
    // Four handled errors leave the application running.
    EXPECT_EQ(ApplicationEndState(), ApplicationEnd::Running);

    // Unhandled, the error reaches the caller and the application counts as crashed.
    app->markHandled = false;
    EXPECT_THROW(button->UserClick(), std::runtime_error);
    EXPECT_EQ(ApplicationEndState(), ApplicationEnd::Crashed);
    EXPECT_EQ(ApplicationCrashMessage(), "click failed");
    // An exit after a crash must not hide it: the end state stays Crashed.
    app->Exit();
    EXPECT_EQ(ApplicationEndState(), ApplicationEnd::Crashed);
}

// Before Start there is no application to take an error, so the click's own exception reaches the
// caller unchanged, and a launch is refused with a logic_error.
TEST_F(ApplicationTest, ExitEndsTheApplicationAndWithoutAnApplicationErrorsReachTheCaller)
{
    auto button = std::make_shared<Element>("Button");
    auto token = button->Click.Add([](Element&) { throw std::runtime_error("no application"); });
    EXPECT_THROW(button->UserClick(), std::runtime_error);
    EXPECT_THROW(LaunchApplication({}), std::logic_error);

    auto app = Start();
    app->Exit();
    EXPECT_EQ(ApplicationEndState(), ApplicationEnd::Exited);
}

// Run does not call the application itself. It takes a deferral and posts the call, so the run
// stays open until the UI thread has handed it over.
TEST_F(ApplicationTest, TheInProcessTaskHandsItsRunToTheUiThreadAndHoldsItsDeferralUntilThen)
{
    auto app = Start();
    auto instance = std::make_shared<CountingInstance>();
    InProcessBackgroundTask task;
    task.Run(instance);
    // Nothing has been delivered yet, and the one outstanding deferral is what keeps the run from
    // ending early.
    EXPECT_EQ(app->instance, nullptr);
    EXPECT_EQ(instance->outstanding, 1);

    Window::Dispatcher()->RunPending();
    // The cast brings both pointers to the interface type; the application must get the same run,
    // not a copy or a wrapper.
    EXPECT_EQ(app->instance, std::static_pointer_cast<Background::IBackgroundTaskInstance>(instance));
    EXPECT_TRUE(app->onUiThread);
    EXPECT_EQ(instance->outstanding, 0);
}

// An operation is complete once no deferral on it is pending. The handlers stay registered from
// one suspension to the next, so the later ones here meet the earlier handlers too.
TEST_F(ApplicationTest, ASuspensionWaitsForEveryDeferralItsHandlersTook)
{
    auto app = Start();
    std::shared_ptr<SuspendingDeferral> kept;
    auto atOnce = app->Suspending.Add([](Application&, const SuspendingEventArgs& args) {
        // Taken and completed within the handler, this deferral leaves nothing pending when
        // SuspendApplication returns.
        args.SuspendingOperation->GetDeferral()->Complete();
    });
    EXPECT_TRUE(SuspendApplication()->IsComplete());

    auto later = app->Suspending.Add([&](Application&, const SuspendingEventArgs& args) {
        kept = args.SuspendingOperation->GetDeferral();
    });
    auto operation = SuspendApplication();
    // The first handler's deferral is done, so the kept one alone holds the operation open.
    EXPECT_FALSE(operation->IsComplete());
    kept->Complete();
    // A second Complete on the same deferral must do no harm, and the operation still reads
    // complete.
    kept->Complete();
    EXPECT_TRUE(operation->IsComplete());

    // A handler's error is the application's to handle, as any other.
    auto failing = app->Suspending.Add([](Application&, const SuspendingEventArgs&) { throw std::runtime_error("no"); });
    (void)SuspendApplication();
    EXPECT_EQ(app->messages, std::vector<std::string>{"no"});
}

// Listeners registered through AppLifecycle hear the same suspension as the application's own
// handlers, but after them. One shared list records both sides, so a change of order fails the
// test.
TEST_F(ApplicationTest, TheProcessHearsTheApplicationsSuspensionAndResumptionAfterTheApplication)
{
    auto app = Start();
    std::vector<std::string> heard;
    std::shared_ptr<SuspendingDeferral> kept;
    std::shared_ptr<SuspendingOperation> appOperation;
    auto appSuspending = app->Suspending.Add([&](Application&, const SuspendingEventArgs& args) {
        heard.push_back("application suspending");
        appOperation = args.SuspendingOperation;
    });
    auto appResuming = app->Resuming.Add([&](Application&) { heard.push_back("application resuming"); });
    auto processSuspending = AppLifecycle::AddSuspending([&](const std::shared_ptr<SuspendingOperation>& operation) {
        heard.push_back("process suspending");
        kept = operation->GetDeferral();
    });
    auto processResuming = AppLifecycle::AddResuming([&] { heard.push_back("process resuming"); });

    const auto operation = SuspendApplication();
    // Both sides get one operation. The application's handler takes no deferral, so what keeps it
    // incomplete below was taken by the process's listener.
    EXPECT_EQ(appOperation, operation);
    EXPECT_FALSE(operation->IsComplete()) << "the process's deferral counts too";
    kept->Complete();
    EXPECT_TRUE(operation->IsComplete());
    ResumeApplication();
    EXPECT_EQ(heard, (std::vector<std::string>{"application suspending", "process suspending", "application resuming",
                                               "process resuming"}));

    // A resuming handler's error is the application's to handle, and the process still hears of it.
    auto failing = app->Resuming.Add([](Application&) { throw std::runtime_error("not now"); });
    // Cleared so that the last entry can only come from the second resumption, the one in which a
    // handler throws.
    heard.clear();
    ResumeApplication();
    EXPECT_EQ(app->messages, std::vector<std::string>{"not now"});
    EXPECT_EQ(heard.back(), "process resuming");
}

// Loading is counted on a child, which shows that setting the content reaches the whole tree and
// not just its root.
TEST_F(ApplicationTest, TheWindowLoadsItsContentOnceAndTheSplashScreenIsDismissedOnce)
{
    auto root = std::make_shared<Element>("Grid");
    auto child = std::make_shared<Element>("TextBlock");
    root->AddChild(child);
    int loads = 0;
    auto token = child->Loaded.Add([&](Element&) { ++loads; });
    Window::Content(root);
    // Setting the same root again neither unloads nor reloads it, so the count stays at 1.
    Window::Content(root);
    EXPECT_EQ(loads, 1);
    // New content unloads the old tree; the child is still owned by the test, so its state can be
    // read afterwards.
    Window::Content(std::make_shared<Element>("Frame"));
    EXPECT_FALSE(child->IsLoaded());

    std::vector<Rect> sizes;
    auto resized = Window::AddSizeChanged([&](const Rect& bounds) { sizes.push_back(bounds); });
    Window::SetBoundsForTest(Rect{0, 0, 800, 600});
    // One change of size gives one event, carrying the new bounds.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_DOUBLE_EQ(sizes[0].Width, 800);
    Window::Activate();
    EXPECT_EQ(Window::Activations(), 1);

    SplashScreen splash(Rect{10, 20, 620, 300});
    int dismissed = 0;
    auto gone = splash.Dismissed.Add([&](SplashScreen&) { ++dismissed; });
    splash.SetImageLocationForTest(Rect{5, 6, 310, 150});
    EXPECT_DOUBLE_EQ(splash.ImageLocation().Width, 310);
    splash.Dismiss();
    // The second dismissal raises nothing, so the count stays at 1.
    splash.Dismiss();
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(splash.IsDismissed());
}

// Covers settings kept by static members of ApplicationView, then the colours UISettings reports.
// A value is read before it is set where the default matters.
TEST_F(ApplicationTest, TheViewKeepsTitleBarColoursModesAndAMinimumSizeWithinTheSystemsBounds)
{
    EXPECT_EQ(ApplicationView::TitleBar(), TitleBarColors{});
    TitleBarColors colours;
    colours.BackgroundColor = Colors::Black;
    colours.ForegroundColor = Color{1, 0, 0, 0};
    ApplicationView::TitleBar(colours);
    EXPECT_EQ(ApplicationView::TitleBar(), colours);

    ApplicationView::SetFullScreenForTest(true);
    ApplicationView::PreferredLaunchWindowingMode(ApplicationViewWindowingMode::FullScreen);
    EXPECT_TRUE(ApplicationView::IsFullScreenMode());
    ApplicationView::ExitFullScreenMode();
    EXPECT_FALSE(ApplicationView::IsFullScreenMode());
    // Leaving full screen changes the current mode only; the mode preferred for the next launch is
    // kept.
    EXPECT_EQ(ApplicationView::PreferredLaunchWindowingMode(), ApplicationViewWindowingMode::FullScreen);

    EXPECT_EQ(ApplicationView::PreferredMinSize(), std::nullopt);
    ApplicationView::SetPreferredMinSize(Size{500, 500});
    EXPECT_EQ(ApplicationView::PreferredMinSize(), (Size{500, 500}));
    // Each side is brought within bounds by itself: a width of 100 rises to 192 and a height of
    // 900 falls to 500.
    ApplicationView::SetPreferredMinSize(Size{100, 900});
    EXPECT_EQ(ApplicationView::PreferredMinSize(), (Size{192, 500}));

    UISettings ui;
    EXPECT_EQ(ui.GetColorValue(UIColorType::Background), Colors::White);
    SetSystemDarkForTest(true);
    // The same UISettings object now answers differently, so colours are looked up at each call
    // and not stored when it is made.
    EXPECT_EQ(ui.GetColorValue(UIColorType::Background), Colors::Black);
    EXPECT_EQ(ui.GetColorValue(UIColorType::Foreground), Colors::White);
    // A colour set outright wins over the one the dark theme gives.
    SetUIColorForTest(UIColorType::Background, Color{255, 0x20, 0x20, 0x60});
    EXPECT_EQ(ui.GetColorValue(UIColorType::Background), (Color{255, 0x20, 0x20, 0x60}));
}

} // namespace
} // namespace Platform::Xaml
