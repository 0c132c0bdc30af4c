#include "Vistrel/core/tests/DdcStub.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/plugins/PluginBuilder.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/AboutDialog.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/ui/JSJob.h"
#include "Vistrel/ui/Links.h"
#include "Vistrel/ui/PageHooks.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/Environment.h"

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/DpiAwareness.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/TouchInput.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/files/WindowsPath.h"

#include "Platform/htmlhost/testing/HttpClient.h"
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace Lumira {
namespace {

// Knows its firmware level only from its cache: a read through the monitor
// answers nothing, so the dialog shows the level only when it asks the cache.
class FirmwareDdc : public Testing::DdcStub {
public:
    explicit FirmwareDdc(IProduct* owner) : DdcStub(owner) {}
    bool GetCachedVCP(std::uint32_t, std::int32_t code, std::int32_t&, std::int32_t&, std::int32_t& current) override
    {
        current = code == 0xC9 ? 0x0102 : 0;
        return code == 0xC9;
    }
};

class NoWmiBrightness : public PlugInBase, public IWmiBrightness {
public:
    explicit NoWmiBrightness(IProduct* owner) : PlugInBase(owner, PluginIds::WmiBrightness) {}
    bool SetBrightness(std::int32_t) override { return false; }
    std::int32_t GetBrightness() override { return 0; }
    bool IsSupported() override { return false; }
    std::int32_t GetLevels(std::vector<std::int32_t>&) override { return 0; }
    std::string GetInstanceName() override { return {}; }
    std::int32_t LevelToPercent(std::int32_t) override { return 0; }
    std::int32_t PercentToLevel(std::int32_t) override { return 0; }
};

// The product with a DDC plug-in that reports its firmware and, unless told
// otherwise, a WMI brightness plug-in that supports nothing.
class AboutProduct : public Product {
public:
    AboutProduct(IApp* app, bool withWmi) : Product(app), withWmi_(withWmi) {}

protected:
    void RegisterBuilder(PluginID id, std::unique_ptr<IPluginFactory> factory) override
    {
        // The graphics-card colour plug-in probes the displays on the test
        // clock in the background, which would move the dialog's timer.
        if (id == PluginIds::GraphicsColour) {
            return;
        }
        if (id == PluginIds::Ddc) {
            factory = std::make_unique<PluginBuilder<FirmwareDdc>>();
        } else if (id == PluginIds::WmiBrightness) {
            if (!withWmi_) {
                return;
            }
            factory = std::make_unique<PluginBuilder<NoWmiBrightness>>();
        }
        Product::RegisterBuilder(id, std::move(factory));
    }

private:
    bool withWmi_;
};

class AboutTest : public Testing::ShellTest {
protected:
    void Start(bool withWmi)
    {
        const auto folder = *Platform::MapWindowsPath(GetUIFolder());
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(VISTREL_UI_HTML_DIR "/index_splash.html", folder / "index_splash.html");
        app_ = std::make_unique<App>([withWmi](App& a) { return std::make_unique<AboutProduct>(&a, withWmi); });
        app_->Init();
    }

    ~AboutTest() override
    {
        About::SetOnOpenedForTest({});
        if (app_) {
            app_->Exit();
        }
    }

    // Runs the dialog; `client` runs on a thread of its own while it is open,
    // then the clock moves on by the close timer's time.
    LONG_PTR RunWith(std::function<void(About&, Platform::Testing::HttpClient&)> client)
    {
        std::thread thread;
        About::SetOnOpenedForTest([&](About& about) {
            thread = std::thread([&] {
                Platform::Testing::HttpClient http(about.Host()->Port());
                client(about, http);
                TestClock().Advance(Platform::Milliseconds(About::CloseAfterMs));
            });
        });
        About dialog;
        started_ = TestClock().TickCount64();
        const LONG_PTR result = dialog.DoModal(nullptr);
        ended_ = TestClock().TickCount64();
        thread.join();
        fields_ = dialog.Fields();
        return result;
    }

    static std::string Call(Platform::Testing::HttpClient& http, const About& about, const nlohmann::json& body)
    {
        auto response = http.Post("/call", {{"X-Host-Token", about.Host()->Token()}}, body.dump(), "application/json");
        return response ? (response->status == 200 ? response->body : std::to_string(response->status)) : "none";
    }

    std::unique_ptr<App> app_;
    std::uint64_t started_ = 0;
    std::uint64_t ended_ = 0;
    std::vector<std::pair<std::string, std::string>> fields_;
};

TEST_F(AboutTest, ThePageReachesThePresenterAndTheDialogEndsAfterItsTimer)
{
    Start(true);
    std::vector<std::string> answers;
    int forbidden = 0;
    const LONG_PTR result = RunWith([&](About& about, Platform::Testing::HttpClient& http) {
        forbidden = http.Post("/call", R"({"method":"getData","args":["zoom"]})", "application/json")->status;
        answers.push_back(Call(http, about, {{"method", "setData"}, {"args", {"this.zoom", "19"}}}));
        answers.push_back(Call(http, about, {{"method", "setData"}, {"args", {"this.zoom", "400"}}}));
        answers.push_back(Call(http, about, {{"method", "getData"}, {"args", {"wmibrightness.support"}}}));
        answers.push_back(Call(http, about, {{"method", "jsShowUI"}}));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ended_ - started_, About::CloseAfterMs);
    EXPECT_EQ(forbidden, 403);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0], "false");
    EXPECT_EQ(answers[1], "true");
    EXPECT_EQ(nlohmann::json::parse(answers[2]).get<std::string>(), R"({"name":"wmibrightness.support","value":"0"})");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"prod_name", "Norvik Vistrel"}, {"prod_version", ""}, {"prod_build", ""}, {"prod_scaler", "1.02"},
        {"prod_type", " (Panel ID: )"}};
    EXPECT_EQ(fields_, expected);
}

TEST_F(AboutTest, WithoutTheWmiPlugInItsKeysAnswerNothing)
{
    Start(false);
    std::string answer;
    RunWith([&](About& about, Platform::Testing::HttpClient& http) {
        answer = Call(http, about, {{"method", "getData"}, {"args", {"wmibrightness.support"}}});
    });
    // The view model answers false with an empty text: the page gets that text.
    EXPECT_EQ(answer, R"("")");
}

TEST_F(AboutTest, AnUpdateForAPageWithoutUpdateDataOnlyLeavesTheTraceAndStillAnswersTrue)
{
    Start(true);
    Platform::SetEnvironmentVariableForTest("LumiraLOG", "1");
    ApplyLogSwitch();
    std::vector<std::string> lines;
    bool called = false;
    RunWith([&](About& about, Platform::Testing::HttpClient& http) {
        Call(http, about, {{"method", "announce"}, {"args", {"jsShowUI"}}});
        Platform::DebugCapture capture;
        const WeakLinkOwner<IGui> link(&about);
        JS_VcpUpdateJob job(link.Link(), "update_Data", {R"({"name":"osd.vcp16"})"}, 16, 40);
        called = WorkResultImpl<bool>::Parse(job.Execute(nullptr));
        lines = capture.Lines();
    });
    Platform::SetEnvironmentVariableForTest("LumiraLOG", std::nullopt);
    ApplyLogSwitch();
    // The page has a document: the missing function is only traced.
    EXPECT_TRUE(called);
    EXPECT_EQ(lines, std::vector<std::string>{"[RunJScript] Function does not exist: update_Data"});
}

TEST(AboutTexts, FirmwareAndPanelTextsAreBounded)
{
    EXPECT_EQ(FirmwareText(0x0102), "1.02");
    EXPECT_EQ(FirmwareText(0), "n/a");
    EXPECT_EQ(FirmwareText(0x0A0F), "10.15");
    const std::string long_panel = PanelTypeText(std::string(300, 'P'));
    EXPECT_EQ(long_panel.size(), 99u);
    EXPECT_TRUE(long_panel.ends_with("P)"));
}

} // namespace
} // namespace Lumira

namespace Lumira {
namespace {

class AboutKeysTest : public Testing::ShellTest {};

TEST_F(AboutKeysTest, TheDialogIsSizedResizedByThePageAndKeptOnTopWhenThePreferenceSaysSo)
{
    ASSERT_TRUE(Platform::RegistryKey::Create(HKEY_CURRENT_USER, "Software\\Lumira\\Norvik Vistrel")
                    ->SetString("always_on_top", "1"));
    App app([](App& a) { return std::make_unique<Product>(&a); });
    app.Init();
    RECT opened{}, resized{};
    LONG_PTR exStyle = 0;
    About::SetOnOpenedForTest([&](About& about) {
        ASSERT_TRUE(Platform::GetWindowRect(about.GetHwnd(), &opened));
        about.OnPageCall("jsResizeUI", {"640", "480"});
        about.OnPageCall("jsResizeUI", {"-1", "x"});
        ASSERT_TRUE(Platform::GetWindowRect(about.GetHwnd(), &resized));
        exStyle = Platform::GetWindowLongPtr(about.GetHwnd(), GWL_EXSTYLE);
        ASSERT_TRUE(Platform::PostMessage(about.GetHwnd(), WM_SYSCOMMAND, 0xF060, 0));
    });
    {
        About dialog;
        dialog.DoModal(nullptr);
    }
    About::SetOnOpenedForTest({});
    EXPECT_EQ(opened.right - opened.left, 500);
    EXPECT_EQ(opened.bottom - opened.top, 350);
    EXPECT_EQ(resized.right - resized.left, 640);
    EXPECT_EQ(resized.bottom - resized.top, 480);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    app.Exit();
}

// The key messages that got past the dialog's message loop to its window
// procedure, recorded by a procedure put in front of it.
std::vector<std::pair<UINT, WPARAM>> g_keysReached;
WNDPROC g_dialogProc = nullptr;

LRESULT RecordKeys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsKeyMessage(message)) {
        g_keysReached.emplace_back(message, wParam);
    }
    return Platform::CallWindowProc(g_dialogProc, hwnd, message, wParam, lParam);
}

TEST_F(AboutKeysTest, BrowserKeysAreSwallowedAndCloseEndsTheDialogThroughItsSystemCommand)
{
    App app([](App& a) { return std::make_unique<Product>(&a); });
    app.Init();
    using Key = std::pair<UINT, WPARAM>;
    // Escape and the keypad's plus and minus go to the dialog's own filter;
    // Ctrl, the OEM plus and minus (also released or typed), a released
    // browser key and the zoom key to the page's; F5, Scroll Lock and a
    // pressed browser key to both.
    const std::vector<Key> swallowed{{WM_KEYDOWN, 27},  {WM_KEYDOWN, 107}, {WM_KEYDOWN, 109}, {WM_KEYDOWN, 116},
                                     {WM_KEYDOWN, 17},  {WM_KEYDOWN, 145}, {WM_KEYUP, 187},   {WM_CHAR, 189},
                                     {WM_KEYDOWN, 166}, {WM_KEYUP, 172},   {WM_KEYDOWN, 251}};
    const std::vector<Key> passed{{WM_KEYDOWN, 65}, {WM_CHAR, 65}, {WM_KEYUP, 116}, {WM_KEYUP, 27}};
    g_keysReached.clear();
    std::vector<LONG_PTR> handled;
    About::SetOnOpenedForTest([&](About& about) {
        g_dialogProc = reinterpret_cast<WNDPROC>(Platform::SetWindowLongPtr(
            about.GetHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordKeys)));
        ASSERT_NE(g_dialogProc, nullptr);
        // The keys go through the dialog's own loop, then the presenter's "close".
        for (const std::vector<Key>* keys : {&swallowed, &passed}) {
            for (const auto& [message, key] : *keys) {
                ASSERT_TRUE(Platform::PostMessage(about.GetHwnd(), message, key, 0));
            }
        }
        // A command answers no text; the dialog's end shows that it ran.
        handled.push_back(about.OnPageCall("call", {"this.close", ""}) == "\"\"" ? 1 : 0);
        handled.push_back(about.CallScript("jsUpdate", {}) ? 1 : 0);
    });
    {
        About dialog;
        EXPECT_EQ(dialog.DoModal(nullptr), 2);
        EXPECT_FALSE(dialog.IsShown());
    }
    About::SetOnOpenedForTest({});
    EXPECT_EQ(handled, (std::vector<LONG_PTR>{1, 1}));
    EXPECT_EQ(g_keysReached, passed);
    app.Exit();
}

} // namespace
} // namespace Lumira

// The page window of the dialog: its zoom once the page has loaded and on a DPI change, and its hook.
namespace Lumira {
namespace {

class AboutPageWindowTest : public Testing::ShellTest {};

// The zoom percents the dialog asked of its page so far.
std::vector<std::string> PageCalls(const About& about, const std::string& function)
{
    std::vector<std::string> calls;
    for (const std::string& event : about.Host()->Events()) {
        const auto json = nlohmann::json::parse(event);
        if (json.value("call", "") == function) {
            calls.push_back(json["args"].at(0).get<std::string>());
        }
    }
    return calls;
}

TEST_F(AboutPageWindowTest, ThePageIsZoomedWhenItLoadsAndAgainOnTheMonitorItMovesTo)
{
    // The second monitor, right of the first, at 150 percent.
    ASSERT_TRUE(Platform::SetCurrentMachine(Simulators::MakeTwoMonitorMachine()));
    Platform::VirtualDesktop desktop;
    desktop.monitorDpi.push_back({"\\\\.\\DISPLAY2", 144});
    ASSERT_TRUE(Platform::SetCurrentDesktop(desktop));
    Platform::InstallShcoreModule();
    App app([](App& a) { return std::make_unique<Product>(&a); });
    app.Init();
    std::vector<std::string> loaded, moved, told;
    bool hooked = false;
    LRESULT touch = 0;
    HWND window = nullptr;
    About::SetOnOpenedForTest([&](About& about) {
        window = about.GetHwnd();
        loaded = PageCalls(about, "jsZoom");
        hooked = IsPageWindowHooked(window) &&
                 Platform::GetWindowLongPtr(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&PageWindowProc);
        touch = Platform::SendMessage(window, WM_TOUCH, 1, 0);
        ASSERT_TRUE(Platform::SetWindowPos(window, nullptr, 2200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
        static_cast<void>(Platform::SendMessage(window, WM_DPICHANGED, 0, 0));
        moved = PageCalls(about, "jsZoom");
        told = PageCalls(about, "dpi_changed");
        ASSERT_TRUE(Platform::PostMessage(window, WM_SYSCOMMAND, 0xF060, 0));
    });
    {
        About dialog;
        dialog.DoModal(nullptr);
    }
    About::SetOnOpenedForTest({});
    EXPECT_EQ(loaded, std::vector<std::string>{"100"});
    EXPECT_TRUE(hooked);
    EXPECT_FALSE(IsPageWindowHooked(window)) << "the ended dialog leaves no hook behind";
    EXPECT_EQ(touch, 1);
    // 150 * 100 / 100 * 100 / 125: the DPI percent over the 125 the pages are drawn for.
    EXPECT_EQ(moved, (std::vector<std::string>{"100", "120"}));
    EXPECT_EQ(told, std::vector<std::string>{"150"});
    app.Exit();
}

} // namespace
} // namespace Lumira
