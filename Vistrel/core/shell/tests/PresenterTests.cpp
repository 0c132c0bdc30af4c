#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/Presenter_NorvikAIO.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"
#include "Vistrel/core/tests/CoreTestWindows.h"
#include "Vistrel/ui/JSJob.h"

#include "Platform/desktop/ShellExecute.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

// A page host with a real window on the test thread: its page calls run when
// the test pumps the thread's messages.
struct RecordingGui : IGui {
    RecordingGui() : window(Testing::MakeTestWindow()) {}
    ~RecordingGui() override { Platform::DestroyWindow(window); }
    HWND GetHwnd() override { return window; }
    bool CallScript(const std::string& function, const std::vector<std::string>& args) override
    {
        std::string call = function + "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            call += (i == 0 ? "" : "|") + args[i];
        }
        calls.push_back(call + ")");
        return true;
    }
    // 0 asks for the browser's own zoom, 100 here.
    std::int32_t Zoom(std::int32_t percent) override
    {
        if (percent == 0) {
            return 100;
        }
        zooms.push_back(percent);
        return percent;
    }
    HWND window;
    std::vector<std::string> calls;
    std::vector<std::int32_t> zooms;
};

// Answers every key with its own name and the key it was given.
class EchoViewModel : public ViewModelBase {
public:
    explicit EchoViewModel(std::string name) { SetName(std::move(name)); }
    bool GetData(std::string_view key, std::string& out) override
    {
        out = GetName() + ":" + std::string(key);
        return true;
    }
};

class RoutingPresenter : public HtmlPresenter {
public:
    void CreateViewModels() override
    {
        ClearViewModels();
        AddViewModel("default", std::make_unique<EchoViewModel>("default"));
        AddViewModel("osd", std::make_unique<EchoViewModel>("osd"));
        AddViewModel("osd", std::make_unique<EchoViewModel>("second"));
        AddSecondName("ddc", "osd");
    }
};

class PresenterTest : public Testing::ShellTest {
protected:
    PresenterTest() : app_([](App& a) { return std::make_unique<Product>(&a); })
    {
        app_.Init();
        Platform::ResetShellExecutionsForTest();
    }
    ~PresenterTest() override { app_.Exit(); }

    static std::string GetData(HtmlPresenter& presenter, std::string_view key)
    {
        std::string out;
        static_cast<void>(presenter.getData(key, out));
        return out;
    }

    App app_;
    RecordingGui gui_;
};

TEST_F(PresenterTest, KeysReachTheViewModelOfTheirPrefixElseDefaultWhole)
{
    RoutingPresenter presenter;
    presenter.Attach(&gui_);
    const struct {
        const char* key;
        const char* answer;
    } cases[] = {
        {"osd.vcp16", "osd:vcp16"},       {"ddc.vcp16", "osd:vcp16"},  {"foo.bar", "default:foo.bar"},
        {"foo", "default:foo"},           {"Osd.vcp16", "default:Osd.vcp16"}, {"osd.", "osd:"},
        {"this.zoom", R"({"name":"this.zoom","supported":0})"}, {"this.dpi", R"({"name":"this.dpi","value":0})"},
        {"this.nothing", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetData(presenter, c.key), c.answer) << c.key;
    }
}

TEST_F(PresenterTest, WhileRestrictedOnlyAllowedPrefixesAndThisResolve)
{
    RoutingPresenter presenter;
    presenter.Attach(&gui_);
    presenter.SetState(true);
    EXPECT_EQ(GetData(presenter, "osd.vcp16"), "");
    EXPECT_EQ(GetData(presenter, "this.dpi"), R"({"name":"this.dpi","value":0})");
    presenter.SetValue(false, "osd");
    EXPECT_EQ(GetData(presenter, "osd.vcp16"), "osd:vcp16");
    EXPECT_EQ(GetData(presenter, "ddc.vcp16"), "");
    presenter.SetValue(true, "osd");
    EXPECT_EQ(GetData(presenter, "osd.vcp16"), "");
    presenter.SetState(false);
    EXPECT_EQ(GetData(presenter, "ddc.vcp16"), "osd:vcp16");
}

TEST_F(PresenterTest, ZoomIsSetOnlyFromTwentyToFourHundredAndOnlyOnItsOwnPage)
{
    RecordingGui other;
    auto presenter = CreatePresenter(&gui_);
    auto second = CreatePresenter(&other);
    // As the host does once the page has loaded: the page at the browser's zoom.
    presenter->GetZoomHelper()->SetDpiZoom(0);
    gui_.zooms.clear();
    const struct {
        const char* value;
        bool applied;
    } cases[] = {{"19", false}, {"20", true}, {"400", true}, {"401", false}, {"abc", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(presenter->setData("this.zoom", c.value), c.applied) << c.value;
    }
    EXPECT_EQ(gui_.zooms, (std::vector<std::int32_t>{20, 400}));
    EXPECT_TRUE(other.zooms.empty());
    EXPECT_EQ(GetData(*presenter, "this.zoom"), R"({"name":"this.zoom","value":400,"min":20,"max":400,"supported":1})");
    EXPECT_FALSE(presenter->setData("this.Zoom", "100"));
}

TEST_F(PresenterTest, ZoomStepsStopAtTheirLimits)
{
    auto presenter = CreatePresenter(&gui_);
    const struct {
        const char* start;
        const char* command;
        std::int32_t after;
    } cases[] = {{"334", "this.zoom_in", 400}, {"335", "this.zoom_in", 335}, {"25", "this.zoom_out", 20},
                 {"24", "this.zoom_out", 24}};
    for (const auto& c : cases) {
        ASSERT_TRUE(presenter->setData("this.zoom", c.start));
        presenter->call(c.command, "");
        EXPECT_EQ(presenter->GetZoomHelper()->GetZoom(), c.after) << c.start << " " << c.command;
    }
}

TEST_F(PresenterTest, OnlyAbsoluteWebLinksReachTheShell)
{
    auto presenter = CreatePresenter(&gui_);
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://support.example/a?b=1", true}, {"HTTP://support.example", true}, {"file:///x", false},
        {"C:\\Windows\\system32\\cmd.exe", false}, {"javascript:alert(1)", false}, {"http://", false},
        {"https:///path", false}, {"https://a.example/ -x", false}, {"", false},
    };
    std::vector<std::string> opened;
    for (const auto& c : cases) {
        EXPECT_EQ(presenter->call("this.link", c.url), "") << c.url;
        if (c.opened) {
            opened.emplace_back(c.url);
        }
    }
    std::vector<std::string> executed;
    for (const auto& execution : Platform::ShellExecutions()) {
        EXPECT_EQ(execution.verb, "open");
        executed.push_back(execution.file);
    }
    EXPECT_EQ(executed, opened);
}

TEST_F(PresenterTest, CommandsAnswerTheirResultsAndUnknownOnesNothing)
{
    auto presenter = CreatePresenter(&gui_);
    presenter->SetCookie("this.page", "7");
    EXPECT_EQ(presenter->call("this.getcookie", "this.page"), "7");
    EXPECT_EQ(presenter->call("this.is_uwp", ""), "0");
    EXPECT_EQ(presenter->call("this.no_such_command", ""), "");
    EXPECT_EQ(presenter->call("this.set_dragdrop_area", "1,2,3,4"), "");
}

TEST_F(PresenterTest, ABroadcastCallsItsFunctionOnEveryPageWithItsPieces)
{
    RecordingGui other;
    auto presenter = CreatePresenter(&gui_);
    auto second = CreatePresenter(&other);
    presenter->call("this.broadcast", "js_f,,b");
    presenter->call("this.broadcast", "js_g");
    presenter->call("this.broadcast", "refresh,1");
    Testing::PumpMessages();
    EXPECT_EQ(gui_.calls, (std::vector<std::string>{"js_f(|b)", "js_g()"}));
    EXPECT_EQ(other.calls, gui_.calls);
}

TEST_F(PresenterTest, UpdatesOfOneCodeCollapseBehindABusyThreadAndOthersAllArrive)
{
    auto presenter = CreatePresenter(&gui_);
    presenter->UpdateValue(16, 1, "a");
    presenter->UpdateValue(16, 2, "b");
    presenter->UpdateValue(16, 3, "c");
    Testing::PumpMessages();
    EXPECT_EQ(gui_.calls, std::vector<std::string>{"update_Data(c)"});

    gui_.calls.clear();
    presenter->UpdateValue(16, 1, "a");
    presenter->UpdateValue(18, 1, "b");
    presenter->UpdateValue(16, 2, "c");
    presenter->UpdateValue(18, 2, "d");
    presenter->UpdateData("e");
    presenter->UpdateData("e");
    Testing::PumpMessages();
    EXPECT_EQ(gui_.calls, (std::vector<std::string>{"update_Data(a)", "update_Data(b)", "update_Data(c)",
                                                   "update_Data(d)", "update_Data(e)", "update_Data(e)"}));
}

TEST_F(PresenterTest, DdcChangedStaysAPageCookieAndOtherFunctionsReachThePage)
{
    auto presenter = CreatePresenter(&gui_);
    presenter->Call("this.ddc_changed", "1");
    presenter->Call("dpi_changed", "120");
    Testing::PumpMessages();
    std::string value;
    EXPECT_TRUE(presenter->GetCookie("this.ddc_changed", value));
    EXPECT_EQ(value, "1");
    EXPECT_EQ(gui_.calls, std::vector<std::string>{"dpi_changed(120)"});
}

TEST_F(PresenterTest, AJobOutlivingItsPageCallsNothing)
{
    auto presenter = CreatePresenter(&gui_);
    presenter->UpdateData("queued");
    presenter.reset();
    Testing::PumpMessages();
    EXPECT_TRUE(gui_.calls.empty());

    auto link = std::make_shared<GuiLink>(&gui_);
    JSJob job(link, "update_Data", {"late"});
    link.reset();
    EXPECT_FALSE(WorkResultImpl<bool>::Parse(job.Execute(nullptr)));
    EXPECT_TRUE(gui_.calls.empty());
}

TEST_F(PresenterTest, ThePageThatCalledLastTakesTheUiJobsUntilItEnds)
{
    RecordingGui other;
    auto presenter = CreatePresenter(&gui_);
    auto second = CreatePresenter(&other);
    GetProduct()->SetActivePresenter(second.get());
    IExecute* executor = GetExecutor();
    ASSERT_NE(executor, nullptr);
    EXPECT_TRUE(executor->InvokeOnPresenter(second.get(), [](IPresenter2&) {}));
    second.reset();
    EXPECT_FALSE(executor->InvokeOnPresenter(presenter.get(), [](IPresenter2&) {}));
}

TEST_F(PresenterTest, AttachingAgainMakesFreshViewModelsAndDdcNamesTheOsdModel)
{
    auto presenter = CreatePresenter(&gui_);
    ViewModelBase* first = presenter->ViewModel("osd");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(presenter->ViewModel("ddc"), first);
    for (const char* name : {"default", "wmibrightness", "volume", "preferences", "display", "appsync", "dp"}) {
        EXPECT_NE(presenter->ViewModel(name), nullptr) << name;
    }
    presenter->Attach(&gui_);
    EXPECT_NE(presenter->ViewModel("osd"), nullptr);
    EXPECT_EQ(presenter->ViewModel("ddc"), presenter->ViewModel("osd"));
}

} // namespace
} // namespace Lumira
