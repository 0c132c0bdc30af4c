/*
 * Drives the presets plug-in of the product line through its public calls and simulated events,
 * from the first start's default records to what is left once it is deleted. A test arranges
 * stored values, displays and windows before it calls Plugin(), because the start reads them, and
 * Restart() makes the next call load what was saved. Jobs run within the call that asks for them,
 * so a check can follow at once and jobsRun tells whether any work was done. Results are read back
 * from the setting records, the writes that reach the simulated panel, the armed timers and the
 * events sent.
 */
#include "Vistrel/appsync/AppSyncDropHandler.h"
#include "Vistrel/appsync/RecordBytes.h"
#include "Vistrel/appsync/tests/PresetsPluginFixture.h"

#include "Platform/desktop/ProcessImages.h"
#include "Platform/files/KnownFolders.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

using namespace PresetsTests;
using AppSync::_SETTING;

TEST_F(AppSyncPluginTest, TheFirstStartIsOffAndWritesTheNineDefaultsOnce)
{
    auto& plugin = Plugin();
    ASSERT_EQ(plugin.GetState(), IPlugin::Ready);
    // The first start leaves the switch off, so tests that expect a preset to be applied turn it
    // on themselves.
    EXPECT_FALSE(plugin.IsEnabled());
    EXPECT_EQ(UserString("enable_appsync"), "0");
    EXPECT_EQ((product_->dwords[{"", "appsync_first_run"}]), 1u);
    // The restore starts on because the "Desktop Setting" record comes with a preset.
    EXPECT_EQ((product_->strings[{"appsync", "en_restore"}]), "1");
    const std::vector<std::string> defaults{"Desktop Setting",      "Edge web browser", "Chrome browser",
                                            "MS Word",              "MS Excel",         "Netflix App",
                                            "Windows Movie and TV", "iQiyi",            "sMedio True DVD for Norvik"};
    // Both lists are sorted before they are compared, so the order of the records is not part of
    // the promise.
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    std::vector<std::string> sorted = defaults;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);

    // Type 7: the browsers get sRGB, the players DCI-P3; the settings application the default.
    const auto records = Settings();
    // A sample from each group of presets, not all nine records.
    for (const auto& [name, preset] : std::vector<std::pair<std::string, std::string>>{
             {"Chrome browser", "Web (sRGB)"},
             {"MS Excel", "Web (sRGB)"},
             {"iQiyi", "Photos and Videos (DCI-P3)"},
             {"Desktop Setting", "Default"}}) {
        const auto record = SettingNamed(records, name);
        ASSERT_TRUE(record.has_value()) << name;
        EXPECT_EQ(Text(record->preset), preset) << name;
    }

    // Saved: a second start reads them back and adds nothing.
    Restart();
    auto& again = Plugin();
    ASSERT_EQ(again.GetState(), IPlugin::Ready);
    // Still nine; defaults written a second time would show as more.
    EXPECT_EQ(Names().size(), defaults.size());
    EXPECT_EQ((product_->dwords[{"", "appsync_first_run"}]), 1u);
}

TEST_F(AppSyncPluginTest, OnAnotherSupportedPanelTheDefaultsGetThePlainPresets)
{
    // A test computer: supported whatever its adapter, and no calibrated panel type.
    ASSERT_NO_FATAL_FAILURE(StartOnAnotherComputer(true));

    const auto records = Settings();
    // The same nine records as on the calibrated panel; only the preset names differ. "Web (sRGB)"
    // becomes "Default" and the players lose the "(DCI-P3)" ending.
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(Text(SettingNamed(records, "Chrome browser")->preset), "Default");
    EXPECT_EQ(Text(SettingNamed(records, "Netflix App")->preset), "Photos and Videos");
}

TEST_F(AppSyncPluginTest, OffTheSupportedPlatformsNoDefaultsAreWritten)
{
    // An ASSERT that fails inside a helper only leaves the helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(StartOnAnotherComputer(false));

    EXPECT_EQ(Plugin().GetSettingCount(), 0);
    EXPECT_TRUE(Plugin().Refresh());
    const auto records = Settings();
    // Without the defaults the running browser is listed under its file name and not as "Chrome
    // browser", and it has no preset.
    const auto chrome = SettingNamed(records, "chrome.exe");
    ASSERT_TRUE(chrome.has_value());
    EXPECT_EQ(Text(chrome->preset), "No change");
}

TEST_F(AppSyncPluginTest, RefreshAddsRunningApplicationsWithTheirDefaultsButNeverVistrel)
{
    auto& plugin = Plugin();
    // Chrome is configured by the first run; removed, it comes back only from the defaults.
    const auto before = Settings();
    const auto chrome = SettingNamed(before, "Chrome browser");
    ASSERT_TRUE(chrome.has_value());
    {
        // The block lets go of the configuration before the refresh works on it.
        const auto config = AppSyncConfig::Instance();
        // Taken out of the configuration directly. DeleteApplication would also put it into the
        // filter, and the refresh would then leave it out.
        ASSERT_TRUE(config->RemoveSetting(chrome->id));
    }
    const Events events(*product_);
    EXPECT_TRUE(plugin.Refresh());
    const auto records = Settings();
    const auto again = SettingNamed(records, "Chrome browser");
    ASSERT_TRUE(again.has_value());
    // The record returns with the default's name and preset, not as a plain "chrome.exe".
    EXPECT_EQ(Text(again->preset), "Web (sRGB)");
    const auto notepad = SettingNamed(records, "notepad.exe");
    ASSERT_TRUE(notepad.has_value());
    // A running program that is not among the defaults is listed without a preset.
    EXPECT_EQ(Text(notepad->preset), "No change");
    for (const _SETTING& record : records) {
        EXPECT_EQ(Text(record.path).find("vistrel.exe"), std::string::npos) << Text(record.path);
    }
    // One event for the whole refresh, however many records it added.
    EXPECT_EQ(events.Names(), std::vector<std::string>{"setting_changed"});

    // Nothing new: no save asked for, the event all the same.
    EXPECT_FALSE(plugin.Refresh());
    EXPECT_EQ(events.Names(), (std::vector<std::string>{"setting_changed", "setting_changed"}));
}

TEST_F(AppSyncPluginTest, ADeletedApplicationStaysAwayUntilTheFilterIsCleared)
{
    auto& plugin = Plugin();
    // Notepad is running but not among the defaults, so this first refresh adds it.
    ASSERT_TRUE(plugin.Refresh());
    const auto records = Settings();
    const auto notepad = SettingNamed(records, "notepad.exe");
    ASSERT_TRUE(notepad.has_value());
    const Events events(*product_);
    EXPECT_TRUE(plugin.DeleteApplication(notepad->id));
    EXPECT_FALSE(SettingNamed(Settings(), "notepad.exe"));
    // The removal does two things: it drops the record and puts the application into the filter.
    EXPECT_EQ(plugin.GetFilterCount(), 1);
    EXPECT_TRUE(plugin.IsFilterOn());

    // False because the filter holds back the one program that would be new.
    EXPECT_FALSE(plugin.Refresh());
    EXPECT_FALSE(SettingNamed(Settings(), "notepad.exe"));

    // An id no record has: the event still goes out.
    EXPECT_TRUE(plugin.DeleteApplication(9999));
    // One each for the removal, the refresh that added nothing and the removal of the unknown id.
    EXPECT_EQ(events.Names(),
              (std::vector<std::string>{"setting_changed", "setting_changed", "setting_changed"}));

    plugin.ClearFilter();
    EXPECT_EQ(plugin.GetFilterCount(), 0);
    // Listed again straight after ClearFilter, with no Refresh in between.
    EXPECT_TRUE(SettingNamed(Settings(), "notepad.exe"));

    // The user's choice holds across a restart: listed, and no longer filtered.
    Restart();
    auto& again = Plugin();
    EXPECT_EQ(again.GetFilterCount(), 0);
    EXPECT_TRUE(SettingNamed(Settings(), "notepad.exe"));
    // A refresh after the restart must not drop it again.
    again.Refresh();
    EXPECT_TRUE(SettingNamed(Settings(), "notepad.exe"));
}

TEST_F(AppSyncPluginTest, ARemovedWebPlatformApplicationStaysAwayByItsStoredIdentity)
{
    // Hosted by "WWAHost.exe" and named "Daily News": its stored path keeps the name's capitals.
    auto& host = Simulators::AddProcess(desktop_, 96, "C:\\Windows\\System32\\WWAHost.exe");
    // The module inside the package folder belongs to the host process, whose own path says
    // nothing of the application it runs.
    host.modules = {"C:\\Program Files\\WindowsApps\\Vendor.News_3.0_x64__pub\\News.dll"};
    Add("Windows.UI.Core.CoreWindow", "Daily News", RECT{0, 0, 300, 300}, 96);
    // Set again with the new process and window on it, before the plug-in starts and looks for
    // programs.
    ASSERT_TRUE(Platform::SetCurrentDesktop(desktop_));

    auto& plugin = Plugin();
    ASSERT_TRUE(plugin.Refresh());
    const auto news = SettingNamed(Settings(), "Daily News");
    ASSERT_TRUE(news.has_value());
    EXPECT_TRUE(plugin.DeleteApplication(news->id));
    ASSERT_FALSE(SettingNamed(Settings(), "Daily News"));
    const auto filtered = plugin.FilteredApplications();
    ASSERT_EQ(filtered.size(), 1u);
    // The host's name is in lower case and the application's keeps its capitals. The filter must
    // hold the text as the record stored it; lower-casing all of it would give "#wwahost.exe#daily
    // news", which is not the same path.
    EXPECT_EQ(filtered[0].path, u"#wwahost.exe#Daily News");

    plugin.Refresh();
    EXPECT_FALSE(SettingNamed(Settings(), "Daily News"));
    // The filter file keeps it: after a restart the refresh leaves it out too.
    Restart();
    Plugin().Refresh();
    EXPECT_FALSE(SettingNamed(Settings(), "Daily News"));
}

TEST_F(AppSyncPluginTest, TheOlderFilesNumbersBecomeTheLiveActionsPresetNames)
{
    // A later start without its own files: the defaults road, so the older file is imported.
    product_->dwords[{"", "appsync_first_run"}] = 1;
    // The order counts: the older file's numbers are positions in this list, so 1 means 10 and 2
    // means 12.
    osd_->supported = {0, 10, 12}; // Default, Web (sRGB), Photos and Videos (DCI-P3)
    AppSync::_SETTING tuned;
    AppSync::SetFieldText(tuned.path, u"c:\\apps\\player.exe");
    AppSync::SetFieldText(tuned.displayName, u"Player");
    // Different from what the import brings, so the result shows which of the two won.
    AppSync::SetFieldText(tuned.preset, u"Default");
    // Three 32-bit numbers come before the records. The second is the size of one record and the
    // third how many follow, here one.
    std::string tuning;
    RecordBytes::AppendU32(tuning, 12);
    RecordBytes::AppendU32(tuning, RecordBytes::SettingBytes);
    RecordBytes::AppendU32(tuning, 1);
    RecordBytes::AppendSetting(tuning, tuned);
    const std::string folder = Platform::Utf16ToUtf8(AppSyncPlugin::ConfigurationFolder());
    ASSERT_TRUE(Platform::WriteFileAtomic(*Platform::MapWindowsPath(folder + "apptuning.cfg"), tuning));
    // The older file lies in the data folder common to all users, not in the plug-in's
    // configuration folder.
    const auto older = *Platform::MapWindowsPath(Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData) +
                                                 "\\Lumira\\Colvane\\Appsync\\AppSync.xml");
    ASSERT_TRUE(Platform::CreateDirectoryChain(older.parent_path()));
    // Four applications for the four ways a number can turn out: 2 and 1 are positions in the
    // list, 3 lies past its end, and "x" is not a number and ends up as position 0.
    ASSERT_TRUE(Platform::WriteFileAtomic(older, "<AppSync>"
                                                 "<app><name>c:\\apps\\player.exe</name><description>Player</description>"
                                                 "<profile>2</profile></app>"
                                                 "<app><name>c:\\apps\\browser.exe</name><description>Browser</description>"
                                                 "<profile>1</profile></app>"
                                                 "<app><name>c:\\apps\\editor.exe</name><description>Editor</description>"
                                                 "<profile>3</profile></app>"
                                                 "<app><name>c:\\apps\\viewer.exe</name><description>Viewer</description>"
                                                 "<profile>x</profile></app>"
                                                 "</AppSync>"));

    ASSERT_EQ(Plugin().GetState(), IPlugin::Ready);
    const auto records = Settings();
    // Four and not five: the player is in both files and the two become one record.
    ASSERT_EQ(records.size(), 4u);
    for (const auto& [name, preset] : std::vector<std::pair<std::string, std::string>>{
             {"Player", "Photos and Videos (DCI-P3)"}, // the defaults' record takes the imported preset
             {"Browser", "Web (sRGB)"},
             {"Editor", ""}, // beyond the display's three presets
             {"Viewer", "Default"}}) {
        const auto record = SettingNamed(records, name);
        ASSERT_TRUE(record.has_value()) << name;
        EXPECT_EQ(Text(record->preset), preset) << name;
    }
    // Written into the profile's action file, so the next load does not import again.
    const auto config = AppSyncConfig::Instance();
    const std::u16string profile = config->ProfileName();
    // The store is reached inside the callback, which passes out just the path.
    const auto file = config->WithActionStore([&](const AppActionStore& store) { return store.FilePath(profile); });
    ASSERT_TRUE(file);
    EXPECT_TRUE(std::filesystem::exists(*file));
}

TEST_F(AppSyncPluginTest, ForegroundChangesApplyThePresetUnlessHdrIsOn)
{
    auto& plugin = Plugin();
    ASSERT_TRUE(plugin.SetEnabled(true));
    // "Native" is not the default preset of the browser, so a write of it can only come from this
    // record.
    const std::int32_t id = Configure(u"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", u"Native");
    ASSERT_NE(id, 0);
    // Makes sure the preset has a mode at all, or the comparison with the write below would mean
    // little.
    ASSERT_NE(ModeOf(u"Native"), 0);

    // The same window comes to the front twice, with nothing changed but HDR, so HDR alone
    // accounts for the missing write.
    displays_->hdrOn = true;
    BringToFront(chrome_);
    EXPECT_TRUE(ModeWrites().empty());

    displays_->hdrOn = false;
    BringToFront(chrome_);
    // Exactly one write, to the panel, with the mode the preset's name stands for.
    EXPECT_EQ(ModeWrites(), (std::vector<Testing::OsdWrite>{{kPanel, 0xDC, ModeOf(u"Native")}}));
    // An ordinary program is settled with one look; no timer is armed for it.
    EXPECT_TRUE(RecheckTimers().empty());

    // An application without a preset applies nothing.
    osd_->written.clear();
    BringToFront(notepad_);
    EXPECT_TRUE(ModeWrites().empty());
}

TEST_F(AppSyncPluginTest, SwitchedOffNothingIsLookedAt)
{
    auto& plugin = Plugin();
    // Configured with a real preset, so the switch is the only thing that keeps it from being
    // applied.
    Configure(u"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", u"Native");
    const int jobs = product_->jobsRun;
    BringToFront(chrome_);
    // Not even a job is run: the event is dropped before any work is handed on.
    EXPECT_EQ(product_->jobsRun, jobs);
    EXPECT_TRUE(ModeWrites().empty());

    const Events events(*product_);
    EXPECT_TRUE(plugin.SetEnabled(true));
    EXPECT_TRUE(plugin.SetEnabled(true));
    EXPECT_EQ(UserString("enable_appsync"), "1");
    // Both calls return true, but the second changes nothing and sends no event.
    EXPECT_EQ(events.Names(), std::vector<std::string>{"on_off"});
}

TEST_F(AppSyncPluginTest, AFrameHostInFrontIsAppliedAndLookedAtAgainASecondLater)
{
    auto& plugin = Plugin();
    ASSERT_TRUE(plugin.SetEnabled(true));
    Configure(u"C:\\Windows\\System32\\ApplicationFrameHost.exe", u"Photos and Videos (DCI-P3)");
    BringToFront(frame_);
    EXPECT_EQ(ModeWrites(), (std::vector<Testing::OsdWrite>{{kPanel, 0xDC, ModeOf(u"Photos and Videos (DCI-P3)")}}));
    auto timers = RecheckTimers();
    ASSERT_EQ(timers.size(), 1u);
    // A one-shot timer of one second; a further look needs a new timer, as the checks below show.
    EXPECT_EQ(timers[0].intervalMs, 1000u);
    EXPECT_FALSE(timers[0].repeat);

    // The timer's job asks for the check again, which applies and restarts the timer.
    timers[0].job->Execute(nullptr);
    // The job is run by hand, so the test need not wait out the second.
    EXPECT_EQ(ModeWrites().size(), 2u);
    // The first timer is still in the list, so a restart shows as a second entry.
    EXPECT_EQ(RecheckTimers().size(), 2u);

    // Once the plug-in is gone the pending timer's job does nothing.
    const auto job = timers[0].job;
    // The job is kept in a variable of its own so that it can be run after the plug-in is deleted,
    // like a timer that fires late.
    product_->DeletePlugins();
    const int jobs = product_->jobsRun;
    job->Execute(nullptr);
    // No job was posted, so the late timer did not reach for the plug-in that is gone.
    EXPECT_EQ(product_->jobsRun, jobs);
}

TEST_F(AppSyncPluginTest, TheDesktopSettingEntryDecidesTheRestore)
{
    // The restore has no call of its own here: the preset on the "Desktop Setting" record switches
    // it on and off.
    auto& plugin = Plugin();
    // Its first-run record carries a preset.
    EXPECT_TRUE(plugin.IsRestoreEnabled());
    const auto desktop = SettingNamed(Settings(), "Desktop Setting");
    ASSERT_TRUE(desktop.has_value());
    const std::int32_t id = desktop->id;
    EXPECT_TRUE(plugin.SetAction(id, u"Photos and Videos (DCI-P3)", false));
    // The desktop's preset is read from the concrete action type, hence the cast and the check
    // that it worked.
    auto* action = dynamic_cast<AppSyncAction_NorvikAIO*>(plugin.GetAction());
    ASSERT_NE(action, nullptr);
    // SetAction on this one record also passes the preset on to the action as the one for the
    // desktop.
    EXPECT_EQ(action->GetDesktopAction(), u"Photos and Videos (DCI-P3)");

    // The no-preset text turns it off.
    EXPECT_TRUE(plugin.SetAction(id, u"No change", false));
    EXPECT_FALSE(plugin.IsRestoreEnabled());
    // Turned on again, so that the removal below has something to turn off.
    EXPECT_TRUE(plugin.SetAction(id, u"Photos and Videos (DCI-P3)", false));
    EXPECT_TRUE(plugin.IsRestoreEnabled());
    plugin.DeleteApplication(id);
    EXPECT_FALSE(plugin.IsRestoreEnabled());
}

TEST_F(AppSyncPluginTest, WithTheSettingsEntryTheDesktopGetsItsRestorePresetAndTheShellALaterLook)
{
    auto& plugin = Plugin();
    ASSERT_TRUE(plugin.SetEnabled(true));
    // "Native" and not the first run's "Default", so the write below can be told from a default.
    ASSERT_TRUE(plugin.SetAction(SettingNamed(Settings(), "Desktop Setting")->id, u"Native", false));
    BringToFront(desktopWindow_);
    // The desktop is answered by the restore alone: one write and no second look.
    EXPECT_EQ(ModeWrites(), (std::vector<Testing::OsdWrite>{{kPanel, 0xDC, ModeOf(u"Native")}}));
    EXPECT_TRUE(RecheckTimers().empty());

    // A folder window is the shell but not the desktop: nothing of its own, a look again later.
    osd_->written.clear();
    BringToFront(folder_);
    // No record gives the shell a preset, so nothing is written; the timer is armed all the same.
    EXPECT_TRUE(ModeWrites().empty());
    EXPECT_EQ(RecheckTimers().size(), 1u);

    // Without the entry the desktop is an application like any other.
    plugin.DeleteApplication(SettingNamed(Settings(), "Desktop Setting")->id);
    // With the record gone the restore is off, and the shell still has no preset to apply.
    BringToFront(desktopWindow_);
    EXPECT_TRUE(ModeWrites().empty());
}

TEST_F(AppSyncPluginTest, TheDropHandlerGoesWithTheLastPlugInThatRegisteredIt)
{
    Plugin();
    EXPECT_EQ(GetAppSyncDropHandler(), &AddDroppedApplications);
    {
        // Two more plug-ins beside the one Plugin() started; each takes over the registration when
        // it is made.
        auto earlier = std::make_unique<AppSyncPlugin_NorvikAIO>(product_);
        auto later = std::make_unique<AppSyncPlugin_NorvikAIO>(product_);
        earlier.reset();
        // The earlier one is no longer the owner, so its end must leave the later one's
        // registration alone.
        EXPECT_EQ(GetAppSyncDropHandler(), &AddDroppedApplications);
        later.reset();
        // Null although the first plug-in is still alive: the handler belongs to the last one that
        // registered and is not handed back.
        EXPECT_EQ(GetAppSyncDropHandler(), nullptr);
    }
}

TEST_F(AppSyncPluginTest, ThePresetAlreadyThereOrASkipChangesNothing)
{
    auto& plugin = Plugin();
    const auto chrome = SettingNamed(Settings(), "Chrome browser");
    ASSERT_TRUE(chrome.has_value());
    const std::int32_t id = chrome->id;
    const int jobs = product_->jobsRun;
    // Three calls that return true and do nothing: the preset it already has, the skip flag set,
    // and an id no record has.
    EXPECT_TRUE(plugin.SetAction(id, u"Web (sRGB)", false));
    EXPECT_TRUE(plugin.SetAction(id, u"Photos and Videos (DCI-P3)", true));
    EXPECT_TRUE(plugin.SetAction(4242, u"Photos and Videos (DCI-P3)", false));
    EXPECT_EQ(product_->jobsRun, jobs);
    EXPECT_EQ(Text(SettingNamed(Settings(), "Chrome browser")->preset), "Web (sRGB)");

    // The same preset as in the skipped call, now without the flag: one job more, and the record
    // changes.
    EXPECT_TRUE(plugin.SetAction(id, u"Photos and Videos (DCI-P3)", false));
    EXPECT_EQ(product_->jobsRun, jobs + 1);
    EXPECT_EQ(Text(SettingNamed(Settings(), "Chrome browser")->preset), "Photos and Videos (DCI-P3)");
}

TEST_F(AppSyncPluginTest, AddingByPathNamesPackagedAndDesktopPrograms)
{
    auto& plugin = Plugin();
    // For a packaged program the name is what follows the "!", unless a comma brings one: "App" in
    // the first case, "Calculator" in the second, where the comma and its text are not part of the
    // path. A desktop program gets its lower-cased path and file name.
    struct Case {
        const char16_t* text;
        const char* path;
        const char* name;
    } cases[] = {
        {u"Vendor.Product_pub!App", "Vendor.Product_pub!App", "App"},
        {u"Vendor.Other_pub!App,Calculator", "Vendor.Other_pub!App", "Calculator"},
        {u"C:\\Tools\\Editor.exe", "c:\\tools\\editor.exe", "editor.exe"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(plugin.AddApplicationByPath(c.text)) << c.path;
        const auto records = Settings();
        const auto found = std::find_if(records.begin(), records.end(), [&](const _SETTING& r) {
            return Platform::EqualsIgnoreCase(Text(r.path), c.path);
        });
        ASSERT_NE(found, records.end()) << c.path;
        EXPECT_EQ(Text(found->displayName), c.name) << c.path;
        // A program added by hand starts without a preset, like one found by a refresh.
        EXPECT_EQ(Text(found->preset), "No change") << c.path;
    }
    // Already there: false, and a save is asked for.
    const int jobs = product_->jobsRun;
    EXPECT_FALSE(plugin.AddApplicationByPath(u"C:\\Tools\\Editor.exe"));
    // The false tells that no record was added; it does not mean that nothing was done.
    EXPECT_EQ(product_->jobsRun, jobs + 1);

    // A name passed in wins over the one after the comma, so "Ignored" is not used.
    EXPECT_TRUE(plugin.AddApplication(u"Paint", u"Vendor.Paint_pub!App,Ignored"));
    EXPECT_TRUE(SettingNamed(Settings(), "Paint"));
}

TEST_F(AppSyncPluginTest, ASaveRequestQueuesOneSaveJobThatWritesTheConfiguration)
{
    auto& plugin = Plugin();
    ASSERT_TRUE(plugin.AddApplicationByPath(u"C:\\Tools\\Editor.exe"));
    // Counted after the program was added, as adding may run jobs too.
    const int jobs = product_->jobsRun;
    EXPECT_TRUE(plugin.RequestSave());
    EXPECT_EQ(product_->jobsRun, jobs + 1);
    const auto file = Platform::MapWindowsPath(Platform::Utf16ToUtf8(AppSyncPlugin::ConfigurationFolder()) +
                                               "AppsyncConfig.xml");
    ASSERT_TRUE(file);
    // Can be read at once, since the save job has run by the time RequestSave returns.
    const auto content = Platform::ReadWholeFile(*file);
    ASSERT_TRUE(content);
    EXPECT_NE(content->find("editor.exe"), std::string::npos);
}

TEST_F(AppSyncPluginTest, TheSystemApplicationsEndWithVistrelAndDefaultNamesAreShown)
{
    auto& plugin = Plugin();
    const auto system = plugin.SystemApplications();
    ASSERT_EQ(system.size(), 12u);
    const auto vistrel = std::find_if(system.begin(), system.end(), [](const AppID& app) {
        // Compares equal by the path: the name texts are left empty here and do not stand in the
        // way.
        return app.Compare(AppID(u"C:\\Program Files\\Norvik Vistrel\\vistrel.exe", u"", u"", nullptr, 0)) == 0;
    });
    EXPECT_NE(vistrel, system.end());

    // With no string for it a name comes back unchanged, and so does one that is not a default.
    EXPECT_EQ(plugin.GetDisplayName(u"Chrome browser"), u"Chrome browser");
    EXPECT_EQ(plugin.GetDisplayName(u"Something else"), u"Something else");
    // Starts from the table with the no-preset text and adds to it, since setting the strings
    // hands over a whole table.
    auto strings = NoPresetString();
    strings[173] = "Navigateur Chrome";
    Platform::SetExecutableStrings(strings);
    // Called after the new strings are set, since this is the step that reads them into the names.
    plugin.LoadDisplayNames();
    EXPECT_EQ(plugin.GetDisplayName(u"Chrome browser"), u"Navigateur Chrome");

    // Two entries go in so that an empty list afterwards shows the call cleared it; true does not
    // mean any were found.
    std::vector<AppSync::Entry> entries(2);
    EXPECT_TRUE(plugin.GetEntries(entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(AppSyncPluginTest, DisplayAndLanguageEventsChangeNothingHere)
{
    Plugin();
    // Counted after the start, whose own jobs would blur the comparison.
    const int jobs = product_->jobsRun;
    const std::string profile = Platform::Utf16ToUtf8(AppSyncConfig::Instance()->ProfileName());
    const DataEventArgs language("pref.language_changed");
    product_->RaiseData(PluginIds::Preferences, &language);
    // The current display really changes before the event, so a plug-in that followed it would
    // switch its profile.
    displays_->SetCurrent(0x10002);
    const DataEventArgs display("ConfigChanged");
    product_->RaiseData(PluginIds::Displays, &display);
    // Here neither event runs a job, while the plug-in's base saves and may change the profile on
    // a display event.
    EXPECT_EQ(product_->jobsRun, jobs);
    EXPECT_EQ(Platform::Utf16ToUtf8(AppSyncConfig::Instance()->ProfileName()), profile);
}

} // namespace
} // namespace Lumira
