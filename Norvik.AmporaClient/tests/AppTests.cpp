/*
 * Drives the application object through start, launch, suspension, resumption and background
 * activation, and checks what each leaves behind. A test starts the application with StartApp,
 * sets theme or system state, then launches it with a chosen previous execution state and looks at
 * the root frame, the splash, the recorded home pages, the title bar or the log. Window content,
 * title bar and session state are shared by the whole process, so tests that launch repeatedly
 * reset what they depend on. The second fixture adds an app service host whose activations arrive
 * on the UI thread, which therefore has to be pumped.
 */
#include "Norvik.AmporaClient/AppServiceEntry.h"
#include "Norvik.AmporaClient/ExtendedSplash.xaml.h"
#include "Norvik.AmporaClient/SuspensionManager.h"
#include "Norvik.AmporaClient/tests/AppTestSupport.h"
#include "Platform/winrt/CoreApplication.h"
#include "Platform/xaml/ApplicationView.h"
#include "Platform/xaml/Frame.h"
#include "Platform/xaml/UISettings.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClient::Testing {
namespace {

using namespace Platform::Xaml;
using AmporaClientLibrary::ViewModel::CommonViewModel;

class AppTest : public AppFixture<ShellTest> {
protected:
    // Sets three colours and leaves the others unset. The bars are compared whole, so a colour the
    // application sets beyond these three fails the test too.
    static TitleBarColors Bar(Color background, Color foreground)
    {
        TitleBarColors colors;
        colors.BackgroundColor = background;
        colors.ForegroundColor = foreground;
        colors.InactiveForegroundColor = foreground;
        return colors;
    }
    static LaunchActivatedEventArgs Launch(ApplicationExecutionState previous)
    {
        LaunchActivatedEventArgs args;
        args.PreviousExecutionState = previous;
        args.SplashScreen = std::make_shared<SplashScreen>(Rect{190, 300, 620, 200});
        return args;
    }
    // Null when the window has no content or when its content is not a Frame.
    static std::shared_ptr<Frame> RootFrame() { return std::dynamic_pointer_cast<Frame>(Window::Content()); }
};

TEST_F(AppTest, TheTitleBarTakesTheRequestedThemeUnlessAHighContrastSchemeColoursIt)
{
    // The first component is alpha: 1 of 255, so black that is all but invisible.
    constexpr Color almostTransparentBlack{1, 0, 0, 0};
    struct Case {
        const char* name;
        bool systemDark;
        std::optional<Color> systemBackground;
        ApplicationTheme theme;
        TitleBarColors expected;
    };
    // The first two rows set system and application against each other, so the bar can only have
    // followed the application. The empty bar in the last row means that nothing was coloured.
    const Case cases[] = {
        {"dark system, light application", true, std::nullopt, ApplicationTheme::Light,
         Bar(Colors::White, almostTransparentBlack)},
        {"light system, dark application", false, std::nullopt, ApplicationTheme::Dark,
         Bar(Colors::Black, Colors::White)},
        {"a scheme's own background", false, Color{0xFF, 0x1A, 0x1A, 0x1A}, ApplicationTheme::Dark, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the round before left. With the old frame still in the window, the launch
        // would be taken as a second activation.
        ApplicationView::TitleBar({});
        Window::Content(nullptr);
        SetSystemDarkForTest(c.systemDark);
        if (c.systemBackground)
            SetUIColorForTest(UIColorType::Background, *c.systemBackground);
        auto app = StartApp();
        // The theme is requested between start and launch, so it is in force when the launch
        // colours the bar.
        app->RequestedTheme(c.theme);
        LaunchApplication(Launch(ApplicationExecutionState::NotRunning));
        EXPECT_EQ(ApplicationView::TitleBar(), c.expected);
    }
}

TEST_F(AppTest, AColdStartShowsTheSplashInTheRootFrameAndAFullScreenLaunchLeavesFullScreen)
{
    // Both full-screen settings are switched on first, so the later checks show that the launch
    // changed them and do not just meet defaults.
    ApplicationView::SetFullScreenForTest(true);
    ApplicationView::PreferredLaunchWindowingMode(ApplicationViewWindowingMode::FullScreen);
    auto app = StartApp();
    LaunchApplication(Launch(ApplicationExecutionState::ClosedByUser));

    const auto frame = RootFrame();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(app->Splash());
    EXPECT_EQ(frame->ContentPage(), app->Splash());
    // The splash comes first; no home page may be made yet.
    EXPECT_TRUE(MadeHomePages().empty());
    EXPECT_FALSE(ApplicationView::IsFullScreenMode());
    EXPECT_EQ(ApplicationView::PreferredLaunchWindowingMode(), ApplicationViewWindowingMode::Auto);
    EXPECT_EQ(ApplicationView::PreferredMinSize(), (Size{500, 500}));
    EXPECT_EQ(Window::Activations(), 1);

    // A second activation finds the frame and makes nothing new.
    const auto splash = app->Splash();
    // The arguments say NotRunning again, yet the existing frame decides: the frame and splash
    // stay the same objects, and only the window's activation count rises to 2.
    ActivateApplication(Launch(ApplicationExecutionState::NotRunning));
    EXPECT_EQ(RootFrame(), frame);
    EXPECT_EQ(app->Splash(), splash);
    EXPECT_EQ(Window::Activations(), 2);
}

TEST_F(AppTest, OnlyALaunchAfterATerminationRestoresTheSavedSessionState)
{
    for (const auto previous : {ApplicationExecutionState::ClosedByUser, ApplicationExecutionState::Terminated}) {
        const bool terminated = previous == ApplicationExecutionState::Terminated;
        SCOPED_TRACE(terminated ? "terminated" : "closed by the user");
        // The state is saved and then emptied in memory only, so "saved" can come back just by
        // being restored from storage.
        SuspensionManager::SessionState({{"saved", SessionValue{std::string("before")}}});
        SuspensionManager::SaveAsync().get();
        SuspensionManager::SessionState({});
        Window::Content(nullptr);
        StartApp();
        LaunchApplication(Launch(previous));
        EXPECT_EQ(SuspensionManager::SessionState().contains("saved"), terminated);
    }
}

TEST_F(AppTest, ARunningProcessGoesStraightToTheHomePageOfItsTheme)
{
    // Each round makes its own application and clears the recorded pages, so the count of 1
    // belongs to this launch alone.
    for (const auto theme : {ApplicationTheme::Light, ApplicationTheme::Dark}) {
        Window::Content(nullptr);
        MadeHomePages().clear();
        auto app = StartApp();
        app->RequestedTheme(theme);
        LaunchApplication(Launch(ApplicationExecutionState::Running));
        EXPECT_FALSE(app->Splash());
        ASSERT_EQ(MadeHomePages().size(), 1u);
        EXPECT_EQ(MadeHomePages()[0].type, theme == ApplicationTheme::Dark ? HomePageDarkTypeName : HomePageTypeName);
        EXPECT_EQ(RootFrame()->CurrentSourcePageType(), MadeHomePages()[0].type);
    }
}

TEST_F(AppTest, APageThatCannotBeMadeIsLoggedAndTheApplicationRuns)
{
    // With no page types registered, the navigation to the home page must fail; the error is to
    // end in the log and not end the application.
    auto app = StartApp({});
    LaunchApplication(Launch(ApplicationExecutionState::Running));
    EXPECT_EQ(ApplicationEndState(), ApplicationEnd::Running);
    EXPECT_NE(SavedLog().find("Failed to load Page Norvik.AmporaClient.HamHomePage"), std::string::npos);
}

TEST_F(AppTest, AnyUnhandledErrorIsMarkedHandledAndLogged)
{
    auto app = StartApp();
    // The exception leaves a posted work item, so it surfaces when the dispatcher runs it below
    // and not at this call.
    ASSERT_TRUE(Window::Dispatcher()->Post([] { throw std::runtime_error("a handler failed"); }));
    Window::Dispatcher()->RunPending();
    EXPECT_EQ(ApplicationEndState(), ApplicationEnd::Running);
    EXPECT_NE(SavedLog().find("a handler failed"), std::string::npos);
}

TEST_F(AppTest, EveryStartWritesAFreshEventId)
{
    StartApp();
    // The second start writes under the same key, so the first id is read before it.
    const auto first = LocalText("UniqueEventId");
    StartApp();
    const auto second = LocalText("UniqueEventId");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), 36u);
    EXPECT_NE(*first, *second);
}

TEST_F(AppTest, HighContrastIsFollowedOnALaunch)
{
    auto app = StartApp();
    LaunchApplication(Launch(ApplicationExecutionState::NotRunning));
    EXPECT_FALSE(ClassForContrast::IsContrast);
    // Contrast is switched on after the launch and nothing is launched again, so the flag can
    // change only by following the system's notice.
    SetHighContrastForTest(true, "High Contrast White");
    EXPECT_TRUE(ClassForContrast::IsContrast);
}

// Follows one log file through the whole cycle: suspending writes it, stores its path in the local
// settings and stops logging; resuming announces the path, removes the setting and starts logging
// again.
TEST_F(AppTest, ASuspendedApplicationSavesItsLogAndAnnouncesTheFileWhenItResumes)
{
    using Helpers::LoggingScenarioEventType;
    auto app = StartApp();
    Helpers::FileLogger::Log("written before the suspension", Platform::Tracing::LoggingLevel::Error);
    std::vector<Helpers::LoggingScenarioEventArgs> told;
    // The token must stay alive through the test for the handler to be called. It is destroyed
    // before `told`, which the handler writes to.
    auto token = Helpers::FileLogger::Instance().AddStatusChanged(
        [&](const auto&, const Helpers::LoggingScenarioEventArgs& e) { told.push_back(e); });

    const auto operation = SuspendApplication();
    // Completion is polled while the UI thread's work runs; a plain blocking wait would hold up
    // anything queued there.
    ASSERT_TRUE(PumpUntil([&] { return operation->IsComplete(); }));
    const auto saved = LocalText("NorvikAmpora_LogFileGeneratedBeforeSuspend");
    ASSERT_TRUE(saved);
    // The setting holds a path and not the log's text, so the file is opened to find the line
    // written above.
    EXPECT_NE(Platform::ReadWholeFile(*saved).value_or("").find("written before the suspension"), std::string::npos);
    EXPECT_NE(saved->find("NorvikAmpora_LogFiles"), std::string::npos);
    EXPECT_FALSE(Helpers::FileLogger::Instance().IsLoggingEnabled());
    EXPECT_TRUE(told.empty()) << "nothing is announced before the resumption";

    ResumeApplication();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].Type, LoggingScenarioEventType::LogFileGeneratedAtSuspend);
    EXPECT_EQ(told[0].LogFilePath, saved);
    EXPECT_FALSE(LocalText("NorvikAmpora_LogFileGeneratedBeforeSuspend"));
    EXPECT_TRUE(Helpers::FileLogger::Instance().IsLoggingEnabled());
    // The first resumption removed the setting, so a second one has no file to announce.
    ResumeApplication();
    EXPECT_EQ(told.size(), 1u) << "the file is announced once";
}

// The desktop component's connection through the application's own app
// service: each activation reaches the application on its UI thread.
class AppActivationTest : public AppTest {
protected:
    // The application is started before the host exists, because activations that come through the
    // host are passed on to it.
    void SetUp() override
    {
        AppTest::SetUp();
        app_ = StartApp();
        entry_ = std::make_shared<AppServiceEntry>();
        service_ = std::make_unique<Platform::Background::InProcessAppServiceHost>(entry_);
        completedToken_ = AppState::AddBackgroundCompleted([this] { ++completed_; });
    }
    // The calling end goes first, then the host it is connected to, and only then the state the
    // base fixture clears.
    void TearDown() override
    {
        calling_.reset();
        service_.reset();
        AppTest::TearDown();
    }
    // Waits for the activation count to reach exactly 1, then runs what the activation queued.
    // This suits only the first connection of a host: a second would bring the count to 2, so a
    // test that connects again needs a new host.
    void ConnectFrom(std::string family)
    {
        calling_ = service_->ConnectInProcess(std::string(DesktopServiceName), std::move(family));
        PumpUntil([this] { return service_->ActivationCount() == 1; });
        Window::Dispatcher()->RunPending();
    }

    std::shared_ptr<App> app_;
    std::shared_ptr<AppServiceEntry> entry_;
    std::unique_ptr<Platform::Background::InProcessAppServiceHost> service_;
    std::shared_ptr<Platform::AppServiceConnection> calling_;
    int completed_ = 0;
    // Last member, so the handler is removed before the count it raises is destroyed.
    Platform::EventToken completedToken_;
};

TEST_F(AppActivationTest, ThePackagesComponentBecomesBothChannelsAndItsCloseEndsTheApplication)
{
    ConnectFrom(Platform::PackageIdentity::FamilyName());
    const auto connection = AppState::AppServiceConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(CommonViewModel::AppServiceConnection(), connection);
    EXPECT_EQ(completed_, 1);
    EXPECT_EQ(service_->OpenActivations(), 1u);

    // The close is noticed through the UI thread, so the exit request is pumped for and not
    // expected at once.
    calling_->Close();
    EXPECT_TRUE(PumpUntil([] { return Platform::CoreApplication::ExitRequested(); }));
}

TEST_F(AppActivationTest, NothingIsKeptInProcessOrFromAnotherPackage)
{
    struct Case {
        const char* name;
        bool inProcess;
        std::string family;
    };
    // The two reasons for refusal are tried apart: the first row has the right family but the
    // in-process road, the second the ordinary road but a foreign family.
    const Case cases[] = {
        {"in process", true, Platform::PackageIdentity::FamilyName()},
        {"another package", false, "ZZ99.SomeoneElse_0000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState::IsBraxisAccess = c.inProcess;
        // A new host starts its activation count at zero, which ConnectFrom relies on.
        service_ = std::make_unique<Platform::Background::InProcessAppServiceHost>(entry_);
        ConnectFrom(c.family);
        EXPECT_EQ(AppState::AppServiceConnection(), nullptr);
        EXPECT_EQ(completed_, 0);
        EXPECT_TRUE(PumpUntil([this] { return service_->OpenActivations() == 0; }));
    }
}

TEST_F(AppActivationTest, ACancelledTaskCountsTheComponentAsNotStartedAndTheApplicationRuns)
{
    // Stands for an earlier launch, so that the cancellation has something to take back.
    AppServiceAccess::Instance().DesktopLaunched = true;
    ConnectFrom(Platform::PackageIdentity::FamilyName());
    service_->CancelAll(Platform::Background::BackgroundTaskCancellationReason::Abort);
    EXPECT_FALSE(AppServiceAccess::Instance().DesktopLaunched);
    EXPECT_FALSE(Platform::CoreApplication::ExitRequested());
    EXPECT_EQ(ApplicationEndState(), ApplicationEnd::Running);
}

// The activation ends as it does after a close, but this time no exit may be requested: a
// suspended application is expected to go on later.
TEST_F(AppActivationTest, SuspendingGivesTheActivationBackWithoutEndingTheApplication)
{
    ConnectFrom(Platform::PackageIdentity::FamilyName());
    const auto operation = SuspendApplication();
    EXPECT_TRUE(operation->IsComplete());
    EXPECT_TRUE(PumpUntil([this] { return service_->OpenActivations() == 0; }));
    EXPECT_FALSE(Platform::CoreApplication::ExitRequested());
}

} // namespace
} // namespace Norvik::AmporaClient::Testing
