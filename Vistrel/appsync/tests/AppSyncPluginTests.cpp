#include "Vistrel/appsync/AppSyncPlugin_NorvikAIO.h"

#include "Vistrel/appsync/AppPathText.h"
#include "Vistrel/appsync/AppSyncAction_NorvikAIO.h"
#include "Vistrel/appsync/AppSyncConfig.h"
#include "Vistrel/appsync/AppSyncDropHandler.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/features/IDisplay_NorvikAIO.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/plugins/testing/DataEventLog.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/Kernel32Module.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/DesktopBuilders.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumira {
namespace {

using AppSync::_SETTING;

constexpr DWORD kChrome = 40;
constexpr DWORD kNotepad = 41;
constexpr DWORD kVistrel = 42;
constexpr DWORD kFrameHost = 43;
constexpr DWORD kExplorer = 44;
constexpr DWORD kShown = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
constexpr std::uint32_t kPanel = 0x10001;

// The machine's displays with the all-in-one plug-in's HDR state.
class HdrDisplays : public Testing::MachineDisplaysPlugin, public IDisplay_NorvikAIO {
public:
    using MachineDisplaysPlugin::MachineDisplaysPlugin;
    bool IsHdrOn() override { return hdrOn.load(); }
    std::int32_t GetProductDisplay() override { return 0; }
    void SetProductDisplay(std::int32_t) override {}
    std::atomic<bool> hdrOn{false};
};

// The names of the plug-in's data events while it lives.
class Events {
public:
    explicit Events(IProduct& product) : product_(product)
    {
        product_.AddListener(EventType::Data, PluginIds::AppSync, &log_);
    }
    ~Events() { product_.RemoveListener(EventType::Data, PluginIds::AppSync, &log_); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& seen : log_.Seen()) {
            names.push_back(seen.name);
        }
        return names;
    }

private:
    IProduct& product_;
    mutable Testing::DataEventLog log_;
};

// The program's no-preset text, which the stored records carry.
std::map<UINT, std::string> NoPresetString() { return {{115, "No change"}}; }

std::string Text(const char16_t (&field)[_SETTING::TextUnits])
{
    return Platform::Utf16ToUtf8(AppSync::FieldText(field));
}

// The two-monitor machine of the product line (a supported adapter of
// monitor type 7) and on its first monitor Chrome, Notepad, Vistrel's own
// window and an empty frame of the frame host; the product's displays,
// on-screen-display double and the presets plug-in built as the product does.
class AppSyncPluginTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        TestSystemInfo::ResetForTest();
        AppSyncConfig::Release();
        Platform::SetExecutableStrings(NoPresetString());
        Platform::InstallKernel32Module();
        Platform::InstallPsapiModule();
        ASSERT_TRUE(Platform::SetCurrentMachine(Simulators::MakeTwoMonitorMachine()));

        using Simulators::AddProcess;
        AddProcess(desktop_, kChrome, "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe");
        AddProcess(desktop_, kNotepad, "C:\\Windows\\System32\\notepad.exe");
        AddProcess(desktop_, kVistrel, "C:\\Program Files\\Norvik Vistrel\\Vistrel.exe");
        AddProcess(desktop_, kFrameHost, "C:\\Windows\\System32\\ApplicationFrameHost.exe");
        AddProcess(desktop_, kExplorer, "C:\\Windows\\explorer.exe");
        chrome_ = Add("Chrome_WidgetWin_1", "New Tab - Google Chrome", RECT{100, 100, 900, 700}, kChrome);
        notepad_ = Add("Notepad", "Notes - Notepad", RECT{200, 100, 900, 700}, kNotepad);
        Add("VistrelMain", "Vistrel", RECT{300, 100, 900, 700}, kVistrel);
        frame_ = Add("ApplicationFrameWindow", "Settings", RECT{0, 0, 800, 600}, kFrameHost);
        folder_ = Add("CabinetWClass", "Documents", RECT{50, 50, 850, 650}, kExplorer);
        desktopWindow_ = Add("Progman", "Program Manager", RECT{0, 0, 1920, 1080}, kExplorer);
        ASSERT_TRUE(Platform::SetCurrentDesktop(desktop_));

        product_ = nullptr;
        app_ = std::make_unique<App>([this](App&) {
            auto product = std::make_unique<Testing::PluginTestProduct>();
            product_ = product.get();
            return product;
        });
        app_->Init();
        ASSERT_NE(product_, nullptr);
        product_->dataFolder = "C:\\Users\\user\\AppData\\Roaming\\Lumira\\Glintel\\2.0\\NKVL";
        ASSERT_TRUE(Platform::CreateDirectoryChain(*Platform::MapWindowsPath(product_->dataFolder)));
        product_->Register(PluginIds::Displays, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            displays_ = new HdrDisplays(owner);
            return displays_;
        }));
        product_->Register(PluginIds::Osd, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            osd_ = new Testing::OsdDouble(owner);
            return osd_;
        }));
        product_->Register(PluginIds::AppSync, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
            return new AppSyncPlugin_NorvikAIO(owner);
        }));
        product_->GetPlugin(PluginIds::Displays);
        product_->GetPlugin(PluginIds::Osd);
        osd_->current = 5;
    }

    void TearDown() override
    {
        app_.reset();
        AppSyncConfig::Release();
        TestSystemInfo::ResetForTest();
    }

    std::uintptr_t Add(std::string className, std::string title, RECT rect, DWORD process)
    {
        return Simulators::AddWindow(desktop_, std::move(className), std::move(title), kShown, rect, process).handle;
    }

    AppSyncPlugin_NorvikAIO& Plugin()
    {
        return *dynamic_cast<AppSyncPlugin_NorvikAIO*>(product_->GetPlugin(PluginIds::AppSync));
    }

    // Ends the plug-in and the process's configuration, as the program's end does.
    void Restart()
    {
        product_->DeletePlugins();
        AppSyncConfig::Release();
        displays_ = nullptr;
        osd_ = nullptr;
        product_->GetPlugin(PluginIds::Displays);
        product_->GetPlugin(PluginIds::Osd);
        osd_->current = 5;
    }

    // The product's plug-ins again on a computer whose adapter is not the product's; with the test
    // marker it still counts as supported.
    void StartOnAnotherComputer(bool testMarker)
    {
        product_->DeletePlugins();
        AppSyncConfig::Release();
        TestSystemInfo::ResetForTest();
        Platform::SimulatedMachine machine = Simulators::MakeTwoMonitorMachine();
        machine.adapters.front().subSysId = 0x12341E2B;
        machine.adapters.front().pnpDeviceId.clear();
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        if (testMarker) {
            std::filesystem::create_directories(Root() / "drive_c" / "ProgramData" / "NorvikVistrel.test");
        }
        product_->GetPlugin(PluginIds::Displays);
        product_->GetPlugin(PluginIds::Osd);
    }

    std::vector<_SETTING> Settings()
    {
        auto& plugin = Plugin();
        std::vector<_SETTING> records(static_cast<std::size_t>(plugin.GetSettingCount()));
        auto count = static_cast<std::int32_t>(records.size());
        EXPECT_TRUE(plugin.CopySettings(records.data(), count));
        records.resize(static_cast<std::size_t>(count));
        return records;
    }

    // A copy: the records are often a temporary.
    static std::optional<_SETTING> SettingNamed(const std::vector<_SETTING>& records, const std::string& name)
    {
        const auto found = std::find_if(records.begin(), records.end(),
                                        [&](const _SETTING& r) { return Text(r.displayName) == name; });
        return found == records.end() ? std::nullopt : std::optional<_SETTING>(*found);
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const _SETTING& record : Settings()) {
            names.push_back(Text(record.displayName));
        }
        return names;
    }

    // A configured application with `preset`, by its program path.
    std::int32_t Configure(const std::u16string& path, const std::u16string& preset)
    {
        auto& plugin = Plugin();
        static_cast<void>(plugin.AddApplicationByPath(path)); // a default entry may hold it already
        _SETTING record;
        {
            const auto config = AppSyncConfig::Instance();
            std::lock_guard lock(config->SettingsLock());
            if (!config->GetSetting(&record, AppID(ToLowerPath(path), u"", u"", nullptr, 0))) {
                ADD_FAILURE() << "not configured";
                return 0;
            }
        }
        EXPECT_TRUE(plugin.SetAction(record.id, preset, false));
        return record.id;
    }

    std::uint16_t ModeOf(const std::u16string& preset)
    {
        auto* action = dynamic_cast<AppSyncAction_NorvikAIO*>(Plugin().GetAction());
        return action != nullptr ? static_cast<std::uint16_t>(action->ModeIdOf(preset)) : 0;
    }

    std::vector<Testing::OsdWrite> ModeWrites() const
    {
        std::vector<Testing::OsdWrite> writes;
        for (const auto& write : osd_->written) {
            if (std::get<1>(write) == 0xDC) {
                writes.push_back(write);
            }
        }
        return writes;
    }

    void BringToFront(std::uintptr_t window)
    {
        ASSERT_TRUE(Platform::SetForegroundWindow(reinterpret_cast<HWND>(window)));
        Plugin().OnSystemEvent(SystemEventId::ForegroundChanged, nullptr);
    }

    std::vector<Testing::RecordedTimer> RecheckTimers() const
    {
        std::vector<Testing::RecordedTimer> timers;
        for (const auto& timer : product_->timers) {
            if (timer.id == AppSyncPlugin::RecheckTimerId) {
                timers.push_back(timer);
            }
        }
        return timers;
    }

    std::string UserString(const char* name) { return product_->strings[{"", name}]; }

    Platform::VirtualDesktop desktop_;
    std::unique_ptr<App> app_;
    Testing::PluginTestProduct* product_ = nullptr;
    HdrDisplays* displays_ = nullptr;
    Testing::OsdDouble* osd_ = nullptr;
    std::uintptr_t chrome_ = 0;
    std::uintptr_t notepad_ = 0;
    std::uintptr_t frame_ = 0;
    std::uintptr_t folder_ = 0;
    std::uintptr_t desktopWindow_ = 0;
};

TEST_F(AppSyncPluginTest, TheFirstStartIsOffAndWritesTheNineDefaultsOnce)
{
    auto& plugin = Plugin();
    ASSERT_EQ(plugin.GetState(), IPlugin::Ready);
    EXPECT_FALSE(plugin.IsEnabled());
    EXPECT_EQ(UserString("enable_appsync"), "0");
    EXPECT_EQ((product_->dwords[{"", "appsync_first_run"}]), 1u);
    EXPECT_EQ((product_->strings[{"appsync", "en_restore"}]), "1");
    const std::vector<std::string> defaults{"Desktop Setting",      "Edge web browser", "Chrome browser",
                                            "MS Word",              "MS Excel",         "Netflix App",
                                            "Windows Movie and TV", "iQiyi",            "sMedio True DVD for Norvik"};
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    std::vector<std::string> sorted = defaults;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);

    // Type 7: the browsers get sRGB, the players DCI-P3; the settings application the default.
    const auto records = Settings();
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
    EXPECT_EQ(Names().size(), defaults.size());
    EXPECT_EQ((product_->dwords[{"", "appsync_first_run"}]), 1u);
}

TEST_F(AppSyncPluginTest, OnAnotherSupportedPanelTheDefaultsGetThePlainPresets)
{
    // A test computer: supported whatever its adapter, and no calibrated panel type.
    ASSERT_NO_FATAL_FAILURE(StartOnAnotherComputer(true));

    const auto records = Settings();
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(Text(SettingNamed(records, "Chrome browser")->preset), "Default");
    EXPECT_EQ(Text(SettingNamed(records, "Netflix App")->preset), "Photos and Videos");
}

TEST_F(AppSyncPluginTest, OffTheSupportedPlatformsNoDefaultsAreWritten)
{
    ASSERT_NO_FATAL_FAILURE(StartOnAnotherComputer(false));

    EXPECT_EQ(Plugin().GetSettingCount(), 0);
    EXPECT_TRUE(Plugin().Refresh());
    const auto records = Settings();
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
        const auto config = AppSyncConfig::Instance();
        ASSERT_TRUE(config->RemoveSetting(chrome->id));
    }
    const Events events(*product_);
    EXPECT_TRUE(plugin.Refresh());
    const auto records = Settings();
    const auto again = SettingNamed(records, "Chrome browser");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(Text(again->preset), "Web (sRGB)");
    const auto notepad = SettingNamed(records, "notepad.exe");
    ASSERT_TRUE(notepad.has_value());
    EXPECT_EQ(Text(notepad->preset), "No change");
    for (const _SETTING& record : records) {
        EXPECT_EQ(Text(record.path).find("vistrel.exe"), std::string::npos) << Text(record.path);
    }
    EXPECT_EQ(events.Names(), std::vector<std::string>{"setting_changed"});

    // Nothing new: no save asked for, the event all the same.
    EXPECT_FALSE(plugin.Refresh());
    EXPECT_EQ(events.Names(), (std::vector<std::string>{"setting_changed", "setting_changed"}));
}

TEST_F(AppSyncPluginTest, ADeletedApplicationStaysAwayUntilTheFilterIsCleared)
{
    auto& plugin = Plugin();
    ASSERT_TRUE(plugin.Refresh());
    const auto records = Settings();
    const auto notepad = SettingNamed(records, "notepad.exe");
    ASSERT_TRUE(notepad.has_value());
    const Events events(*product_);
    EXPECT_TRUE(plugin.DeleteApplication(notepad->id));
    EXPECT_FALSE(SettingNamed(Settings(), "notepad.exe"));
    EXPECT_EQ(plugin.GetFilterCount(), 1);
    EXPECT_TRUE(plugin.IsFilterOn());

    EXPECT_FALSE(plugin.Refresh());
    EXPECT_FALSE(SettingNamed(Settings(), "notepad.exe"));

    // An id no record has: the event still goes out.
    EXPECT_TRUE(plugin.DeleteApplication(9999));
    EXPECT_EQ(events.Names(),
              (std::vector<std::string>{"setting_changed", "setting_changed", "setting_changed"}));

    plugin.ClearFilter();
    EXPECT_EQ(plugin.GetFilterCount(), 0);
    EXPECT_TRUE(SettingNamed(Settings(), "notepad.exe"));
}

TEST_F(AppSyncPluginTest, ARemovedWebPlatformApplicationStaysAwayByItsStoredIdentity)
{
    // Hosted by "WWAHost.exe" and named "Daily News": its stored path keeps the name's capitals.
    auto& host = Simulators::AddProcess(desktop_, 96, "C:\\Windows\\System32\\WWAHost.exe");
    host.modules = {"C:\\Program Files\\WindowsApps\\Vendor.News_3.0_x64__pub\\News.dll"};
    Add("Windows.UI.Core.CoreWindow", "Daily News", RECT{0, 0, 300, 300}, 96);
    ASSERT_TRUE(Platform::SetCurrentDesktop(desktop_));

    auto& plugin = Plugin();
    ASSERT_TRUE(plugin.Refresh());
    const auto news = SettingNamed(Settings(), "Daily News");
    ASSERT_TRUE(news.has_value());
    EXPECT_TRUE(plugin.DeleteApplication(news->id));
    ASSERT_FALSE(SettingNamed(Settings(), "Daily News"));
    const auto filtered = plugin.FilteredApplications();
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].path, u"#wwahost.exe#Daily News");

    plugin.Refresh();
    EXPECT_FALSE(SettingNamed(Settings(), "Daily News"));
    // The filter file keeps it: after a restart the refresh leaves it out too.
    Restart();
    Plugin().Refresh();
    EXPECT_FALSE(SettingNamed(Settings(), "Daily News"));
}

TEST_F(AppSyncPluginTest, ForegroundChangesApplyThePresetUnlessHdrIsOn)
{
    auto& plugin = Plugin();
    ASSERT_TRUE(plugin.SetEnabled(true));
    const std::int32_t id = Configure(u"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", u"Native");
    ASSERT_NE(id, 0);
    ASSERT_NE(ModeOf(u"Native"), 0);

    displays_->hdrOn = true;
    BringToFront(chrome_);
    EXPECT_TRUE(ModeWrites().empty());

    displays_->hdrOn = false;
    BringToFront(chrome_);
    EXPECT_EQ(ModeWrites(), (std::vector<Testing::OsdWrite>{{kPanel, 0xDC, ModeOf(u"Native")}}));
    EXPECT_TRUE(RecheckTimers().empty());

    // An application without a preset applies nothing.
    osd_->written.clear();
    BringToFront(notepad_);
    EXPECT_TRUE(ModeWrites().empty());
}

TEST_F(AppSyncPluginTest, SwitchedOffNothingIsLookedAt)
{
    auto& plugin = Plugin();
    Configure(u"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", u"Native");
    const int jobs = product_->jobsRun;
    BringToFront(chrome_);
    EXPECT_EQ(product_->jobsRun, jobs);
    EXPECT_TRUE(ModeWrites().empty());

    const Events events(*product_);
    EXPECT_TRUE(plugin.SetEnabled(true));
    EXPECT_TRUE(plugin.SetEnabled(true));
    EXPECT_EQ(UserString("enable_appsync"), "1");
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
    EXPECT_EQ(timers[0].intervalMs, 1000u);
    EXPECT_FALSE(timers[0].repeat);

    // The timer's job asks for the check again, which applies and restarts the timer.
    timers[0].job->Execute(nullptr);
    EXPECT_EQ(ModeWrites().size(), 2u);
    EXPECT_EQ(RecheckTimers().size(), 2u);

    // Once the plug-in is gone the pending timer's job does nothing.
    const auto job = timers[0].job;
    product_->DeletePlugins();
    const int jobs = product_->jobsRun;
    job->Execute(nullptr);
    EXPECT_EQ(product_->jobsRun, jobs);
}

TEST_F(AppSyncPluginTest, TheDesktopSettingEntryDecidesTheRestore)
{
    auto& plugin = Plugin();
    // Its first-run record carries a preset.
    EXPECT_TRUE(plugin.IsRestoreEnabled());
    const auto desktop = SettingNamed(Settings(), "Desktop Setting");
    ASSERT_TRUE(desktop.has_value());
    const std::int32_t id = desktop->id;
    EXPECT_TRUE(plugin.SetAction(id, u"Photos and Videos (DCI-P3)", false));
    auto* action = dynamic_cast<AppSyncAction_NorvikAIO*>(plugin.GetAction());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetDesktopAction(), u"Photos and Videos (DCI-P3)");

    // The no-preset text turns it off.
    EXPECT_TRUE(plugin.SetAction(id, u"No change", false));
    EXPECT_FALSE(plugin.IsRestoreEnabled());
    EXPECT_TRUE(plugin.SetAction(id, u"Photos and Videos (DCI-P3)", false));
    EXPECT_TRUE(plugin.IsRestoreEnabled());
    plugin.DeleteApplication(id);
    EXPECT_FALSE(plugin.IsRestoreEnabled());
}

TEST_F(AppSyncPluginTest, WithTheSettingsEntryTheDesktopGetsItsRestorePresetAndTheShellALaterLook)
{
    auto& plugin = Plugin();
    ASSERT_TRUE(plugin.SetEnabled(true));
    ASSERT_TRUE(plugin.SetAction(SettingNamed(Settings(), "Desktop Setting")->id, u"Native", false));
    BringToFront(desktopWindow_);
    EXPECT_EQ(ModeWrites(), (std::vector<Testing::OsdWrite>{{kPanel, 0xDC, ModeOf(u"Native")}}));
    EXPECT_TRUE(RecheckTimers().empty());

    // A folder window is the shell but not the desktop: nothing of its own, a look again later.
    osd_->written.clear();
    BringToFront(folder_);
    EXPECT_TRUE(ModeWrites().empty());
    EXPECT_EQ(RecheckTimers().size(), 1u);

    // Without the entry the desktop is an application like any other.
    plugin.DeleteApplication(SettingNamed(Settings(), "Desktop Setting")->id);
    BringToFront(desktopWindow_);
    EXPECT_TRUE(ModeWrites().empty());
}

TEST_F(AppSyncPluginTest, TheDropHandlerGoesWithTheLastPlugInThatRegisteredIt)
{
    Plugin();
    EXPECT_EQ(GetAppSyncDropHandler(), &AddDroppedApplications);
    {
        auto earlier = std::make_unique<AppSyncPlugin_NorvikAIO>(product_);
        auto later = std::make_unique<AppSyncPlugin_NorvikAIO>(product_);
        earlier.reset();
        EXPECT_EQ(GetAppSyncDropHandler(), &AddDroppedApplications);
        later.reset();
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
    EXPECT_TRUE(plugin.SetAction(id, u"Web (sRGB)", false));
    EXPECT_TRUE(plugin.SetAction(id, u"Photos and Videos (DCI-P3)", true));
    EXPECT_TRUE(plugin.SetAction(4242, u"Photos and Videos (DCI-P3)", false));
    EXPECT_EQ(product_->jobsRun, jobs);
    EXPECT_EQ(Text(SettingNamed(Settings(), "Chrome browser")->preset), "Web (sRGB)");

    EXPECT_TRUE(plugin.SetAction(id, u"Photos and Videos (DCI-P3)", false));
    EXPECT_EQ(product_->jobsRun, jobs + 1);
    EXPECT_EQ(Text(SettingNamed(Settings(), "Chrome browser")->preset), "Photos and Videos (DCI-P3)");
}

TEST_F(AppSyncPluginTest, AddingByPathNamesPackagedAndDesktopPrograms)
{
    auto& plugin = Plugin();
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
        EXPECT_EQ(Text(found->preset), "No change") << c.path;
    }
    // Already there: false, and a save is asked for.
    const int jobs = product_->jobsRun;
    EXPECT_FALSE(plugin.AddApplicationByPath(u"C:\\Tools\\Editor.exe"));
    EXPECT_EQ(product_->jobsRun, jobs + 1);

    EXPECT_TRUE(plugin.AddApplication(u"Paint", u"Vendor.Paint_pub!App,Ignored"));
    EXPECT_TRUE(SettingNamed(Settings(), "Paint"));
}

TEST_F(AppSyncPluginTest, ASaveRequestQueuesOneSaveJobThatWritesTheConfiguration)
{
    auto& plugin = Plugin();
    ASSERT_TRUE(plugin.AddApplicationByPath(u"C:\\Tools\\Editor.exe"));
    const int jobs = product_->jobsRun;
    EXPECT_TRUE(plugin.RequestSave());
    EXPECT_EQ(product_->jobsRun, jobs + 1);
    const auto file = Platform::MapWindowsPath(Platform::Utf16ToUtf8(AppSyncPlugin::ConfigurationFolder()) +
                                               "AppsyncConfig.xml");
    ASSERT_TRUE(file);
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
        return app.Compare(AppID(u"C:\\Program Files\\Norvik Vistrel\\vistrel.exe", u"", u"", nullptr, 0)) == 0;
    });
    EXPECT_NE(vistrel, system.end());

    EXPECT_EQ(plugin.GetDisplayName(u"Chrome browser"), u"Chrome browser");
    EXPECT_EQ(plugin.GetDisplayName(u"Something else"), u"Something else");
    auto strings = NoPresetString();
    strings[173] = "Navigateur Chrome";
    Platform::SetExecutableStrings(strings);
    plugin.LoadDisplayNames();
    EXPECT_EQ(plugin.GetDisplayName(u"Chrome browser"), u"Navigateur Chrome");

    std::vector<AppSync::Entry> entries(2);
    EXPECT_TRUE(plugin.GetEntries(entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(AppSyncPluginTest, DisplayAndLanguageEventsChangeNothingHere)
{
    auto& plugin = Plugin();
    const int jobs = product_->jobsRun;
    const DataEventArgs language("pref.language_changed");
    plugin.OnDataEvent(PluginIds::Preferences, &language);
    const DataEventArgs display("display.changed");
    plugin.OnDataEvent(PluginIds::Displays, &display);
    EXPECT_EQ(product_->jobsRun, jobs);
}

} // namespace
} // namespace Lumira
