/*
 * Follows the start-up screen from its placement to its two ends: the home page, or an error panel
 * with a close button. A shared validation status decides between them, and dismissing the splash
 * acts on it. Validation starts at once when the in-process road works; otherwise it waits for a
 * desktop component to connect, with a time limit on the test clock. Tests therefore set the
 * status, service or manifest first, trigger the dismissal or connection, and then pump the
 * dispatcher until the result shows.
 */
#include "Norvik.AmporaClient/ExtendedSplash.xaml.h"
#include "Norvik.AmporaClient/tests/AppTestSupport.h"
#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Platform/testsupport/ClockAdvancer.h"
#include "Platform/winrt/BackgroundTasks.h"
#include "Platform/winrt/FullTrustProcessLauncher.h"
#include "Platform/winrt/LocalDateTime.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Automation.h"
#include "Platform/xaml/Canvas.h"
#include "Platform/xaml/Frame.h"
#include "Platform/xaml/Image.h"
#include "Platform/xaml/ProgressRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace Norvik::AmporaClient::Testing {
namespace {

using namespace Platform::Xaml;

// Sunday must stay first, because the index is the weekday's C encoding, where Sunday is 0 and
// Saturday is 6. The names are also the settings keys under which the peak shift marks are stored.
constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

const char* Today()
{
    // Uses the local date, since a UTC date could name a different weekday around midnight.
    const auto now = Platform::LocalDateTime::Now();
    const std::chrono::year_month_day date{std::chrono::year(now.Year), std::chrono::month(now.Month),
                                           std::chrono::day(now.Day)};
    return kWeekdays[std::chrono::weekday(std::chrono::sys_days(date)).c_encoding()];
}

// The base class is a parameter so that the same helpers serve both the road through the app
// service and the simulated firmware. Members of the dependent base have to be reached through
// this-> or a qualified name.
template <class Base>
class SplashFixture : public AppFixture<Base> {
protected:
    void SetUp() override
    {
        AppFixture<Base>::SetUp();
        // The window size is fixed before a splash exists, because the image's top is computed
        // from the window height.
        Window::SetBoundsForTest({0, 0, 1400, 1000});
        app_ = this->StartApp();
    }
    // Puts the splash in a frame and makes that frame the window's content, as the home page check
    // looks at the window's frame. The window then shares ownership of the page, so dropping the
    // returned pointer alone does not destroy it.
    std::shared_ptr<ExtendedSplash> MakeSplash(std::shared_ptr<SplashScreen> screen = nullptr)
    {
        if (!screen)
            screen = std::make_shared<SplashScreen>(Rect{390, 300, 620, 200});
        auto splash = std::make_shared<ExtendedSplash>(std::move(screen), false);
        auto frame = App::MakeFrame();
        frame->ContentPage(splash);
        Window::Content(frame);
        return splash;
    }
    void Dismiss(ExtendedSplash& splash)
    {
        auto task = splash.DismissExtendedSplashAsync();
        // A failed assertion here leaves only this helper, not the calling test. The final get()
        // rethrows whatever the dismissal threw, so a test that expects an exception awaits the
        // task itself.
        ASSERT_TRUE(this->PumpUntil([&] { return task.is_ready(); }));
        task.get();
    }
    static bool ShowsHomePage()
    {
        auto frame = std::dynamic_pointer_cast<Frame>(Window::Content());
        // Compares the frame's page type with the last home page made, so a page that was created
        // but never navigated to does not count.
        return frame && !MadeHomePages().empty() && frame->CurrentSourcePageType() == MadeHomePages().back().type;
    }

    std::shared_ptr<App> app_;
};

using SplashTest = SplashFixture<ShellTest>;

TEST_F(SplashTest, TheImageAndRingArePlacedFromTheSystemSplashAndTheWindowAndFollowAResize)
{
    auto screen = std::make_shared<SplashScreen>(Rect{390, 300, 620, 200});
    auto splash = MakeSplash(screen);
    auto image = splash->Named("extendedSplashImage");
    auto ring = splash->Named("splashProgressRing");
    EXPECT_DOUBLE_EQ(Canvas::GetLeft(*image), 390);
    // The image is raised from the system position by 0.12999501 of half the window height: 300 -
    // 500 * 0.12999501 = 235.002495.
    EXPECT_NEAR(Canvas::GetTop(*image), 235.002495, 1e-9);
    EXPECT_DOUBLE_EQ(image->Width(), 620);
    EXPECT_DOUBLE_EQ(image->Height(), 200);
    // The ring is centred under the image: left edge 390 plus half the width of 620, less half the
    // ring's own width.
    EXPECT_DOUBLE_EQ(Canvas::GetLeft(*ring), 390 + 310 - ring->Width() / 2);
    // The ring sits a tenth of the image height below the image: 300 + 200 + 20 = 520. After the
    // resize the same sum is 400 + 100 + 10 = 510.
    EXPECT_DOUBLE_EQ(Canvas::GetTop(*ring), 520);
    EXPECT_TRUE(splash->IsProgressActive());
    EXPECT_FALSE(splash->IsAppInErrorState());
    EXPECT_TRUE(std::static_pointer_cast<ProgressRing>(ring)->IsActive());
    EXPECT_EQ(splash->Named("errorPanel")->Visibility(), Visibility::Collapsed);
    EXPECT_EQ(splash->Named("AppCloseButton")->Content(), "Close");

    // The new image location is set first, because the change of window bounds is what makes the
    // page place its parts again.
    screen->SetImageLocationForTest({100, 400, 310, 100});
    Window::SetBoundsForTest({0, 0, 600, 800});
    EXPECT_DOUBLE_EQ(Canvas::GetLeft(*image), 100);
    EXPECT_NEAR(Canvas::GetTop(*image), 400 - 400 * 0.12999501, 1e-9);
    EXPECT_DOUBLE_EQ(Canvas::GetTop(*ring), 510);
}

TEST_F(SplashTest, OnlyTheWhiteHighContrastSchemeTakesTheWhiteContrastImage)
{
    auto splash = MakeSplash();
    auto image = std::static_pointer_cast<Image>(splash->Named("extendedSplashImage"));
    EXPECT_EQ(image->Source(), SplashImage);
    SetHighContrastForTest(true, "High Contrast White");
    EXPECT_EQ(image->Source(), SplashImageContrastWhite);
    SetHighContrastForTest(true, "High Contrast Black");
    EXPECT_EQ(image->Source(), SplashImage);
    // The scheme name stays white while high contrast is off, so the page must look at the switch
    // as well as the name.
    SetHighContrastForTest(false, "High Contrast White");
    EXPECT_EQ(image->Source(), SplashImage);
}

TEST_F(SplashTest, PassingStatusesOpenTheHomePageOfTheThemeWithAnEmptyStartPage)
{
    for (const int status : {0, 4, 6}) {
        for (const auto theme : {ApplicationTheme::Light, ApplicationTheme::Dark}) {
            SCOPED_TRACE(std::to_string(status) + (theme == ApplicationTheme::Dark ? " dark" : " light"));
            // Emptied in each round so that index 0 is the page made by this dismissal and not by
            // an earlier one.
            MadeHomePages().clear();
            app_->RequestedTheme(theme);
            auto splash = MakeSplash();
            // Has to be in place before the dismissal, which picks the home page or the error
            // panel from it.
            AppState::IsValidationFailure = status;
            Dismiss(*splash);
            ASSERT_TRUE(ShowsHomePage());
            EXPECT_EQ(MadeHomePages()[0].type, theme == ApplicationTheme::Dark ? HomePageDarkTypeName : HomePageTypeName);
            EXPECT_EQ(MadeHomePages()[0].value, "");
            EXPECT_FALSE(splash->IsAppInErrorState());
        }
    }
}

// Walks through failing statuses and checks the whole error state: panel, ring, message, screen
// reader announcement, settings and log. Status 1 uses the rich text block and the others the
// plain one, with exactly one of the two visible.
TEST_F(SplashTest, AFailingStatusShowsItsTextLogsItsWarningAndClearsThePeakShiftMarks)
{
    struct Case {
        int status;
        bool framework;
        const char* key;
        const char* warning;
    };
    const Case cases[] = {
        {1, true, "txt_Peak_KrelAccessError", "Please download Norvik Framework"},
        {2, false, "txt_Peak_NorvikmachinecheckError", "Not an Norvik Machine."},
        {5, false, "txt_Peak_BiosPowerControlNotenabled", "Power Control is not supported in BIOS."},
        {8, false, "txt_Peak_KrelSignError", "The calling process is not signed by Norvik."},
        {9, false, "txt_Peak_KrelSignError", "The calling process is not signed by Norvik."},
        {11, false, "txt_Peak_KrelSignError", "The calling process is not signed by Norvik."},
    };
    auto settings = Platform::ApplicationData::LocalSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Marks all seven days and removes the force flag, so each round has to do the clearing
        // itself and cannot pass on what the round before left.
        for (const char* day : kWeekdays)
            settings.Insert(day, std::string("notified"));
        settings.Remove("ForceRemovePeakSchedule");
        auto splash = MakeSplash();
        // Announcements add up over the rounds, so the count before the dismissal is kept and
        // exactly one more is expected after it.
        const auto announcements = RaisedAutomationEvents().size();
        AppState::IsValidationFailure = c.status;
        Dismiss(*splash);

        const std::string text = Helpers::ResourceHandler::Instance().ResourceText(c.key);
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(splash->IsAppInErrorState());
        EXPECT_FALSE(splash->IsProgressActive());
        EXPECT_EQ(splash->Named("errorPanel")->Visibility(), Visibility::Visible);
        EXPECT_FALSE(std::static_pointer_cast<ProgressRing>(splash->Named("splashProgressRing"))->IsActive());
        const auto rich = splash->Named("richTxtBlockKRELError");
        const auto plain = splash->Named("txtPMError");
        EXPECT_EQ(rich->Visibility(), c.framework ? Visibility::Visible : Visibility::Collapsed);
        EXPECT_EQ(plain->Visibility(), c.framework ? Visibility::Collapsed : Visibility::Visible);
        EXPECT_EQ(c.framework ? splash->Named("txtKRELError")->Text() : plain->Text(), text);
        const auto events = RaisedAutomationEvents();
        ASSERT_EQ(events.size(), announcements + 1);
        EXPECT_EQ(events.back().ElementName, c.framework ? "richTxtBlockKRELError" : "txtPMError");
        EXPECT_NE(events.back().Name.find(text), std::string::npos);
        EXPECT_TRUE(MadeHomePages().empty());

        // Today's mark must survive while the other six go. On a Monday, for example, only the key
        // "Monday" still has a value.
        for (const char* day : kWeekdays)
            EXPECT_EQ(settings.Lookup(day).has_value(), std::string(day) == Today()) << day;
        const auto force = settings.Lookup("ForceRemovePeakSchedule");
        ASSERT_TRUE(force && std::holds_alternative<bool>(*force));
        EXPECT_TRUE(std::get<bool>(*force));
    }
    // Read once after all rounds; statuses 8, 9 and 11 share one warning, so this shows that the
    // text was logged but not how often.
    const std::string log = SavedLog();
    for (const Case& c : cases)
        EXPECT_NE(log.find(c.warning), std::string::npos) << c.warning;
}

TEST_F(SplashTest, TheCloseButtonEndsTheApplication)
{
    auto splash = MakeSplash();
    // A failing status is needed to bring up the error panel that holds the close button.
    AppState::IsValidationFailure = 2;
    Dismiss(*splash);
    splash->Named("AppCloseButton")->UserClick();
    EXPECT_EQ(ApplicationEndState(), ApplicationEnd::Exited);
}

TEST_F(SplashTest, AHomePageThatCannotBeMadeLeavesTheSplashAndIsLogged)
{
    // Replaces the fixture's application with a plain App, under which making the home page
    // throws. The exception must come out through the task, and the window must keep the content
    // it had.
    Platform::Xaml::Application::Start([] { return std::make_shared<App>(); });
    auto splash = MakeSplash();
    const auto content = Window::Content();
    AppState::IsValidationFailure = 0;
    auto task = splash->DismissExtendedSplashAsync();
    ASSERT_TRUE(PumpUntil([&] { return task.is_ready(); }));
    EXPECT_THROW(task.get(), std::runtime_error);
    EXPECT_EQ(Window::Content(), content);
}

TEST_F(SplashTest, WithoutTheInProcessRoadValidationWaitsForTheComponentsConnection)
{
    auto splash = MakeSplash();
    // Without the in-process road nothing is validated until the background-completed event, so no
    // task may exist yet.
    EXPECT_EQ(splash->PendingValidation(), nullptr);
    // No answer to anything: the validation finds no access.
    auto component = Connect([](const Platform::ValueSet&) { return std::nullopt; });
    AppState::RaiseBackgroundCompleted();
    ASSERT_NE(splash->PendingValidation(), nullptr);
    // Moves the test clock on while the pump runs, so that waiting for answers that never come can
    // end without real delay.
    Platform::Testing::ClockAdvancer advancer(TestClock());
    // Both conditions are needed, as the task can be ready before the error state has been put on
    // the page.
    ASSERT_TRUE(PumpUntil([&] { return splash->PendingValidation()->is_ready() && splash->IsAppInErrorState(); }));
    EXPECT_TRUE(MadeHomePages().empty());
}

TEST_F(SplashTest, ADesktopComponentThatCannotStartEndsInTheFrameworkScreenAndTheSignal)
{
    auto screen = std::make_shared<SplashScreen>();
    auto splash = MakeSplash(screen);
    // The constructor registered the start-up tasks.
    const auto registered = Platform::Background::BackgroundTaskRegistration::AllTasks();
    // The task id is found by name now, because the list of started tasks checked at the end holds
    // only ids.
    const auto signalled = std::find_if(registered.begin(), registered.end(),
                                        [](const auto& task) { return task.Name == "ApplicationTriggeredICSService"; });
    ASSERT_EQ(registered.size(), 3u);
    ASSERT_NE(signalled, registered.end());

    // A different failing status is put in beforehand, so the 1 read later must have been written
    // by the failed start.
    AppState::IsValidationFailure = 9;
    // No manifest: the start fails.
    screen->Dismiss();
    ASSERT_TRUE(PumpUntil([&] { return splash->IsAppInErrorState(); })) << "the ring turned for ever";
    EXPECT_EQ(AppState::IsValidationFailure.load(), 1);
    EXPECT_FALSE(AppServiceAccess::Instance().DesktopLaunched) << "the next dismissal tries again";
    EXPECT_EQ(splash->Named("richTxtBlockKRELError")->Visibility(), Visibility::Visible);
    EXPECT_FALSE(splash->IsProgressActive());
    EXPECT_TRUE(MadeHomePages().empty());
    // The error path signals the application-triggered task.
    const auto started = Platform::Background::Testing::StartedTasks();
    EXPECT_NE(std::find(started.begin(), started.end(), signalled->TaskId), started.end());
    const std::string log = SavedLog();
    EXPECT_NE(log.find("the desktop component did not start"), std::string::npos);
    EXPECT_NE(log.find("The desktop component could not be started"), std::string::npos);
}

// Tests both sides of the connection limit on the test clock. The launched program is real but
// exits at once without connecting, so only the timeout can end the wait.
TEST_F(SplashTest, ADesktopComponentThatNeverConnectsBackEndsInTheFrameworkScreenAfterThirtySeconds)
{
    // It starts, and ends without connecting.
    Platform::WinRT::Testing::WriteFullTrustManifest("/bin/true");
    auto screen = std::make_shared<SplashScreen>();
    auto splash = MakeSplash(screen);
    AppState::IsValidationFailure = 9;
    screen->Dismiss();
    EXPECT_TRUE(AppServiceAccess::Instance().DesktopLaunched);
    // The 9 set above must be gone, or an old failure would be taken for the result of this start.
    EXPECT_EQ(AppState::IsValidationFailure.load(), 0) << "cleared when the component starts";
    Window::Dispatcher()->RunPending();
    // One millisecond short of the limit the ring must still turn; the next advance reaches the
    // limit exactly. The queue is run after each advance so that work which has fallen due takes
    // effect.
    TestClock().Advance(KRELAccess::kDesktopConnectionTimeout - Platform::Milliseconds(1));
    Window::Dispatcher()->RunPending();
    EXPECT_FALSE(splash->IsAppInErrorState()) << "the component may still connect";
    EXPECT_TRUE(splash->IsProgressActive());

    TestClock().Advance(Platform::Milliseconds(1));
    Window::Dispatcher()->RunPending();
    EXPECT_TRUE(splash->IsAppInErrorState());
    EXPECT_EQ(AppState::IsValidationFailure.load(), 1);
    EXPECT_EQ(splash->Named("richTxtBlockKRELError")->Visibility(), Visibility::Visible);
    EXPECT_TRUE(MadeHomePages().empty());
    EXPECT_NE(SavedLog().find("did not connect within 30 s"), std::string::npos);
    // The launched program runs in real time, not on the test clock, so the test waits for it to
    // exit before ending.
    EXPECT_TRUE(Platform::WinRT::Testing::WaitForFullTrustExits(std::chrono::minutes(1)));
}

TEST_F(SplashTest, AComponentThatConnectsInTimeIsValidatedAndNotGivenUpOn)
{
    Platform::WinRT::Testing::WriteFullTrustManifest("/bin/true");
    auto screen = std::make_shared<SplashScreen>();
    auto splash = MakeSplash(screen);
    screen->Dismiss();
    Window::Dispatcher()->RunPending();
    // The component connects back and passes the validation.
    auto component = Connect([](const Platform::ValueSet&) {
        return Texts({{"error", ""}, {"peakshift", "True"}, {"chargeinfo", "True"}});
    });
    AppState::RaiseBackgroundCompleted();
    ASSERT_TRUE(PumpUntil([&] { return ShowsHomePage(); }));
    // Passes the whole limit after the connection has succeeded, so a timeout still pending would
    // now turn the good status into 1.
    TestClock().Advance(KRELAccess::kDesktopConnectionTimeout);
    Window::Dispatcher()->RunPending();
    EXPECT_EQ(AppState::IsValidationFailure.load(), 0);
    EXPECT_FALSE(splash->IsAppInErrorState());
    EXPECT_TRUE(Platform::WinRT::Testing::WaitForFullTrustExits(std::chrono::minutes(1)));
}

// Destroys the splash while its dismissal is still running, then lets the task finish and raises
// the events a living page reacts to. The dismissal must complete without the page and open
// nothing.
TEST_F(SplashTest, APageLetGoIsNotTouchedByItsValidationOrItsEvents)
{
    auto screen = std::make_shared<SplashScreen>();
    auto splash = MakeSplash(screen);
    auto task = splash->DismissExtendedSplashAsync();
    const std::weak_ptr<ExtendedSplash> gone = splash;
    // The window's frame also holds the page, so both this reference and the local one must go
    // before the weak pointer can expire.
    Window::Content(nullptr);
    splash.reset();
    ASSERT_TRUE(gone.expired());
    AppState::IsValidationFailure = 2;
    ASSERT_TRUE(PumpUntil([&] { return task.is_ready(); }));
    task.get();
    // Resize, contrast change and background completion each reach handlers of a living splash;
    // here they must find none that still uses the destroyed page.
    Window::SetBoundsForTest({0, 0, 300, 300});
    SetHighContrastForTest(true, "High Contrast White");
    AppState::RaiseBackgroundCompleted();
    Window::Dispatcher()->RunPending();
    EXPECT_TRUE(MadeHomePages().empty());
}

// On the simulated firmware, in process.
using InProcessSplashTest = SplashFixture<FirmwareShellTest>;

TEST_F(InProcessSplashTest, WithTheInProcessRoadTheSplashValidatesAtOnceAndNeverStartsTheComponent)
{
    auto screen = std::make_shared<SplashScreen>();
    auto splash = MakeSplash(screen);
    ASSERT_TRUE(AppState::IsBraxisAccess);
    // The task exists right after construction, without a background-completed event.
    ASSERT_NE(splash->PendingValidation(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return splash->PendingValidation()->is_ready(); }));
    EXPECT_TRUE(ShowsHomePage());
    // Dismissing the system splash is what starts the component on the other road, so this shows
    // that it does not do so here.
    screen->Dismiss();
    EXPECT_FALSE(AppServiceAccess::Instance().DesktopLaunched);
}

// A failure of the service itself, not a refusal of the caller.
constexpr std::int32_t kServiceFailure = 1726;
const std::string kSysInfo = "NorvikSysInfoRpcEndpoint";

TEST_F(InProcessSplashTest, AServiceFailingTheRoadsProbeSendsTheSplashDownTheAppServiceRoad)
{
    ASSERT_TRUE(AppState::IsBraxisAccess);
    // The failure is set before the splash is made, because building the splash runs the probe and
    // thereby turns the access flag from true to false.
    service.Knobs().SetCommandStatus(kSysInfo, "WMIService", 2, kServiceFailure);
    auto splash = MakeSplash();
    EXPECT_FALSE(AppState::IsBraxisAccess);
    EXPECT_EQ(splash->PendingValidation(), nullptr) << "validation waits for the desktop component";
    EXPECT_NE(SavedLog().find("IsBraxisAvailable: the probe failed"), std::string::npos);
}

TEST_F(InProcessSplashTest, AnErrorInTheInProcessChecksIsTheFrameworkScreenNotTheHomePage)
{
    // The power-control setting cannot be read.
    service.Knobs().SetCommandStatus(kSysInfo, "WMIService", 16, kServiceFailure);
    auto splash = MakeSplash();
    ASSERT_NE(splash->PendingValidation(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return splash->PendingValidation()->is_ready(); }));
    EXPECT_EQ(AppState::IsValidationFailure.load(), 1);
    EXPECT_TRUE(splash->IsAppInErrorState());
    EXPECT_TRUE(MadeHomePages().empty());
    EXPECT_NE(SavedLog().find("ValidateAmpora: the checks failed"), std::string::npos);
}

} // namespace
} // namespace Norvik::AmporaClient::Testing
