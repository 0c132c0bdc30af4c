/*
 * Takes a TestProduct through start, use and stop, and checks what is made, delivered and run, in
 * which order and on which thread. The fixture supplies an application object that knows just the
 * main window, and a step log that jobs, plug-ins and cookie handling write to along with their
 * thread. Tests about concurrency hold one thread inside a plug-in's factory, its start or the
 * cookie save with a promise, let other threads run against it and then release it. That release
 * has to come before the joins, or the test would wait for itself. Plug-in ids are picked per
 * test, except 3, which the product registers itself.
 */
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/product/IApp.h"
#include "Vistrel/core/events/ISystemEvent.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/tests/CoreTestWindows.h"
#include "Vistrel/core/tests/TestProduct.h"
#include "Vistrel/core/tests/ThreadTurns.h"

#include "Platform/desktop/HotKeys.h"
#include "Platform/testsupport/BoundedRun.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Lumira {
namespace {

using Testing::LoggingPlugin;
using Testing::MakeFactory;
using Testing::StepLog;
using Testing::TestProduct;

// Just what the product asks of its application object: the main window.
class MainWindowApp : public IApp {
public:
    explicit MainWindowApp(HWND window) : window_(window) {}
    std::int32_t Reserved1() override { return 0; }
    void Reserved2() override {}
    void Exit() override {}
    // Any other kind fails and leaves `handle` untouched.
    bool GetHandle(std::int32_t kind, HWND& handle) override
    {
        if (kind != MainWindowHandle) {
            return false;
        }
        handle = window_;
        return true;
    }
    bool PostTrayMenuCommand(std::int32_t) override { return true; }
    bool ShowBalloon(std::string_view, std::string_view, std::uint32_t) override { return false; }
    bool PostShowCommand(std::int32_t) override { return true; }

private:
    HWND window_;
};

// One object can listen for all three event types, each kept in its own list. The lists have no
// lock, so events must be raised on the thread that reads them.
struct RecordingListener : ISystemEvent, IDataEvent, IPluginEvent {
    void OnSystemEvent(std::uint32_t id, const SystemEventArgs*) override { system.push_back(id); }
    void OnDataEvent(std::uint32_t id, const DataEventArgs* args) override
    {
        // The form is "id:name", for example "9:before"; null arguments leave the name empty, as
        // in "9:".
        data.push_back(std::to_string(id) + ":" + (args ? args->name : std::string()));
    }
    void OnPluginState(std::uint32_t id, std::int32_t state) override
    {
        plugin.push_back({id, state});
    }
    std::vector<std::uint32_t> system;
    std::vector<std::string> data;
    std::vector<std::pair<std::uint32_t, std::int32_t>> plugin;
};

// Leaves the product constructed but not started, so tests can look at the state before
// Initialize.
class ProductBaseTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        window_ = Testing::MakeTestWindow();
        app_ = std::make_unique<MainWindowApp>(window_);
        product_ = std::make_unique<TestProduct>(app_.get(), log_);
    }
    void TearDown() override
    {
        // Skips products that were never started, that the test already shut down, or that it
        // destroyed itself.
        if (product_ && product_->GetRunState() == IProduct::Running) {
            product_->Shutdown();
        }
        // The product holds a plain pointer to app_, so it goes first. The pump afterwards handles
        // what is still queued for this thread.
        product_.reset();
        Testing::PumpMessages();
    }

    // The job writes to the fixture's log through `this`, so it must have run or been dropped
    // before the fixture ends.
    std::shared_ptr<ILumiraJob> Job(std::string step)
    {
        return std::make_shared<ActionJob>([this, step](auto&, auto&, auto*) { log_.Add(step); });
    }

    // Plug-in `id`, whose start says it began and then waits for the release,
    // holding the creation lock meanwhile; `then` runs once released.
    void AddStartThatWaits(PluginID id, std::promise<void>& entered, std::promise<void>& release,
                           std::function<void()> then = {})
    {
        // The future is taken once, at registration, since a promise hands it out a single time.
        // It is shared because the factory copies it into the plug-in's start, which a plain
        // future does not allow.
        product_->AddFactory(id, MakeFactory([this, id, &entered, released = release.get_future().share(),
                                              then](IProduct* owner) -> IPlugin* {
            auto* plugin = new LoggingPlugin(owner, id, log_);
            plugin->onStart = [&entered, released, then](LoggingPlugin&) {
                // Setting a promise twice throws, so this works for a start that runs once. Both
                // promises are the caller's, and must outlive the start.
                entered.set_value();
                released.wait();
                if (then) {
                    then();
                }
            };
            return plugin;
        }));
    }

    StepLog log_;
    HWND window_ = nullptr;
    std::unique_ptr<MainWindowApp> app_;
    std::unique_ptr<TestProduct> product_;
};

TEST_F(ProductBaseTest, StartRunsOncePublishesTheExecutorAndLoadsCookiesOnTheWorker)
{
    EXPECT_EQ(product_->GetRunState(), IProduct::Constructed);
    EXPECT_EQ(GetExecutor(), nullptr);
    product_->Initialize();
    EXPECT_EQ(product_->GetRunState(), IProduct::Running);
    EXPECT_EQ(GetExecutor(), static_cast<IExecute*>(product_.get()));
    ASSERT_NE(product_->GetWorkerThread(), nullptr);
    ASSERT_NE(product_->GetMainWindowThread(), nullptr);

    RecordingListener listener;
    product_->AddListener(EventType::System, 15, &listener);
    // A second Start on a running product has to do nothing.
    product_->Start();
    product_->OnSystemEvent(15, nullptr);
    // The second start replaced nothing: the listener is still there.
    EXPECT_EQ(listener.system, std::vector<std::uint32_t>{15});

    product_->Shutdown();
    auto steps = log_.Steps();
    // Counted after the shut-down, when the worker has ended, so a second load could not still be
    // on its way.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "load cookies"), 1);
    EXPECT_NE(log_.ThreadOf("load cookies"), Platform::GetCurrentThreadId());
    // The executor stays published after the stop; it is the product's destruction that withdraws
    // it.
    EXPECT_EQ(GetExecutor(), static_cast<IExecute*>(product_.get()));
    product_.reset();
    EXPECT_EQ(GetExecutor(), nullptr);
}

TEST_F(ProductBaseTest, TheDisplaysFactoryIsRegisteredUnderThreeAndFindNeverCreates)
{
    // Looking up gives null both before the start and after it, until GetPlugin has made the
    // plug-in.
    EXPECT_EQ(product_->FindPlugin(3), nullptr);
    product_->Initialize();
    EXPECT_EQ(product_->FindPlugin(3), nullptr);
    IPlugin* displays = product_->GetPlugin(3);
    ASSERT_NE(displays, nullptr);
    EXPECT_EQ(displays->GetState(), IPlugin::Ready);
    EXPECT_EQ(product_->FindPlugin(3), displays);
    EXPECT_EQ(product_->GetPlugin(3), displays);
    // An id without a factory gives null.
    EXPECT_EQ(product_->GetPlugin(77), nullptr);
}

TEST_F(ProductBaseTest, StopSilencesDataEventsKeepsPluginEventsAndDeletesPluginsInIdOrder)
{
    RecordingListener listener;
    // Registered and made as 9, then 1, so the order 1, 9 expected below can come neither from
    // registration nor from creation.
    for (PluginID id : {9u, 1u}) {
        product_->AddFactory(id, MakeFactory([this, id](IProduct* owner) -> IPlugin* {
            auto* plugin = new LoggingPlugin(owner, id, log_);
            // Each plug-in raises a data event from within its own stop; the listener on 9 must
            // not get it.
            plugin->onStop = [](LoggingPlugin& self) {
                DataEventArgs during("during stop");
                self.GetOwner()->RaiseData(self.GetId(), &during);
            };
            return plugin;
        }));
    }
    product_->Initialize();
    product_->GetPlugin(9);
    product_->GetPlugin(1);
    product_->AddListener(EventType::Data, 9, &listener);
    product_->AddListener(EventType::Plugin, 9, &listener);
    DataEventArgs before("before");
    product_->RaiseData(9, &before);

    product_->Shutdown();

    EXPECT_EQ(product_->GetRunState(), IProduct::Stopped);
    // Just the event from before the stop arrived, while the state changes of the stop itself were
    // still delivered.
    EXPECT_EQ(listener.data, std::vector<std::string>{"9:before"});
    EXPECT_EQ(listener.plugin, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{9, IPlugin::Stopping},
                                                                                     {9, IPlugin::Stopped}}));
    auto steps = log_.Steps();
    std::vector<std::string> plugins;
    std::copy_if(steps.begin(), steps.end(), std::back_inserter(plugins),
                 [](const std::string& s) { return s.rfind("stop ", 0) == 0 || s.rfind("delete ", 0) == 0; });
    // All stops come before the first delete, so a plug-in being stopped can still reach the
    // others.
    EXPECT_EQ(plugins, (std::vector<std::string>{"stop 1", "stop 9", "delete 1", "delete 9"}));
    // The cookies were saved on the worker before it ended.
    EXPECT_NE(std::find(steps.begin(), steps.end(), "save cookies"), steps.end());
    EXPECT_EQ(product_->GetWorkerThread(), nullptr);
    EXPECT_EQ(product_->GetMainWindowThread(), nullptr);
    EXPECT_EQ(product_->FindPlugin(9), nullptr);

    // Nothing is registered or delivered any more.
    product_->AddListener(EventType::System, 15, &listener);
    product_->OnSystemEvent(15, nullptr);
    EXPECT_TRUE(listener.system.empty());
}

TEST_F(ProductBaseTest, NoPluginIsMadeOnceTheStopBegan)
{
    // Counts factory runs, which also catches a plug-in made and then withheld from the caller.
    int made = 0;
    product_->AddFactory(5, MakeFactory([this, &made](IProduct* owner) -> IPlugin* {
        ++made;
        return new LoggingPlugin(owner, 5, log_);
    }));
    product_->AddFactory(1, MakeFactory([this](IProduct* owner) -> IPlugin* {
        auto* plugin = new LoggingPlugin(owner, 1, log_);
        // A plug-in whose stop asks for one not made yet.
        plugin->onStop = [](LoggingPlugin& self) { EXPECT_EQ(self.GetOwner()->GetPlugin(5), nullptr); };
        return plugin;
    }));
    product_->Initialize();
    // Plug-in 1 has to exist, or its stop, and with it the request made during the shut-down,
    // would not take place.
    ASSERT_NE(product_->GetPlugin(1), nullptr);

    product_->Shutdown();

    // A job still running after the stop, as a late display change's would.
    EXPECT_EQ(product_->GetPlugin(5), nullptr);
    EXPECT_EQ(made, 0) << "a plug-in made then is never stopped or deleted";
}

TEST_F(ProductBaseTest, APlugInIsMadeOnceThoughAnotherThreadAsksMeanwhileAndItsMakingMayAskForOthers)
{
    std::atomic<int> made{0};
    std::promise<void> entered;
    std::promise<void> release;
    product_->AddFactory(6,
                         MakeFactory([this](IProduct* owner) -> IPlugin* { return new LoggingPlugin(owner, 6, log_); }));
    product_->AddFactory(5, MakeFactory([&](IProduct* owner) -> IPlugin* {
        // A constructor that looks up another plug-in, as a variant that keeps one does.
        EXPECT_NE(owner->GetPlugin(6), nullptr);
        // Only the first making blocks. A wrongly started second one would run through and show up
        // as a count of 2, instead of throwing on the promise already set.
        if (made++ == 0) {
            entered.set_value();
            release.get_future().wait();
        }
        return new LoggingPlugin(owner, 5, log_);
    }));
    product_->Initialize();
    IPlugin* first = nullptr;
    IPlugin* second = nullptr;
    std::thread maker([&] { first = product_->GetPlugin(5); });
    entered.get_future().wait();
    // Asks while the first thread is still inside the factory, where no finished plug-in exists to
    // hand out.
    std::thread asker([&] { second = product_->GetPlugin(5); });
    release.set_value();
    maker.join();
    asker.join();
    EXPECT_EQ(made.load(), 1);
    ASSERT_NE(first, nullptr);
    // The same pointer, not merely another plug-in with that id.
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetState(), IPlugin::Ready);
}

TEST_F(ProductBaseTest, OtherThreadsGetAPlugInOnlyOnceItsStartReturnedAndMakeNoneMeanwhile)
{
    std::promise<void> entered;
    std::promise<void> release;
    std::atomic<bool> started{false};
    // The flag is set after the release and just before the start returns, so whoever sees it true
    // came after nearly the whole start of 5.
    AddStartThatWaits(5, entered, release, [&started] { started = true; });
    bool startedBeforeSix = false;
    product_->AddFactory(6, MakeFactory([&](IProduct* owner) -> IPlugin* {
        // Taken inside the factory of 6, at the moment its making begins.
        startedBeforeSix = started.load();
        return new LoggingPlugin(owner, 6, log_);
    }));
    product_->Initialize();
    IPlugin* first = nullptr;
    std::thread maker([&] { first = product_->GetPlugin(5); });
    entered.get_future().wait();
    IPlugin* second = nullptr;
    // Created is the value that fails the check below, so a null answer cannot pass for a ready
    // plug-in.
    std::int32_t stateReceived = IPlugin::Created;
    std::thread asker([&] {
        second = product_->GetPlugin(5);
        stateReceived = second != nullptr ? second->GetState() : IPlugin::Created;
    });
    std::thread other([&] { product_->GetPlugin(6); });
    // Gives both threads the chance to make their requests while 5 is still starting; after the
    // release they would find nothing to wait for.
    Testing::GiveOtherThreadsTheirTurn();
    release.set_value();
    maker.join();
    asker.join();
    other.join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(stateReceived, IPlugin::Ready);
    EXPECT_TRUE(startedBeforeSix) << "two plug-ins were made at once";
}

TEST_F(ProductBaseTest, ARequestForAPlugInWithoutAFactoryDoesNotWaitForAMakingOnAnotherThread)
{
    std::promise<void> entered;
    std::promise<void> release;
    AddStartThatWaits(5, entered, release);
    product_->Initialize();
    std::thread maker([&] { product_->GetPlugin(5); });
    entered.get_future().wait();
    // As an event handler that looks for a plug-in this product line lacks.
    auto ask = std::async(std::launch::async, [this] { return product_->GetPlugin(77); });
    // Judged before the release, while the start still holds the creation lock. The limit lets a
    // request that does wait end in a failure and not in a hang.
    const bool answered = ask.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Released whatever the outcome, since the maker could not be joined otherwise, and a request
    // that did wait could not finish.
    release.set_value();
    maker.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(ask.get(), nullptr);
}

enum class Throws { Factory, Start };

// Plug-in 5's making makes plug-in 6 first, which takes 5 from further up the
// thread and keeps it (as the DDC plug-in keeps the displays plug-in), and
// then the factory or the start of 5 throws.
class ThrowingMakingTest : public ProductBaseTest, public ::testing::WithParamInterface<Throws> {};

TEST_P(ThrowingMakingTest, FailsItsIdForGoodAndKeepsWhatItMadeUntilTheShutDown)
{
    const bool inStart = GetParam() == Throws::Start;
    int made = 0;
    IPlugin* heldBySix = nullptr;
    product_->AddFactory(6, MakeFactory([&](IProduct* owner) -> IPlugin* {
        // With a throwing factory, 5 has no object yet and this gives null; with a throwing start,
        // it gives the object that is still starting.
        heldBySix = owner->GetPlugin(5);
        auto* six = new LoggingPlugin(owner, 6, log_);
        // Plug-in 6 may use the pointer it kept until its own stop, so the failed 5 must still
        // exist then, already stopped.
        six->onStop = [&](LoggingPlugin&) {
            if (heldBySix != nullptr) {
                EXPECT_EQ(heldBySix->GetState(), IPlugin::Stopped);
            }
        };
        return six;
    }));
    product_->AddFactory(5, MakeFactory([&](IProduct* owner) -> IPlugin* {
        ++made;
        if (!inStart) {
            EXPECT_NE(owner->GetPlugin(6), nullptr);
            // Thrown before any LoggingPlugin for 5 exists, so in this case 5 leaves neither a
            // stop nor a delete in the log.
            throw std::runtime_error("no monitor");
        }
        auto* plugin = new LoggingPlugin(owner, 5, log_);
        plugin->onStart = [](LoggingPlugin& self) {
            EXPECT_NE(self.GetOwner()->GetPlugin(6), nullptr);
            throw std::runtime_error("no monitor");
        };
        return plugin;
    }));
    // A start in progress on another thread holds the creation lock.
    std::promise<void> entered;
    std::promise<void> release;
    AddStartThatWaits(7, entered, release);
    product_->Initialize();

    // The exception does not reach the caller; a failed making answers null.
    EXPECT_EQ(product_->GetPlugin(5), nullptr);
    EXPECT_EQ(heldBySix != nullptr, inStart) << "6 gets 5 only once 5's constructor returned";
    EXPECT_EQ(product_->FindPlugin(5), nullptr);
    // What the failed making created along the way stays available.
    EXPECT_NE(product_->FindPlugin(6), nullptr);
    std::thread maker([&] { product_->GetPlugin(7); });
    entered.get_future().wait();
    // The failure is remembered and answered without the creation lock, which the start of 7 holds
    // at this point. The limit reports a wait as a failure.
    IPlugin* later = Platform::Testing::ReturnsInTime("the request for the failed plug-in waits for the creation lock",
                                                      [&] { return product_->GetPlugin(5); });
    release.set_value();
    maker.join();
    EXPECT_EQ(later, nullptr);
    EXPECT_EQ(product_->GetPlugin(5), nullptr);
    // Three requests, one factory run: a failed making is not tried again.
    EXPECT_EQ(made, 1);

    const auto plugInSteps = [this] {
        const auto steps = log_.Steps();
        std::vector<std::string> plugins;
        std::copy_if(steps.begin(), steps.end(), std::back_inserter(plugins),
                     [](const std::string& s) { return s.rfind("stop ", 0) == 0 || s.rfind("delete ", 0) == 0; });
        return plugins;
    };
    // A start that throws is followed at once by a stop, but the object is kept because 6 still
    // points to it.
    EXPECT_EQ(plugInSteps(), inStart ? std::vector<std::string>{"stop 5"} : std::vector<std::string>{})
        << "nothing is deleted before the shut-down";
    product_->Shutdown();
    // In the start case, 5 is not stopped a second time, yet it is deleted in id order with the
    // rest.
    EXPECT_EQ(plugInSteps(), inStart ? (std::vector<std::string>{"stop 5", "stop 6", "stop 7", "delete 5", "delete 6",
                                                                 "delete 7"})
                                     : (std::vector<std::string>{"stop 6", "stop 7", "delete 6", "delete 7"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ThrowingMakingTest, ::testing::Values(Throws::Factory, Throws::Start),
                         [](const auto& info) { return info.param == Throws::Factory ? "Factory" : "Start"; });

TEST_F(ProductBaseTest, AStopThatGivesUpOnItsWorkerWaitsForTheCookieSaveStillRunningThere)
{
    std::promise<void> saving;
    const std::shared_future<void> saveBegun = saving.get_future().share();
    std::promise<void> release;
    std::atomic<bool> stopReturned{false};
    std::atomic<bool> savedAfterTheStop{false};
    product_->onSaveCookies = [&saving, &release, &stopReturned, &savedAfterTheStop] {
        // Only the test's frame from here on: the product may be gone.
        auto* returned = &stopReturned;
        auto* after = &savedAfterTheStop;
        auto released = release.get_future();
        saving.set_value();
        released.wait();
        // Notes, at the end of the save, whether Shutdown had already returned. True would mean
        // the product could be destroyed under a running save.
        after->store(returned->load());
    };
    // The plug-ins stop before the worker does: this one lets the stop on
    // only once the save runs there, so the stop's wait finds it running.
    product_->AddFactory(5, MakeFactory([&](IProduct* owner) -> IPlugin* {
        auto* plugin = new LoggingPlugin(owner, 5, log_);
        // Holds a copy of the shared future, so the wait does not depend on the frame of the
        // factory.
        plugin->onStop = [saveBegun](LoggingPlugin&) {
            EXPECT_EQ(saveBegun.wait_for(Platform::Testing::StuckLimit), std::future_status::ready)
                << "the stop saves no cookies";
        };
        return plugin;
    }));
    product_->Initialize();
    ASSERT_NE(product_->GetPlugin(5), nullptr);
    // The stop's wait for its worker, held by the save, gives up at once.
    TestClock().SetAutoAdvance(true);
    // Shutdown blocks until the save is released, so it needs a thread of its own. The flag is set
    // between the return and the destruction, and TearDown later finds no product left.
    std::thread stopper([this, &stopReturned] {
        product_->Shutdown();
        stopReturned = true;
        product_.reset();
    });
    const bool began = saveBegun.wait_for(Platform::Testing::StuckLimit) == std::future_status::ready;
    // A stop that did not wait for the save would get the time here to return and set the flag.
    Testing::GiveOtherThreadsTheirTurn();
    // Has to come before the join: the stopping thread waits for the save, and the save waits for
    // this.
    release.set_value();
    stopper.join();
    EXPECT_TRUE(began);
    EXPECT_FALSE(savedAfterTheStop.load()) << "the product could go while its cookie save ran";
}

TEST_F(ProductBaseTest, SystemEventsReachListenersExceptTimerEventsWhichRunTheTimers)
{
    product_->Initialize();
    RecordingListener listener;
    product_->AddListener(EventType::System, SystemEventId::Timer, &listener);
    product_->AddListener(EventType::System, SystemEventId::DisplayChange, &listener);

    TimerToken first;
    TimerToken second;
    EXPECT_TRUE(product_->SetTimer(0, 100, false, Job("timer ran"), &first));
    EXPECT_TRUE(product_->SetTimer(0, 100, true, Job("other"), &second));
    // Timer ids are handed out upwards from 0x8001, whatever the job.
    EXPECT_EQ(first.GetTimerId(), 0x8001u);
    EXPECT_EQ(second.GetTimerId(), 0x8002u);

    // Names the first timer alone, so "other" must not run although its interval is the same.
    const WmNotificationArgs timer(WM_TIMER, 0x8001, 0);
    product_->OnSystemEvent(SystemEventId::Timer, &timer);
    product_->OnSystemEvent(SystemEventId::DisplayChange, nullptr);
    auto steps = log_.Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "timer ran"), 1);
    // The first timer was set with false and is no longer running after its one run.
    EXPECT_EQ(first.IsRunning(), 0);
    // The listener was registered for timer events as well, but got just the display change.
    EXPECT_EQ(listener.system, std::vector<std::uint32_t>{SystemEventId::DisplayChange});
}

TEST_F(ProductBaseTest, WithoutAPresenterExecuteOnUiPostsToTheMainWindowAndAnswersFalse)
{
    product_->Initialize();
    std::shared_ptr<IWorkToken> token;
    // Called from another thread, so the job cannot simply run in place; it has to travel through
    // the queue of the window's thread.
    std::async(std::launch::async, [&] {
        // False means that no presenter took the job. It is posted all the same, and the token is
        // filled in.
        EXPECT_FALSE(product_->ExecuteOnUi(Delegate(Job("on main window")), &token, PostKind::Normal));
    }).get();
    ASSERT_NE(token, nullptr);
    // The log gives thread 0 for a step that has not happened: the job is still queued until the
    // pump below.
    EXPECT_EQ(log_.ThreadOf("on main window"), 0u);
    Testing::PumpMessages();
    EXPECT_EQ(log_.ThreadOf("on main window"), Platform::GetCurrentThreadId());
}

// Accepts jobs without running them, so a test can tell which presenter was handed which job.
class TestPresenter : public IPresenter2 {
public:
    bool RunOnWindowThread(const Delegate& job, std::shared_ptr<IWorkToken>*) override
    {
        handed.push_back(job.GetJob());
        return true;
    }
    std::vector<std::shared_ptr<ILumiraJob>> handed;
};

TEST_F(ProductBaseTest, TheActivePresenterTakesUiJobsAndIsTheOnlyOneInvokedOn)
{
    product_->Initialize();
    TestPresenter presenter;
    TestPresenter other;
    // An Object that is no presenter, for the cases where the active one cannot be used as such.
    Object notAPresenter;
    product_->SetActivePresenter(&presenter);
    auto job = Job("presenter job");
    EXPECT_TRUE(product_->ExecuteOnUi(Delegate(job), nullptr, PostKind::Normal));
    // The very same job object is handed over, not a new wrapper around it.
    EXPECT_EQ(presenter.handed, std::vector<std::shared_ptr<ILumiraJob>>{job});

    int calls = 0;
    EXPECT_TRUE(product_->InvokeOnPresenter(&presenter, [&](IPresenter2&) { ++calls; }));
    // Naming a presenter that is not the active one answers false and does not run the function.
    EXPECT_FALSE(product_->InvokeOnPresenter(&other, [&](IPresenter2&) { ++calls; }));
    EXPECT_EQ(calls, 1);

    // Setting an object that is no presenter still displaces the previous one.
    product_->SetActivePresenter(&notAPresenter);
    EXPECT_FALSE(product_->InvokeOnPresenter(&presenter, [&](IPresenter2&) { ++calls; }));
    product_->SetActivePresenter(&presenter);
    // Only the active presenter's own clear clears it.
    for (Object* notActive : {static_cast<Object*>(&other), &notAPresenter, static_cast<Object*>(nullptr)}) {
        product_->ClearActivePresenter(notActive);
        // An empty function is allowed; the answer then just says whether this presenter is
        // active.
        EXPECT_TRUE(product_->InvokeOnPresenter(&presenter, {}));
    }
    product_->ClearActivePresenter(&presenter);
    EXPECT_FALSE(product_->InvokeOnPresenter(&presenter, {}));
    // Without a presenter, jobs go to the main window again, so the count below stays at one.
    EXPECT_FALSE(product_->ExecuteOnUi(Delegate(Job("main window")), nullptr, PostKind::Normal));
    EXPECT_EQ(presenter.handed.size(), 1u);
}

TEST_F(ProductBaseTest, AsyncWorkRunsOnTheWorkerOrAGivenThreadAndNeedsAStartedProduct)
{
    // There is no worker before the start, so both calls refuse the job.
    EXPECT_FALSE(product_->ExecuteAsync(Delegate(Job("refused")), nullptr, PostKind::Normal));
    EXPECT_FALSE(product_->ExecuteOn(nullptr, Delegate(Job("refused")), nullptr, PostKind::Normal));
    product_->Initialize();

    std::shared_ptr<IWorkToken> token;
    // A null thread stands for the product's worker, which the comparison with "load cookies"
    // below confirms.
    EXPECT_TRUE(product_->ExecuteOn(nullptr, Delegate(Job("worker")), &token, PostKind::Normal));
    // Waits without a limit until the job has run; its entry must be in the log before it is
    // looked up.
    token->Wait(-1);
    LumiraThread other;
    other.Start();
    EXPECT_TRUE(product_->ExecuteOn(&other, Delegate(Job("other")), &token, PostKind::Normal));
    token->Wait(-1);
    other.Stop(LumiraThread::StopWaitMs);

    std::promise<void> ran;
    EXPECT_TRUE(product_->RunOnNewThread(Delegate(std::make_shared<ActionJob>([&](auto&, auto&, IWorkToken* t) {
        // A job on a thread of its own gets no token, so the promise reports its end instead. The
        // step is logged first, so it is there once the wait below returns.
        EXPECT_EQ(t, nullptr);
        log_.Add("own thread");
        ran.set_value();
    }))));
    ran.get_future().wait();

    const DWORD worker = log_.ThreadOf("worker");
    EXPECT_EQ(worker, log_.ThreadOf("load cookies"));
    EXPECT_NE(log_.ThreadOf("other"), worker);
    EXPECT_NE(log_.ThreadOf("own thread"), worker);
    EXPECT_NE(log_.ThreadOf("own thread"), Platform::GetCurrentThreadId());
}

TEST_F(ProductBaseTest, ReRegisteringAHotKeyReplacesItAndAFailedRegistrationIsNotListed)
{
    product_->Initialize();
    constexpr UINT keyA = 'A';
    constexpr UINT keyB = 'B';
    EXPECT_TRUE(product_->RegisterHotKey(7, MOD_CONTROL, keyA));
    EXPECT_TRUE(product_->RegisterHotKey(7, MOD_CONTROL, keyB));
    // The old combination is free again.
    EXPECT_TRUE(Platform::RegisterHotKey(nullptr, 100, MOD_CONTROL, keyA));

    // The old registration of 7 is dropped before the new one is tried, so after the failure id 7
    // holds nothing and the B combination is free as well.
    EXPECT_FALSE(product_->RegisterHotKey(7, MOD_CONTROL, keyA));
    EXPECT_FALSE(product_->UnregisterHotKey(7));
    EXPECT_FALSE(Platform::PressHotKeyForTest(MOD_CONTROL, keyB));

    EXPECT_TRUE(product_->RegisterHotKey(8, MOD_ALT, keyB));
    EXPECT_TRUE(product_->UnregisterHotKey(8));
    // Possible only because unregistering 8 released the combination. It is left registered on
    // purpose, for the shut-down to clean up.
    EXPECT_TRUE(product_->RegisterHotKey(9, MOD_ALT, keyB));
    product_->Shutdown();
    // The stop unregistered what was left.
    EXPECT_FALSE(Platform::PressHotKeyForTest(MOD_ALT, keyB));
    // This registration belongs to the test and not to the product, so the stop must have left it
    // alone.
    EXPECT_TRUE(Platform::UnregisterHotKey(nullptr, 100));
}

TEST_F(ProductBaseTest, EventsBeforeStartAndAfterStopGoNowhere)
{
    RecordingListener listener;
    // There is no Initialize here: a product that is only constructed has to accept these calls
    // and drop them.
    product_->AddListener(EventType::Data, 2, &listener);
    DataEventArgs args("early");
    product_->RaiseData(2, &args);
    product_->RaisePluginEvent(2, 1);
    product_->OnSystemEvent(1, nullptr);
    EXPECT_TRUE(listener.data.empty());
    EXPECT_TRUE(listener.plugin.empty());
}

} // namespace
} // namespace Lumira
