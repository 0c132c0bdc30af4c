/*
 * Drives AppSyncVM the way a page and its product would, and checks what reaches the plug-in
 * double and what the page is sent. Keys, values and commands go in through GetData, SetData and
 * Call; events come in through the product; pushed text is read back from the page recorder. Jobs
 * for the page's window thread are held by the product until a test runs them, so a test can look
 * at the state before and after, or destroy the view model in between. File dialogs take their
 * answers from a script that has to be filled before the job runs.
 */
#include "Vistrel/ui/viewmodels/AppSyncVM.h"

#include "Vistrel/core/product/App.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"
#include "Vistrel/ui/tests/PageRecorder.h"

#include "Platform/desktop/FileDialogs.h"
#include "Platform/desktop/MessageBoxes.h"
#include "Platform/desktop/ShellLinks.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Lumira {
namespace {

using Action = std::tuple<std::int32_t, std::u16string, bool>;

// Keeps the page window's jobs for the test to run, as a page thread would later.
class HoldingProduct : public Testing::PluginTestProduct {
public:
    // Each job is kept with the kind it was posted with, so a test can check the kind before
    // running it.
    std::vector<std::pair<Delegate, PostKind>> uiJobs;
    bool ExecuteOnUi(const Delegate& job, std::shared_ptr<IWorkToken>*, PostKind kind) override
    {
        // Reports success without running the job or filling the token, as a real post to another
        // thread would return before the work is done.
        uiJobs.emplace_back(job, kind);
        return true;
    }
    void RunUiJobs()
    {
        // The queue is emptied before the first job runs. A job that posts another one then
        // appends to the new list instead of growing the one being walked, and the new job waits
        // for the next call.
        for (auto& job : std::exchange(uiJobs, {})) {
            job.first.Invoke(nullptr);
        }
    }
};

class AppSyncVMTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        app_ = std::make_unique<App>([this](App&) {
            auto product = std::make_unique<HoldingProduct>();
            // The app takes ownership of the product; this plain pointer is for steering it and is
            // valid until app_ is reset.
            product_ = product.get();
            return product;
        });
        app_->Init();
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, so it
        // has to cope with members that were not yet set.
        ASSERT_NE(product_, nullptr);
        // The factory runs when the product creates the plug-in, not here, which is why the
        // double's pointer is caught inside the lambda.
        product_->Register(PluginIds::AppSync, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            appSync_ = new Testing::AppSyncDouble(owner);
            return appSync_;
        }));
        page_ = std::make_unique<Testing::PageRecorder>();
        vm_ = std::make_unique<AppSyncVM>(&page_->presenter, product_);
        // The double must exist by the time the view model is built, as the tests set its fields
        // and read its records directly.
        ASSERT_NE(appSync_, nullptr);
    }
    void TearDown() override
    {
        // The view model goes first because it was given pointers to the page's presenter and to
        // the product; the page and the app must outlive it.
        vm_.reset();
        page_.reset();
        app_.reset();
    }

    // Expects the key to be known, so it suits accepted keys; tests of declined keys call GetData
    // themselves.
    std::string Get(std::string_view key)
    {
        std::string out;
        EXPECT_TRUE(vm_->GetData(key, out)) << key;
        return out;
    }
    std::string Run(std::string_view command, std::string_view argument = {})
    {
        std::string out;
        EXPECT_TRUE(vm_->Call(command, argument, out)) << command;
        return out;
    }
    // Takes the recorded calls and leaves the list empty, so a second call shows just what was
    // pushed since the first.
    std::vector<std::string> Pushed() { return std::exchange(page_->Calls(), {}); }
    // Builds the text directly. Comparing with it shows that a key, command or event delivers the
    // same config; the content itself is checked by parsing it in a test of its own.
    std::string Config()
    {
        std::string out;
        vm_->BuildConfig(0, out);
        return out;
    }

    // Creates the file behind a Windows path, with its folders. The ASSERT macros need a void
    // function and leave just this one on failure, not the calling test.
    static void Touch(const std::string& windowsPath)
    {
        const auto mapped = Platform::MapWindowsPath(windowsPath);
        ASSERT_TRUE(mapped);
        ASSERT_TRUE(Platform::CreateDirectoryChain(mapped->parent_path()));
        ASSERT_TRUE(Platform::WriteFileAtomic(*mapped, "x"));
    }

    std::unique_ptr<App> app_;
    HoldingProduct* product_ = nullptr;
    Testing::AppSyncDouble* appSync_ = nullptr;
    std::unique_ptr<Testing::PageRecorder> page_;
    std::unique_ptr<AppSyncVM> vm_;
};

// The answers carry the "appsync." prefix in their name, while the keys asked for must come
// without it.
TEST_F(AppSyncVMTest, DataKeysAnswerTheirObjects)
{
    appSync_->on = true;
    appSync_->restoreOn = true;
    appSync_->restoreAction = u"Photo";
    EXPECT_EQ(Get("supported"), R"({"name":"appsync.supported","value":1})");
    EXPECT_EQ(Get("enabled"), R"({"name":"appsync.enabled","supported":1,"value":1})");
    EXPECT_EQ(Get("enable"), Get("enabled")) << "two names, one answer";
    EXPECT_EQ(Get("enable_restore"), R"({"name":"appsync.enable_restore","supported":1,"value":1})");
    EXPECT_EQ(Get("restore_action"), R"({"name":"appsync.restore_action","supported":1,"value":"Photo","values":[]})")
        << "no preset names: an empty list";
    appSync_->presetNames = {u"Photo", u"Say \"hi\""};
    EXPECT_EQ(Get("restore_action"),
              R"({"name":"appsync.restore_action","supported":1,"value":"Photo","values":["Photo","Say \"hi\""]})");
    EXPECT_EQ(Get("config"), Config());

    appSync_->supported = false;
    // Support and the switch are reported independently: an unsupported plug-in that is on still
    // answers value 1.
    EXPECT_EQ(Get("enabled"), R"({"name":"appsync.enabled","supported":0,"value":1})");
    std::string out = "kept";
    // Wrong case, the prefixed name, a partial name and an empty key are all declined, and the
    // caller's text must stay as it was.
    for (const char* key : {"Enabled", "appsync.enabled", "restore", ""}) {
        EXPECT_FALSE(vm_->GetData(key, out)) << key;
    }
    EXPECT_EQ(out, "kept");
}

// A value is read as a leading integer and any nonzero result switches on. Leading blanks and a
// sign are accepted and reading stops at the first other character, so "0x1" gives 0 and is off, "
// -2" is on, and a number too large for the type still counts as nonzero.
TEST_F(AppSyncVMTest, ValuesSwitchAsTheCLibraryReadsTheirNumbers)
{
    struct Case {
        const char* value;
        bool on;
    };
    const Case cases[] = {{"1", true}, {"abc", false}, {" -2", true}, {"0x1", false}, {"", false},
                          {"99999999999", true}, {"+0", false}};
    for (const Case& c : cases) {
        // The field starts at the opposite of the expected result, so a call that changes nothing
        // fails the check. The same is done before each of the three routes.
        appSync_->on = !c.on;
        EXPECT_TRUE(vm_->SetData("enable", c.value));
        EXPECT_EQ(appSync_->on, c.on) << "enable " << c.value;
        appSync_->restoreOn = !c.on;
        EXPECT_TRUE(vm_->SetData("enable_restore", c.value));
        EXPECT_EQ(appSync_->restoreOn, c.on) << "enable_restore " << c.value;
        appSync_->on = !c.on;
        Run("enable", c.value);
        EXPECT_EQ(appSync_->on, c.on) << "call enable " << c.value;
    }
    EXPECT_TRUE(vm_->SetData("enabled", "1"));
    EXPECT_TRUE(appSync_->on);
    EXPECT_TRUE(vm_->SetData("restore_action", "Movie"));
    EXPECT_EQ(appSync_->restoreAction, u"Movie");
    // Support can be read but not set.
    EXPECT_FALSE(vm_->SetData("supported", "1"));
}

TEST_F(AppSyncVMTest, CommandsForwardToThePlugin)
{
    appSync_->on = true;
    EXPECT_EQ(Run("getinfo", "supported"), "1");
    EXPECT_EQ(Run("is_enabled"), "1");
    EXPECT_EQ(Run("is_filter_on"), "0");
    appSync_->filterOn = true;
    EXPECT_EQ(Run("is_filter_on"), "1");
    EXPECT_EQ(Run("refresh"), "");
    EXPECT_EQ(appSync_->refreshes, 1);
    EXPECT_EQ(Run("clear_filter"), "");
    EXPECT_EQ(appSync_->filterClears, 1);
    // The id is read as a leading number: " 12x" gives 12. Text without a number gives 0 and is
    // still forwarded, not dropped.
    Run("delete", " 12x");
    Run("delete", "none");
    EXPECT_EQ(appSync_->deleted, (std::vector<std::int32_t>{12, 0}));
    EXPECT_EQ(Run("get_config"), Config());

    std::string out;
    // Near misses: an argument in the wrong case, no argument, a command in the wrong case and a
    // prefixed command. None may be accepted or write to the answer.
    for (auto [command, argument] : {std::pair{"getinfo", "Supported"}, {"getinfo", ""}, {"Refresh", ""},
                                     {"appsync.refresh", ""}}) {
        EXPECT_FALSE(vm_->Call(command, argument, out)) << command << " " << argument;
    }
    EXPECT_EQ(out, "");
}

// The argument is read as a number, a comma directly after it, then a name. Once a step fails the
// rest stays empty: in "7 ,Movie" the blank stands where the comma should be, so the id is 7 and
// the name is empty, and ",Movie" has no number and so loses its name too. An oversized id is held
// at the largest 32-bit value.
TEST_F(AppSyncVMTest, SetActionTakesAnIdAndANameUpToACommaOrApostrophe)
{
    const std::string longName(150, 'n');
    struct Case {
        std::string argument;
        Action action;
    };
    const Case cases[] = {
        {"7,Movie", {7, u"Movie", false}},
        {"7,Mo,vie", {7, u"Mo", false}},
        {"7,Mo'vie", {7, u"Mo", false}},
        {" -3,Game", {-3, u"Game", false}},
        {"7,", {7, u"", false}},
        {"7 ,Movie", {7, u"", false}},
        {"Movie", {0, u"", false}},
        {",Movie", {0, u"", false}},
        {"99999999999,Photo", {2147483647, u"Photo", false}},
        {"4," + longName, {4, std::u16string(longName.begin(), longName.end()), false}}, // no cut here
        {"5,Café", {5, u"Café", false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run("set_action", c.argument), "");
        // Stops the test before back() is called on an empty list, which would be undefined.
        ASSERT_FALSE(appSync_->actions.empty());
        EXPECT_EQ(appSync_->actions.back(), c.action) << c.argument;
    }
}

TEST_F(AppSyncVMTest, TheConfigIsJsonWithEveryNameEscapedAndWhole)
{
    // 298 characters with a quote, a backslash and a newline. Parsing the result and comparing it
    // with the full name shows both that the escaping is right and that nothing was cut.
    const std::u16string longName = u"A \"quoted\" \\ name\n" + std::u16string(280, u'x');
    appSync_->entries = {{u"Chrome browser", u"Photo"}, {longName, u"Movie"}};
    appSync_->presetNames = {u"Photo", u"Movie \"HDR\""};
    const auto config = nlohmann::json::parse(Config());
    EXPECT_EQ(config["name"], "appsync.config");
    // Two preset names give three entries, and the second name is at index 2, so the list has an
    // additional entry ahead of it.
    ASSERT_EQ(config["presets"].size(), 3u);
    EXPECT_EQ(config["presets"][2], "Movie \"HDR\"");
    ASSERT_EQ(config["configs"].size(), 2u);
    EXPECT_EQ(config["configs"][0]["id"], 100);
    EXPECT_EQ(config["configs"][0]["appname"], "Chrome browser");
    EXPECT_EQ(config["configs"][0]["preset"], "Photo");
    EXPECT_EQ(config["configs"][1]["appname"], Platform::Utf16ToUtf8(longName));

    // Without entries the text must still parse, with an empty list under its key.
    appSync_->entries.clear();
    EXPECT_TRUE(nlohmann::json::parse(Config())["configs"].empty());
}

// A push needs the right event name from the right plug-in. The later calls each miss one
// condition: another name, another plug-in, and no arguments at all, which must be tolerated.
TEST_F(AppSyncVMTest, ASettingChangePushesTheConfig)
{
    appSync_->entries = {{u"Editor", u"Photo"}};
    const DataEventArgs changed(AppSyncVM::SettingChangedEvent);
    product_->RaiseData(PluginIds::AppSync, &changed);
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"update_Data(" + Config() + ")"}));

    const DataEventArgs other("on_off");
    product_->RaiseData(PluginIds::AppSync, &other);
    product_->RaiseData(PluginIds::Partition, &changed);
    vm_->OnDataEvent(PluginIds::AppSync, nullptr);
    EXPECT_TRUE(Pushed().empty());
}

TEST_F(AppSyncVMTest, TheFirstReadyEventAnnouncesItselfAndTheConfigOnce)
{
    // The double is put back to an earlier state before a new view model is built, since one built
    // while the plug-in is ready does not announce it.
    static_cast<void>(appSync_->ChangeState(IPlugin::Created));
    vm_ = std::make_unique<AppSyncVM>(&page_->presenter, product_);
    // Drops whatever was recorded so far, so the checks below see just the events raised here.
    Pushed();
    // Neither a different state of this plug-in nor another plug-in becoming ready counts.
    product_->RaisePluginEvent(PluginIds::AppSync, 2);
    product_->RaisePluginEvent(PluginIds::Partition, IPlugin::Ready);
    EXPECT_TRUE(Pushed().empty());
    product_->RaisePluginEvent(PluginIds::AppSync, IPlugin::Ready);
    EXPECT_EQ(Pushed(), (std::vector<std::string>{R"(update_Data({"name":"evt.appsync_ready","value":1}))",
                                                  "update_Data(" + Config() + ")"}));
    // Leaving the ready state does not rearm the announcement.
    product_->RaisePluginEvent(PluginIds::AppSync, 0);
    product_->RaisePluginEvent(PluginIds::AppSync, IPlugin::Ready);
    EXPECT_TRUE(Pushed().empty()) << "a second ready event pushes nothing";

    // A page opened once the plug-in is ready reads the config itself.
    static_cast<void>(appSync_->SetReady());
    AppSyncVM later(&page_->presenter, product_);
    later.OnPluginState(PluginIds::AppSync, IPlugin::Ready);
    EXPECT_TRUE(Pushed().empty());
}

// The command returns with the job merely queued and no dialog shown. Running the job shows the
// dialog, adds the chosen path and commits once.
TEST_F(AppSyncVMTest, BrowseHandsThePickerToThePageThreadAndReturnsAtOnce)
{
    Touch("C:\\Apps\\Editor.EXE");
    Platform::ScriptFileDialogAnswer("C:\\Apps\\Editor.EXE");
    EXPECT_EQ(Run("browse"), "");
    ASSERT_EQ(product_->uiJobs.size(), 1u);
    EXPECT_EQ(product_->uiJobs[0].second, PostKind::InlineOrPriority);
    EXPECT_TRUE(Platform::ShownFileDialogs().empty()) << "not waited on";

    product_->RunUiJobs();
    // The path reaches the plug-in in lower case, though both the file and the answer were spelled
    // with capitals.
    EXPECT_EQ(appSync_->addedPaths, (std::vector<std::vector<std::u16string>>{{u"c:\\apps\\editor.exe"}}));
    EXPECT_EQ(appSync_->commits, 1);
    const auto shown = Platform::ShownFileDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].open);
    EXPECT_EQ(shown[0].flags, 0x1004u);
    EXPECT_EQ(shown[0].filter, "Programs |*.exe||");
    EXPECT_EQ(shown[0].defaultExtension, "");
    EXPECT_EQ(shown[0].owner, nullptr);
    EXPECT_EQ(shown[0].fileName, "*.exe") << "no Program Files folder";
}

// Creating a file below Program Files also makes the folder exist, which gives the dialog its
// starting place. A shortcut is replaced by its target in lower case; one without a target keeps
// the dialog's path with its capitals.
TEST_F(AppSyncVMTest, APickerOpensInProgramFilesAndResolvesShortcuts)
{
    Touch("C:\\Program Files\\Web\\Browser.exe");
    Platform::ShellLink browser;
    browser.path = "C:\\Program Files\\Web\\Browser.exe";
    ASSERT_TRUE(Platform::SaveShellLink("C:\\Program Files\\Browser.lnk", browser));
    ASSERT_TRUE(Platform::SaveShellLink("C:\\Program Files\\Empty.lnk", {}));
    struct Case {
        const char* picked;
        std::u16string added;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Browser.lnk", u"c:\\program files\\web\\browser.exe"},
        {"C:\\Program Files\\Empty.lnk", u"C:\\Program Files\\Empty.lnk"}, // no target: the dialog's own path
    };
    for (const Case& c : cases) {
        appSync_->addedPaths.clear();
        Platform::ScriptFileDialogAnswer(c.picked);
        // The list already holds an entry, to show that the pick is appended and does not replace
        // what was there.
        std::vector<std::u16string> paths{u"earlier"};
        EXPECT_TRUE(AppSyncVM::PickProgramFile(paths)) << c.picked;
        EXPECT_EQ(paths, (std::vector<std::u16string>{u"earlier", c.added})) << c.picked;
    }
    EXPECT_EQ(Platform::ShownFileDialogs().back().fileName, "C:\\Program Files\\*.exe");
}

TEST_F(AppSyncVMTest, ACancelledPickerAddsAndPushesNothing)
{
    Touch("C:\\Apps\\Editor.exe");
    Platform::ScriptFileDialogAnswer(std::nullopt);
    Platform::ScriptFileDialogAnswer("C:\\Apps\\Gone.exe"); // must exist: the dialog cannot close on it
    // The rounds cover a cancelled dialog, a file that does not exist and an empty script. Each
    // opens a dialog, hence three shown, and none adds a path or commits.
    for (int i = 0; i < 3; ++i) { // the last has nothing scripted
        Run("browse");
        product_->RunUiJobs();
    }
    EXPECT_EQ(Platform::ShownFileDialogs().size(), 3u);
    EXPECT_TRUE(appSync_->addedPaths.empty());
    EXPECT_EQ(appSync_->commits, 0);
    EXPECT_TRUE(Pushed().empty());
}

// The queued job outlives the view model it was made for. It must notice this before using it, and
// not even open the dialog.
TEST_F(AppSyncVMTest, APickerJobOutlivingItsPageDoesNothing)
{
    Touch("C:\\Apps\\Editor.exe");
    Platform::ScriptFileDialogAnswer("C:\\Apps\\Editor.exe");
    Run("browse");
    vm_.reset();
    product_->RunUiJobs();
    EXPECT_TRUE(Platform::ShownFileDialogs().empty());
    EXPECT_TRUE(appSync_->addedPaths.empty());
}

TEST_F(AppSyncVMTest, WithoutThePluginNothingAnswers)
{
    // Declared before the view model that points to it, so it is destroyed after it.
    Testing::FakeProduct bare;
    AppSyncVM alone(&page_->presenter, &bare);
    std::string out;
    EXPECT_FALSE(alone.GetData("supported", out));
    EXPECT_FALSE(alone.SetData("enable", "1"));
    EXPECT_FALSE(alone.Call("browse", "", out));
    EXPECT_TRUE(product_->uiJobs.empty());
}

} // namespace
} // namespace Lumira
