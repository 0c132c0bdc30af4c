/*
 * Runs the application listing, the foreground lookup, the window and process queries and the
 * display lookup against a simulated machine and desktop. SetUp builds the same desktop anew for
 * each test; a test that needs more changes desktop_, or a copy of it, and makes that current
 * before asking. Faults, absent functions and a failing snapshot are switched on through test
 * hooks to reach the fallbacks for a program's name: the image path from Kernel32, then from
 * Psapi, then the bare name in the process snapshot.
 */
#include "Vistrel/appsync/AppEnumerator.h"
#include "Vistrel/appsync/ForegroundApp.h"
#include "Vistrel/appsync/ProcessQueries.h"
#include "Vistrel/appsync/WindowQueries.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/ProcessSnapshot.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/Kernel32Module.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/DesktopBuilders.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lumira {
namespace {

// Process ids of the simulated desktop. Tests also use 96 for a process they add and 12345 for one
// that does not exist.
constexpr DWORD kNotepad = 50;
constexpr DWORD kHidden = 51;
constexpr DWORD kEmpty = 52;
constexpr DWORD kMinimised = 53;
constexpr DWORD kDllHost = 60;
constexpr DWORD kFrameHost = 70;
constexpr DWORD kMaps = 71;
constexpr DWORD kShell = 80;
constexpr DWORD kSearch = 81;
constexpr DWORD kCalc = 90;
constexpr DWORD kUnreadable = 95;

// Carries WS_VISIBLE, which IsAppWindow asks for first; the hidden window gets the same style
// without it.
constexpr DWORD kShown = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
const char* const kCore = "Windows.UI.Core.CoreWindow";

std::string Key(const AppID& app) { return Platform::Utf16ToUtf8(app.GetKey()); }

// Two monitors side by side, and on them: our own window, Notepad twice, a
// hidden and an empty window, a minimised one, the photo viewer hosted by
// "dllhost.exe" twice, a frame-hosted packaged application and an empty
// frame, the shell's and the search's core windows, a top-level core window
// and a program whose image cannot be read.
class AppEnumeratorTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        Platform::InstallKernel32Module();
        Platform::InstallPsapiModule();
        machine_ = Simulators::MakeTwoMonitorMachine();
        ASSERT_TRUE(Platform::SetCurrentMachine(machine_));

        using Simulators::AddProcess;
        AddProcess(desktop_, kNotepad, "C:\\Windows\\System32\\notepad.exe");
        AddProcess(desktop_, kHidden, "C:\\Tools\\hidden.exe");
        AddProcess(desktop_, kEmpty, "C:\\Tools\\empty.exe");
        AddProcess(desktop_, kMinimised, "C:\\Tools\\Minimised.exe");
        AddProcess(desktop_, kDllHost, "C:\\Windows\\System32\\dllhost.exe").name = "DllHost.exe";
        AddProcess(desktop_, kFrameHost, "C:\\Windows\\System32\\ApplicationFrameHost.exe");
        auto& maps = AddProcess(desktop_, kMaps, "C:\\Program Files\\WindowsApps\\Vendor.Maps_1.0_x64__pub\\Maps.exe");
        maps.aumid = "Vendor.Maps_pub!App";
        AddProcess(desktop_, kShell, "C:\\Windows\\SystemApps\\ShellExperienceHost.exe");
        AddProcess(desktop_, kSearch, "C:\\Windows\\SystemApps\\SearchUI.exe");
        AddProcess(desktop_, kCalc, "C:\\Program Files\\WindowsApps\\Vendor.Calc_2.0_x64__pub\\Calc.exe");
        AddProcess(desktop_, kUnreadable, "C:\\Guarded\\Guarded.exe");

        notepad_ = Handle(Add("Notepad", "Notes - Notepad", kShown, RECT{100, 100, 900, 700}, kNotepad).handle);
        Add("Notepad", "Other - Notepad", kShown, RECT{200, 100, 900, 700}, kNotepad);
        Add("Hidden", "Hidden", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 300}, kHidden);
        // Left and right are both 50, so the window is visible but has no width.
        Add("Empty", "Empty", kShown, RECT{50, 50, 50, 300}, kEmpty);
        // 2 is SW_SHOWMINIMIZED.
        Add("Minimised", "Minimised", kShown, RECT{0, 0, 300, 300}, kMinimised).showCmd = 2;
        viewerA_ = Add("Photo", "Photo - Viewer A", kShown, RECT{10, 10, 400, 300}, kDllHost).handle;
        Add("Photo", "Photo - Viewer B", kShown, RECT{10, 10, 400, 300}, kDllHost);
        // The frame belongs to the host process and the core window inside it to the application.
        // That child leads from ApplicationFrameHost.exe to Maps.exe.
        frame_ = Add("ApplicationFrameWindow", "Maps", kShown, RECT{0, 0, 800, 600}, kFrameHost).handle;
        auto& mapsCore = Add(kCore, "Maps", WS_CHILD | WS_VISIBLE, RECT{0, 30, 800, 600}, kMaps);
        mapsCore.parent = frame_;
        mapsCore_ = mapsCore.handle;
        // A frame with no core window inside, so there is no application to name.
        Add("ApplicationFrameWindow", "Suspended", kShown, RECT{0, 0, 800, 600}, kFrameHost);
        // The shell owns a core window and an ordinary one: the listing leaves out the first and
        // keeps the second, added next.
        Add(kCore, "Start", WS_POPUP | WS_VISIBLE, RECT{0, 0, 500, 500}, kShell);
        Add("Shell_Dialog", "Shell dialog", kShown, RECT{0, 0, 500, 500}, kShell);
        Add(kCore, "Search", WS_POPUP | WS_VISIBLE, RECT{0, 0, 500, 500}, kSearch);
        // A core window with no frame around it, placed to the right of the first monitor, which
        // ends at 1920.
        calcCore_ = Add(kCore, "Calculator", WS_POPUP | WS_VISIBLE, RECT{2000, 0, 2300, 400}, kCalc).handle;
        Add("Guarded", "Guarded", kShown, RECT{0, 0, 300, 300}, kUnreadable);
        // Made current once all windows are in. Tests that change desktop_ afterwards call this
        // again before they query.
        ASSERT_TRUE(Platform::SetCurrentDesktop(desktop_));
        // The process snapshot still has a name for this process, so the listing shows it as
        // "guarded.exe" without a path.
        Platform::SetProcessFaultForTest(kUnreadable, Platform::ProcessFault::ImagePath, true);

        // Our own window, in front of them all.
        WNDCLASSEX windowClass;
        windowClass.lpszClassName = "VistrelOwn";
        windowClass.lpfnWndProc = Platform::DefWindowProc;
        ASSERT_TRUE(Platform::RegisterClassEx(windowClass));
        // Visible and 400 by 400, so neither style nor size is a ground for leaving it out of the
        // listing; what remains is that it is our own.
        own_ = Platform::CreateWindowEx(0, "VistrelOwn", "Vistrel", kShown, 0, 0, 400, 400, nullptr, nullptr,
                                        nullptr, nullptr);
        ASSERT_NE(own_, nullptr);
    }

    void TearDown() override
    {
        // gtest runs TearDown even after a SetUp that stopped at an ASSERT, and then there may be
        // no window to destroy.
        if (own_ != nullptr) {
            Platform::DestroyWindow(own_);
        }
    }

    // Hands back the record itself, so the caller can still set showCmd or parent before the
    // desktop is made current.
    Platform::DesktopWindow& Add(std::string className, std::string title, DWORD style, RECT rect, DWORD process)
    {
        return Simulators::AddWindow(desktop_, std::move(className), std::move(title), style, rect, process);
    }

    // First starts the walk and Next carries it on until one of them returns false. Both fill the
    // same AppID, so each result is copied into the list before the next call.
    static std::vector<AppID> Listing()
    {
        std::vector<AppID> apps;
        AppEnumerator enumerator;
        AppID app;
        for (bool more = enumerator.First(app); more; more = enumerator.Next(app)) {
            apps.push_back(app);
        }
        return apps;
    }

    static std::vector<std::string> Keys(const std::vector<AppID>& apps)
    {
        std::vector<std::string> keys;
        for (const AppID& app : apps) {
            keys.push_back(Key(app));
        }
        return keys;
    }

    static HWND Handle(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

    Platform::SimulatedMachine machine_;
    Platform::VirtualDesktop desktop_;
    HWND own_ = nullptr;
    HWND notepad_ = nullptr;
    std::uintptr_t viewerA_ = 0;
    std::uintptr_t frame_ = 0;
    std::uintptr_t mapsCore_ = 0;
    std::uintptr_t calcCore_ = 0;
};

// One entry per key, not per window: Notepad's two windows share a path and give one entry, while
// the two viewers share dllhost.exe and are told apart by the title part after the dash. The
// calculator's top-level core window comes last although it was added before Guarded's window.
TEST_F(AppEnumeratorTest, TheListingNamesEveryApplicationOnceAndSeesThroughItsHost)
{
    const std::vector<AppID> apps = Listing();
    EXPECT_EQ(Keys(apps), (std::vector<std::string>{
                              "c:\\windows\\system32\\notepad.exe",
                              "c:\\tools\\minimised.exe",
                              "#dllhost.exe#viewer a",
                              "#dllhost.exe#viewer b",
                              "c:\\program files\\windowsapps\\vendor.maps_1.0_x64__pub\\maps.exe",
                              "c:\\windows\\systemapps\\shellexperiencehost.exe",
                              "guarded.exe",
                              "c:\\program files\\windowsapps\\vendor.calc_2.0_x64__pub\\calc.exe",
                          }))
        << "never our own, the hidden, the empty, a frame without its application, the shell's core windows";
    // Stops the test before the indexing below can run past a shorter list.
    ASSERT_EQ(apps.size(), 8u);
    // kind is 1 for an application reached through its core window and 0 for one that is listed by
    // an ordinary window.
    EXPECT_EQ(apps[4].kind, 1);
    EXPECT_EQ(apps[4].displayName, u"Maps");
    EXPECT_EQ(apps[4].appUserModelId, u"Vendor.Maps_pub!App");
    EXPECT_EQ(apps[5].kind, 0) << "the shell's ordinary window goes the desktop road";
    EXPECT_EQ(apps[7].displayName, u"Calculator");
}

// The windows are all still there; without the process snapshot none of them yields an entry.
TEST_F(AppEnumeratorTest, WithoutASnapshotNothingIsListed)
{
    Platform::SetProcessSnapshotFailsForTest(true);
    EXPECT_TRUE(Listing().empty());
}

// The first key is still a full path and not the bare name, which shows that the second source
// stepped in.
TEST_F(AppEnumeratorTest, WithoutKernel32sCallTheImagePathComesThroughPsapi)
{
    Platform::SetFunctionAbsentForTest("Kernel32.dll", "QueryFullProcessImageNameW", true);
    const auto keys = Keys(Listing());
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "c:\\windows\\system32\\notepad.exe");
}

TEST_F(AppEnumeratorTest, WithoutAnyImagePathTheSnapshotsNameStandsAndCoreWindowsAreLeftOut)
{
    Platform::SetFunctionAbsentForTest("Kernel32.dll", "QueryFullProcessImageNameW", true);
    // With the second source gone too, the snapshot's "notepad.exe" takes the place of the path.
    Platform::SetModuleAbsentForTest("psapi.dll", true);
    const auto keys = Keys(Listing());
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "notepad.exe");
    for (const std::string& key : keys) {
        EXPECT_EQ(key.find("maps.exe"), std::string::npos) << "a core window needs its image path";
    }
}

TEST_F(AppEnumeratorTest, CleanTitlesKeepThePartAfterTheLastDash)
{
    struct Case {
        std::string title;
        std::size_t units;
        bool found;
        std::u16string clean;
    };
    // In the second case the part after the last dash is two spaces, a tab, "Tool" and two spaces:
    // the front loses spaces and tabs, the back loses spaces. In the fifth, 5 units leave room for
    // 5 - 1 = 4, so "Long title" becomes "Long".
    const Case cases[] = {
        {"Report - Editor", 300, true, u"Editor"},
        {"a - b -  \tTool  ", 300, true, u"Tool"},
        {"  No dash  ", 300, true, u"  No dash  "},
        {"Trailing -", 300, true, u""},
        {"Long title", 5, true, u"Long"},
        {"", 300, false, u"kept"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so the windows of earlier cases do not pile up in desktop_.
        Platform::VirtualDesktop desktop = desktop_;
        const auto handle = Simulators::AddWindow(desktop, "T", c.title, kShown, RECT{0, 0, 10, 10}, kNotepad).handle;
        ASSERT_TRUE(Platform::SetCurrentDesktop(desktop));
        std::u16string out = u"kept";
        EXPECT_EQ(GetCleanWindowTitle(Handle(handle), out, c.units), c.found) << c.title;
        EXPECT_EQ(out, c.clean) << c.title;
    }
}

TEST_F(AppEnumeratorTest, ProcessQueriesReadThePackageFolderAndNothingOnFailure)
{
    // FindProcess gives a const pointer, but the record lives in the fixture's own desktop_, which
    // is not const, so it may be written through.
    auto& maps = *const_cast<Platform::DesktopProcess*>(desktop_.FindProcess(kMaps));
    // Runtime.dll lies in another package's folder, so the listed modules alone would lead to
    // vendor.runtime instead of vendor.maps.
    maps.modules = {"C:\\Windows\\System32\\ntdll.dll",
                    "C:\\Program Files\\WindowsApps\\Vendor.Runtime_1.0_x64__pub\\Runtime.dll"};
    ASSERT_TRUE(Platform::SetCurrentDesktop(desktop_));
    std::u16string folder = u"unchanged";
    GetWindowsAppsModuleFolder(kMaps, folder);
    EXPECT_EQ(folder, u"c:\\program files\\windowsapps\\vendor.maps_1.0_x64__pub") << "the image is the first module";
    // Reset because the call before filled it. Notepad has nothing under WindowsApps, so the text
    // must stay as it is.
    folder = u"unchanged";
    GetWindowsAppsModuleFolder(kNotepad, folder);
    EXPECT_EQ(folder, u"unchanged");

    // With the module list failing, the vector keeps its old entry; the application id does not
    // depend on that list and still arrives.
    Platform::SetProcessFaultForTest(kMaps, Platform::ProcessFault::Modules, true);
    std::vector<std::u16string> modules{u"before"};
    GetProcessModules(kMaps, modules);
    EXPECT_EQ(modules, std::vector<std::u16string>{u"before"});
    EXPECT_EQ(GetProcessAppUserModelId(kMaps), u"Vendor.Maps_pub!App");
    EXPECT_EQ(GetProcessAppUserModelId(kNotepad), u"");
    std::u16string path;
    EXPECT_FALSE(GetProcessImagePath(12345, path));
}

// The key takes the title part after the dash, "News" from "Daily - News", and keeps its capital,
// unlike the dllhost.exe keys, which are in lower case.
TEST_F(AppEnumeratorTest, AWebPlatformApplicationIsNamedByTitleAndKeepsItsPackageFolder)
{
    auto& host = Simulators::AddProcess(desktop_, 96, "C:\\Windows\\System32\\WWAHost.exe");
    // The image lies in System32, so this module is the one trace of the package folder.
    host.modules = {"C:\\Program Files\\WindowsApps\\Vendor.News_3.0_x64__pub\\News.dll"};
    const auto core = Add(kCore, "Daily - News", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300}, 96).handle;
    ASSERT_TRUE(Platform::SetCurrentDesktop(desktop_));
    const AppID app = MakeModernAppID(u"c:\\windows\\system32\\wwahost.exe", Handle(core));
    EXPECT_EQ(Key(app), "#wwahost.exe#News");
    EXPECT_EQ(app.folder, u"c:\\program files\\windowsapps\\vendor.news_3.0_x64__pub");
    EXPECT_TRUE(IsNotExcludedShellApp(app));
    // The same window with another path: the exclusion follows from the program, not from the
    // window.
    EXPECT_FALSE(IsNotExcludedShellApp(MakeModernAppID(u"c:\\windows\\systemapps\\searchui.exe", Handle(core))));
}

TEST_F(AppEnumeratorTest, TheForegroundApplicationIsTheCoreWindowsOrTheHostedProgram)
{
    AppID app;
    // The frame is in front, but the answer carries the handle of the core window inside it and
    // that window's process. Unlike in the listing, appUserModelId stays empty.
    ASSERT_TRUE(Platform::SetForegroundWindow(Handle(frame_)));
    ASSERT_TRUE(GetForegroundAppID(app));
    EXPECT_EQ(Key(app), "c:\\program files\\windowsapps\\vendor.maps_1.0_x64__pub\\maps.exe");
    EXPECT_EQ(app.kind, 1);
    EXPECT_EQ(app.displayName, u"Maps");
    EXPECT_EQ(app.window.hwnd, Handle(mapsCore_));
    EXPECT_TRUE(app.appUserModelId.empty());

    // A program hosted by dllhost.exe keeps its own window handle; the title decides which of the
    // two viewers it is.
    ASSERT_TRUE(Platform::SetForegroundWindow(Handle(viewerA_)));
    ASSERT_TRUE(GetForegroundAppID(app));
    EXPECT_EQ(Key(app), "#dllhost.exe#viewer a");
    EXPECT_EQ(app.window.hwnd, Handle(viewerA_));

    ASSERT_TRUE(Platform::SetForegroundWindow(Handle(calcCore_)));
    ASSERT_TRUE(GetForegroundAppID(app));
    EXPECT_EQ(app.window.hwnd, Handle(calcCore_)) << "a core window in front is its own";
    EXPECT_EQ(app.displayName, u"Calculator");

    // This fault stays on to the end of the test. When the snapshot fails as well, neither source
    // of a name is left and the lookup returns false.
    Platform::SetProcessFaultForTest(kNotepad, Platform::ProcessFault::ImagePath, true);
    ASSERT_TRUE(Platform::SetForegroundWindow(notepad_));
    ASSERT_TRUE(GetForegroundAppID(app));
    EXPECT_EQ(Key(app), "notepad.exe") << "the snapshot's name";
    EXPECT_EQ(app.kind, 0);

    Platform::SetProcessSnapshotFailsForTest(true);
    EXPECT_FALSE(GetForegroundAppID(app));
}

// The presets plug-in as the display lookup sees it: one application has a setting.
class SyncWithSetting : public Testing::AppSyncDouble {
public:
    SyncWithSetting() : AppSyncDouble(nullptr) {}
    // Leaves the setting unfilled; the yes or no is all that a test controls.
    bool FindSetting(const AppID&, AppSync::_SETTING&) override { return hasSetting; }
    bool IsRestoreEnabled() override { return restore; }
    bool IsDesktopWindow(const AppID&) override { return desktop; }
    // The starting values let the lookup go through: there is a setting, and the desktop's own
    // action is not in play.
    bool hasSetting = true;
    bool restore = false;
    bool desktop = false;
};

TEST_F(AppEnumeratorTest, TheDisplaysUnderTheWindowAreEachNamedOnce)
{
    Testing::MachineDisplays displays;
    std::vector<DisplayInfo> records;
    ASSERT_TRUE(displays.GetDisplays(false, records));
    ASSERT_EQ(records.size(), 2u);
    const auto first = static_cast<std::int32_t>(records[0].displayId);
    const auto second = static_cast<std::int32_t>(records[1].displayId);

    struct Case {
        const char* what;
        RECT rect;
        UINT showCmd;
        std::int32_t result;
        std::vector<std::int32_t> displays;
    };
    // Result 1 with an empty list is not the same as result 0: outside every monitor the old entry
    // 99 is cleared, while a window without width leaves it. A right edge of 1920 does not reach
    // the second monitor, because a rectangle's right side is not part of it. A showCmd of 3 is
    // SW_SHOWMAXIMIZED.
    const Case cases[] = {
        {"on the first", RECT{100, 100, 900, 700}, 1, 1, {first}},
        {"up to the first's edge", RECT{960, 0, 1920, 1040}, 1, 1, {first}},
        {"over both", RECT{1500, 100, 2500, 700}, 1, 1, {first, second}},
        {"maximised on the second", RECT{2000, 100, 2500, 700}, 3, 1, {second}},
        {"outside every monitor", RECT{-5000, -5000, -4000, -4000}, 1, 1, {}},
        {"no width", RECT{100, 100, 100, 700}, 1, 0, {99}},
    };
    SyncWithSetting sync;
    for (const Case& c : cases) {
        Platform::VirtualDesktop desktop = desktop_;
        auto& window = Simulators::AddWindow(desktop, "T", "T", kShown, c.rect, kNotepad);
        window.showCmd = c.showCmd;
        ASSERT_TRUE(Platform::SetCurrentDesktop(desktop));
        AppID app(u"c:\\windows\\system32\\notepad.exe", u"", u"", nullptr, 0);
        // Read after SetCurrentDesktop, because the handle belongs to the desktop made current
        // just above.
        app.window = AppWindowInfo::FromWindow(Handle(window.handle));
        std::vector<std::int32_t> found{99};
        EXPECT_EQ(GetDisplaysForApp(sync, &displays, app, &found), c.result) << c.what;
        EXPECT_EQ(found, c.displays) << c.what;
    }

    AppID app(u"c:\\windows\\system32\\notepad.exe", u"", u"", nullptr, 0);
    // The desktop set last was a copy of desktop_ with one more window, so it contains Notepad's
    // window under the same handle.
    app.window = AppWindowInfo::FromWindow(notepad_);
    std::vector<std::int32_t> found;
    EXPECT_EQ(GetDisplaysForApp(sync, nullptr, app, &found), 0) << "no displays plug-in";
    sync.hasSetting = false;
    EXPECT_EQ(GetDisplaysForApp(sync, &displays, app, &found), 0) << "no setting";
    // Put back, so that a missing setting is no longer a reason for the 0 below.
    sync.hasSetting = true;
    sync.restore = sync.desktop = true;
    EXPECT_EQ(GetDisplaysForApp(sync, &displays, app, &found), 0) << "the desktop's own action instead";
}

} // namespace
} // namespace Lumira
