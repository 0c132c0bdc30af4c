// The presets plug-in's own roads, on the plug-in itself rather than the
// product line's variant: the start's switches, the desktop restore, the
// profile that follows the displays, the language reset, the filter and the
// jobs it hands its worker.
#include "Vistrel/appsync/AppSyncAction.h"
#include "Vistrel/appsync/tests/PresetsPluginFixture.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/plugins/testing/DdcWorkerGate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace Lumira {
namespace {

using namespace PresetsTests;

// What the plug-in asked of its action.
struct ActionLog {
    // Atomic counters and a locked list, because the action may run on the worker's thread while
    // the test thread reads the results.
    std::atomic<int> resets{0};
    std::atomic<int> restores{0};
    std::mutex mutex;
    std::vector<std::u16string> applied;

    // Hands out a copy made under the lock, so a test can compare the list while the worker may
    // still add to it.
    std::vector<std::u16string> Applied()
    {
        std::lock_guard lock(mutex);
        return applied;
    }
};

// An action whose presets are "Vivid" and "Calm" on every display.
class RecordingAction : public AppSyncAction {
public:
    // The log is shared rather than owned: the fixture keeps it, so what an action recorded can
    // still be read after the plug-in and its action are gone.
    explicit RecordingAction(std::shared_ptr<ActionLog> log) : log_(std::move(log)) {}
    // Records nothing, so an entry in the applied list can only have come through ApplyForAppKey.
    bool ApplyPreset(std::int32_t, const std::u16string&) override { return false; }
    bool ApplyForAppKey(std::vector<std::int32_t>, const std::u16string& key) override
    {
        std::lock_guard lock(log_->mutex);
        // One call is one entry, however many displays it names, and the entries keep the order of
        // the calls.
        log_->applied.push_back(key);
        return true;
    }
    bool GetPresets(std::int32_t, std::vector<std::u16string>& presets) override
    {
        presets = {u"Vivid", u"Calm"};
        return true;
    }
    bool GetPresetTexts(std::int32_t display, std::vector<std::u16string>& texts) override
    {
        return GetPresets(display, texts);
    }
    // Leaves the buffer as the caller filled it and hands the same pointer back.
    char16_t* GetPresetName(std::int32_t, char16_t* buffer, std::size_t) override { return buffer; }
    bool ApplyDesktopAction(std::int32_t) override
    {
        ++log_->restores;
        return true;
    }
    void Reset() override
    {
        ++log_->resets;
        // The count comes on top of the real reset, which still runs.
        AppSyncAction::Reset();
    }

private:
    std::shared_ptr<ActionLog> log_;
};

// The plug-in under test with nothing replaced but its action, so its switches, jobs, timer and
// files are the real code.
class BasePresets : public AppSyncPlugin {
public:
    BasePresets(IProduct* owner, std::shared_ptr<ActionLog> log) : AppSyncPlugin(owner), log_(std::move(log)) {}
    // The worker and the timer have to stop here. Once this body ends log_ is destroyed and the
    // NewAction override is gone, and a job still running in the base part could reach either.
    ~BasePresets() override { StopWorkerAndTimer(); }
    // Every action made shares the one log, so counts add up if the plug-in makes its action anew.
    std::unique_ptr<IAppSyncAction> NewAction() override { return std::make_unique<RecordingAction>(log_); }

private:
    std::shared_ptr<ActionLog> log_;
};

// Puts BasePresets in the place of the plug-in the shared fixture would make; the rest of the
// fixture's product, displays and windows is used as it stands.
class AppSyncPluginBaseTest : public AppSyncPluginTest {
protected:
    IPlugin* MakePresets(IProduct* owner) override { return new BasePresets(owner, log_); }

    // The display's uid, which is the name its profile goes by. EXPECT and not ASSERT, since
    // gtest's ASSERT macros can't be used in a function that returns a value.
    std::string Key(std::uint32_t display)
    {
        DisplayInfo record;
        EXPECT_TRUE(displays_->GetDisplayInfo(display, record));
        std::string uid;
        displays_->GetDisplayUid(record, uid);
        return uid;
    }

    // Asks for the configuration anew at every call, so it also holds after a restart.
    std::string Profile() { return Platform::Utf16ToUtf8(AppSyncConfig::Instance()->ProfileName()); }

    // The event carries a name and no display, so a test that wants another display sets the
    // current one before it raises this.
    void RaiseDisplayEvent()
    {
        const DataEventArgs changed("ConfigChanged");
        product_->RaiseData(PluginIds::Displays, &changed);
    }

    std::filesystem::path FilterFile()
    {
        return *Platform::MapWindowsPath(product_->dataFolder + "\\appsync\\appsync_filter.xml");
    }

    std::shared_ptr<ActionLog> log_ = std::make_shared<ActionLog>();
};

TEST_F(AppSyncPluginBaseTest, TheStartReadsItsSwitchAsALeadingNumberAndIsOnWhenItIsMissing)
{
    const struct {
        std::optional<std::string> stored;
        // "7 days" starts with 7 and counts as on, while "on" has no leading number and counts as
        // off. Only a value that is missing falls back to on.
        bool on;
    } cases[] = {{std::nullopt, true}, {"1", true}, {"7 days", true}, {"0", false}, {"on", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("missing"));
        Restart();
        // The start writes its own reading back into this value, so what the case before left must
        // go first, or the missing case could not be set up.
        product_->strings.erase({"", "enable_appsync"});
        if (c.stored) {
            product_->strings[{"", "enable_appsync"}] = *c.stored;
        }
        auto& plugin = Presets();
        ASSERT_EQ(plugin.GetState(), IPlugin::Ready);
        EXPECT_EQ(plugin.IsEnabled(), c.on);
        // Normalised on the way back: "7 days" is stored as "1" and "on" as "0". The plug-in, the
        // stored value and the configuration must agree.
        EXPECT_EQ(UserString("enable_appsync"), c.on ? "1" : "0");
        EXPECT_EQ(AppSyncConfig::Instance()->IsEnabled(), c.on ? 1 : 0);
    }
}

TEST_F(AppSyncPluginBaseTest, WithRestoreOnTheDesktopRestoresAndAFolderWindowIsLookedAtAgain)
{
    // Stored before Presets(), because the start is what reads it.
    product_->strings[{"appsync", "en_restore"}] = "1";
    auto& plugin = Presets();
    ASSERT_TRUE(plugin.IsRestoreEnabled());
    // The shell gets a preset of its own, so a desktop wrongly taken for an application would show
    // up in the applied list.
    Configure(u"C:\\Windows\\explorer.exe", u"Calm");

    BringToFront(desktopWindow_);
    EXPECT_EQ(log_->restores.load(), 1);
    // The restore takes the place of the application's preset, and the desktop needs no second
    // look.
    EXPECT_TRUE(log_->Applied().empty());
    EXPECT_TRUE(RecheckTimers().empty());

    // The shell but not the desktop: the shell's own preset, and a look again a second later.
    BringToFront(folder_);
    EXPECT_EQ(log_->restores.load(), 1);
    // The key is the lower-cased path, whatever capitals the record was configured with.
    EXPECT_EQ(log_->Applied(), std::vector<std::u16string>{u"c:\\windows\\explorer.exe"});
    EXPECT_EQ(RecheckTimers().size(), 1u);

    // Switched off and stored so: the desktop is the shell like any other window of it.
    EXPECT_FALSE(plugin.SetRestoreEnabled(false));
    // The extra parentheses keep the comma in the braced key from splitting the macro's arguments.
    EXPECT_EQ((product_->strings[{"appsync", "en_restore"}]), "0");
    BringToFront(desktopWindow_);
    EXPECT_EQ(log_->restores.load(), 1);
    // One entry from the folder window and now one from the desktop; the restore count has not
    // moved.
    EXPECT_EQ(log_->Applied().size(), 2u);

    Restart();
    EXPECT_FALSE(Presets().IsRestoreEnabled());
}

TEST_F(AppSyncPluginBaseTest, WithoutItsValueRestoreIsOffAndTheDesktopIsAnApplication)
{
    EXPECT_FALSE(Presets().IsRestoreEnabled());
    BringToFront(desktopWindow_);
    EXPECT_EQ(log_->restores.load(), 0);
    BringToFront(folder_);
    // The second look belongs to the restore: with that off, the same folder window arms no timer.
    EXPECT_TRUE(RecheckTimers().empty());
}

TEST_F(AppSyncPluginBaseTest, TheProfileFollowsTheControlDisplayAndSavesTheOneItLeaves)
{
    Presets();
    const std::uint32_t first = displays_->GetCurrentDisplay();
    // The start has already picked the profile named after the current display.
    ASSERT_EQ(Profile(), Key(first));
    Configure(u"C:\\Windows\\System32\\notepad.exe", u"Vivid");
    const auto config = Platform::MapWindowsPath(Platform::Utf16ToUtf8(AppSyncPlugin::ConfigurationFolder()) +
                                                 "AppsyncConfig.xml");
    // Removed so that finding the file again below proves a save made by the display change and
    // not an earlier one.
    std::filesystem::remove(*config);

    std::vector<DisplayInfo> displays;
    ASSERT_TRUE(displays_->GetDisplays(false, displays));
    ASSERT_EQ(displays.size(), 2u);
    const std::uint32_t second = displays[0].displayId == first ? displays[1].displayId : displays[0].displayId;
    displays_->SetCurrent(second);
    const Events events(*product_);
    RaiseDisplayEvent();
    EXPECT_EQ(Profile(), Key(second));
    EXPECT_TRUE(std::filesystem::exists(*config)) << "the profile left is saved";
    EXPECT_EQ(events.Names(), std::vector<std::string>{"setting_changed"});
    // Changing the profile leaves the preset given under the first one in place.
    EXPECT_EQ(Text(SettingNamed(Settings(), "notepad.exe")->preset), "Vivid");

    // The same display again: no switch, the page still hears of it.
    std::filesystem::remove(*config);
    RaiseDisplayEvent();
    EXPECT_EQ(Profile(), Key(second));
    EXPECT_FALSE(std::filesystem::exists(*config));
    // Two in all, one for each display event raised since the recorder was set up.
    EXPECT_EQ(events.Names().size(), 2u);
}

TEST_F(AppSyncPluginBaseTest, StartedWithoutADisplayTheOneProfileForAllStaysAndADisplayChangeOnlySaves)
{
    // Set before the start, which then finds no display to name a profile after.
    displays_->noRecords = true;
    Presets();
    EXPECT_EQ(Profile(), "AppSync All Display");
    const auto config = Platform::MapWindowsPath(Platform::Utf16ToUtf8(AppSyncPlugin::ConfigurationFolder()) +
                                                 "AppsyncConfig.xml");
    std::filesystem::remove(*config);

    // The records are back, yet the profile chosen at the start is kept; the event still leads to
    // a save.
    displays_->noRecords = false;
    RaiseDisplayEvent();
    EXPECT_EQ(Profile(), "AppSync All Display");
    EXPECT_TRUE(std::filesystem::exists(*config));
}

TEST_F(AppSyncPluginBaseTest, ALanguageChangeResetsTheActionAtOnceAndNothingElseDoes)
{
    Presets();
    // Drops the jobs of the start, so the empty list below speaks of the language change alone.
    product_->ClearPosted();
    const DataEventArgs language("pref.language_changed");
    product_->RaiseData(PluginIds::Preferences, &language);
    EXPECT_EQ(log_->resets.load(), 1);
    EXPECT_TRUE(product_->Posted().empty()) << "on the raising thread, no job";

    const DataEventArgs other("pref.transparency");
    product_->RaiseData(PluginIds::Preferences, &other);
    // The right event name from the wrong sender must not reset either.
    product_->RaiseData(PluginIds::Partition, &language);
    EXPECT_EQ(log_->resets.load(), 1);
}

TEST_F(AppSyncPluginBaseTest, ClearingTheFilterEmptiesItAndDeletesItsFile)
{
    // The file has to be in place before Presets(), since the filter is read at the start.
    ASSERT_TRUE(Platform::CreateDirectoryChain(FilterFile().parent_path()));
    ASSERT_TRUE(Platform::WriteFileAtomic(FilterFile(), "<?xml version=\"1.0\"?>\n<AppSyncFilter>\n"
                                                        "\t<AppID>\n\t\t<name value=\"c:\\windows\\system32\\notepad.exe\" />\n"
                                                        "\t\t<description value=\"notepad.exe\" />\n"
                                                        "\t\t<is_modern_app value=\"0\" />\n\t</AppID>\n"
                                                        "</AppSyncFilter>\n"));
    auto& plugin = Presets();
    EXPECT_EQ(plugin.GetFilterCount(), 1);
    EXPECT_TRUE(plugin.IsFilterOn());
    // Notepad is running, so without the filter this refresh would list it.
    plugin.Refresh();
    EXPECT_FALSE(SettingNamed(Settings(), "notepad.exe"));

    plugin.ClearFilter();
    EXPECT_EQ(plugin.GetFilterCount(), 0);
    EXPECT_FALSE(plugin.IsFilterOn());
    EXPECT_FALSE(std::filesystem::exists(FilterFile()));
    // True because the refresh now has something to add: notepad is no longer held back.
    EXPECT_TRUE(plugin.Refresh());
    EXPECT_TRUE(SettingNamed(Settings(), "notepad.exe"));

    Restart();
    // With the file deleted, a new start finds nothing to filter.
    EXPECT_EQ(Presets().GetFilterCount(), 0);
}

TEST_F(AppSyncPluginBaseTest, EachRoadHandsItsWorkerItsJobIdAndKind)
{
    auto& plugin = Presets();
    // Looked at before Configure, whose own changes may post further jobs.
    EXPECT_EQ(product_->Posted().front(), (PostedJob{4096, PostKind::InlineOrPriority})) << "the start";
    const std::int32_t notepad = Configure(u"C:\\Windows\\System32\\notepad.exe", u"Vivid");

    const DataEventArgs display("ConfigChanged");
    const struct {
        const char* road;
        std::function<void()> run;
        // Only the first job is compared, since a road may post more than one.
        PostedJob first;
    } cases[] = {
        {"save", [&] { plugin.RequestSave(); }, {4098, PostKind::InlineOrPriority}},
        {"preset changed", [&] { plugin.SetAction(notepad, u"Calm", false); }, {4098, PostKind::InlineOrPriority}},
        {"foreground", [&] { BringToFront(chrome_); }, {4099, PostKind::Priority}},
        {"display change",
         [&] { product_->RaiseData(PluginIds::Displays, &display); },
         {4100, PostKind::InlineOrPriority}},
        {"removal", [&] { plugin.DeleteApplication(notepad); }, {0, PostKind::InlineOrPriority}},
        {"filter cleared", [&] { plugin.ClearFilter(); }, {0, PostKind::InlineOrPriority}},
    };
    // The order matters: "preset changed" needs the notepad record that "removal" takes away.
    for (const auto& c : cases) {
        product_->ClearPosted();
        c.run();
        const auto posted = product_->Posted();
        ASSERT_FALSE(posted.empty()) << c.road;
        EXPECT_EQ(posted.front(), c.first) << c.road;
    }

    // Ready already: a dependency ready again posts no second start.
    product_->ClearPosted();
    product_->RaisePluginEvent(PluginIds::Displays, IPlugin::Ready);
    EXPECT_TRUE(product_->Posted().empty());
}

TEST_F(AppSyncPluginBaseTest, ABurstOfForegroundOrDisplayChangesCostsOneRunEach)
{
    Presets();
    Configure(u"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", u"Vivid");
    // Put in front directly; the events that tell of it are raised further down, once the worker
    // is held.
    ASSERT_TRUE(Platform::SetForegroundWindow(reinterpret_cast<HWND>(chrome_)));
    ILumiraThread* worker = product_->Worker();
    ASSERT_NE(worker, nullptr);
    // From here jobs wait in the worker's own queue, which is what lets events pile up.
    product_->postToThreads = true;

    // The worker held busy while the events come in.
    std::promise<void> open = Testing::HoldWorker(*worker);
    const Events events(*product_);
    for (int i = 0; i < 5; ++i) {
        product_->OnSystemEvent(SystemEventId::ForegroundChanged, nullptr);
    }
    for (int i = 0; i < 3; ++i) {
        RaiseDisplayEvent();
    }
    // The marker is posted last, so when it runs the jobs of the burst are behind it and the log
    // can be read.
    std::promise<void> drained;
    auto marker = std::make_shared<ActionJob>([&](ActionJob&, JobResult&, IWorkToken*) { drained.set_value(); });
    worker->Post(PostKind::Priority, Delegate(marker), nullptr);
    open.set_value();
    // A limit on the wait turns a stuck worker into a failed test instead of a hanging one.
    ASSERT_EQ(drained.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

    EXPECT_EQ(log_->Applied(), std::vector<std::u16string>{
                                   u"c:\\program files\\google\\chrome\\application\\chrome.exe"});
    // Five foreground changes made one entry above, and three display changes make one event here.
    EXPECT_EQ(events.Names(), std::vector<std::string>{"setting_changed"});
}


TEST_F(AppSyncPluginBaseTest, ASaveStillQueuedWhenThePlugInStopsIsWrittenAndKept)
{
    // With the restore on, the shell's window arms the timer this test watches.
    product_->strings[{"appsync", "en_restore"}] = "1";
    auto& plugin = Presets();
    Configure(u"C:\\Windows\\explorer.exe", u"Calm");
    const std::int32_t notepad = Configure(u"C:\\Windows\\System32\\notepad.exe", u"Vivid");
    // The shell's window arms the look again, which the stop ends after it
    // let go of the timer's way back and before it stops the worker.
    BringToFront(folder_);
    const auto timers = RecheckTimers();
    ASSERT_EQ(timers.size(), 1u);
    ASSERT_NE(timers.front().timer, nullptr);
    ASSERT_EQ(timers.front().timer->IsRunning(), 1);
    ILumiraThread* worker = product_->Worker();
    ASSERT_NE(worker, nullptr);
    // Switched after the setup, so the jobs of the two Configure calls are not among those held
    // back.
    product_->postToThreads = true;

    std::promise<void> open = Testing::HoldWorker(*worker);
    // Changed now, written by the save queued behind the gate.
    ASSERT_TRUE(plugin.SetAction(notepad, u"Calm", false));
    // The stop waits for the worker, which is held until open is set, so on this thread it would
    // never return.
    auto stop = std::async(std::launch::async, [&] { product_->DeletePlugins(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A stopped timer shows that the stop is under way with the save still queued. Opening the
    // gate sooner could let the save run before the stop began, and the test would prove nothing.
    while (timers.front().timer->IsRunning() == 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    open.set_value();
    stop.get();

    // Jobs no longer go to the worker, and releasing the configuration makes the next start read
    // the files instead of what is in memory.
    product_->postToThreads = false;
    AppSyncConfig::Release();
    product_->GetPlugin(PluginIds::Displays);
    product_->GetPlugin(PluginIds::Osd);
    const auto record = SettingNamed(Settings(), "notepad.exe");
    ASSERT_TRUE(record.has_value());
    // "Calm" was set while the worker was held; "Vivid" here would mean the queued save was lost.
    EXPECT_EQ(AppSync::FieldText(record->preset), u"Calm");
}

} // namespace
} // namespace Lumira
