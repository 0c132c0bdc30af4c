/*
 * Checks how a page's presenter routes keys, carries out window commands, queues script calls and
 * saves cookies. PresenterTest starts an application with a real product, and a presenter is
 * attached to a RecordingGui, which owns a window and notes script calls and zooms instead of
 * running a page. Results come back as returned text, as recorded calls, or from the simulated
 * desktop: window rectangles, posted messages and shell executions. Script calls are queued for
 * the test thread, so a test must pump messages before it reads them. The last part holds the
 * product's worker still while a page sets cookies and counts how often the shared file is
 * replaced.
 */
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/PageScriptMethods.h"
#include "Vistrel/core/shell/Presenter_NorvikAIO.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"
#include "Vistrel/core/tests/CoreTestWindows.h"
#include "Vistrel/plugins/testing/DdcWorkerGate.h"
#include "Vistrel/ui/Cookies.h"
#include "Vistrel/ui/JSJob.h"
#include "Vistrel/ui/viewmodels/AppSyncVM.h"

#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/MouseCapture.h"
#include "Platform/desktop/ShellExecute.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/LayeredWindows.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

namespace Lumira {
namespace {

// A page host with a real window on the test thread: its page calls run when
// the test pumps the thread's messages.
// A top-level window at `rect`, for the commands that place it on the desktop.
HWND MakePopup(const RECT& rect)
{
    // CreateWindowEx below names its class by TestWindowClass and fails unless that class is
    // registered; making and dropping a test window first is the step that prepares it.
    Platform::DestroyWindow(Testing::MakeTestWindow());
    // A popup has no frame, so the window's rectangle is exactly `rect`. The call takes a width
    // and a height, hence the differences: left 100 and right 400 give 300.
    return Platform::CreateWindowEx(0, Testing::TestWindowClass, "", WS_POPUP, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr,
                                    nullptr);
}

RECT RectOf(HWND window)
{
    RECT rect{};
    EXPECT_TRUE(Platform::GetWindowRect(window, &rect));
    return rect;
}

MSG Message(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return msg;
}

RECT PrimaryWorkArea()
{
    RECT work{};
    EXPECT_TRUE(Platform::SystemParametersInfo(Platform::SPI_GETWORKAREA, 0, &work, 0));
    return work;
}

// Counts the logged SetWindowPos operations on one window since the log was last cleared. Placing
// a window during a test's setup counts as well, so clear the log between setup and the command
// under test.
std::size_t MovesOf(HWND window)
{
    std::size_t moves = 0;
    for (const auto& operation : Platform::DesktopOperations()) {
        moves += operation.operation == "SetWindowPos" && operation.hwnd == window ? 1 : 0;
    }
    return moves;
}

// Owns its window: the constructor makes it and the destructor destroys it. A presenter gets only
// a pointer to the gui, so the gui has to be declared before the presenter and outlive it.
struct RecordingGui : IGui {
    RecordingGui() : window(Testing::MakeTestWindow()) {}
    explicit RecordingGui(const RECT& rect) : window(MakePopup(rect)) {}
    ~RecordingGui() override { Platform::DestroyWindow(window); }
    HWND GetHwnd() override { return window; }
    // Writes a call as name(first|second). An empty argument stays visible as an empty place, so
    // js_f with "" and "b" becomes js_f(|b), while a call without arguments becomes js_f().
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
        // A query changes nothing and is left out of `zooms`, so that list holds just the
        // percentages the presenter really set.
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
    // The name becomes part of each answer, so a test can tell which model a key reached and
    // whether the prefix was cut off: "osd:vcp16" against "default:foo.bar".
    explicit EchoViewModel(std::string name) { SetName(std::move(name)); }
    bool GetData(std::string_view key, std::string& out) override
    {
        out = GetName() + ":" + std::string(key);
        return true;
    }
};

// Three models and a second name, enough to show routing without the product's real view models.
// The model called "second" is added under the taken name "osd"; since the tests get "osd:..."
// back, the first one added under a name keeps it.
class RoutingPresenter : public HtmlPresenter {
public:
    void CreateViewModels() override
    {
        // Emptied first because a name already taken keeps its first model: on a second call the
        // old models would otherwise stay.
        ClearViewModels();
        AddViewModel("default", std::make_unique<EchoViewModel>("default"));
        AddViewModel("osd", std::make_unique<EchoViewModel>("osd"));
        AddViewModel("osd", std::make_unique<EchoViewModel>("second"));
        AddSecondName("ddc", "osd");
    }
};

class PresenterTest : public Testing::ShellTest {
protected:
    PresenterTest() : PresenterTest([](App& a) { return std::make_unique<Product>(&a); }) {}
    // Takes the factory so that a derived fixture can run the same tests' setup on a product of
    // its own.
    explicit PresenterTest(App::ProductFactory factory) : app_(std::move(factory))
    {
        app_.Init();
        // Pages made before the presets plug-in is ready are told when it is (a push of their own).
        WaitForPluginReady(app_.GetProduct(), PluginIds::AppSync);
        // The log of shell executions is shared by the whole process; emptied here, it holds just
        // what the test itself opens.
        Platform::ResetShellExecutionsForTest();
    }
    // Presenters are locals of the test bodies, so they are gone before the application ends here.
    // The members follow after this body, the gui first and then the application.
    ~PresenterTest() override { app_.Exit(); }

    // Drops the success flag and returns the text alone. An empty result can therefore mean a
    // refused key, an unknown one or a model with nothing to say.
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
    // The part before the first dot picks the model and is cut off: "osd.vcp16" arrives as
    // "vcp16", and "osd." as an empty key. When no model has that prefix, the default model gets
    // the key uncut. Matching respects case, so "Osd.vcp16" goes to the default one. Keys under
    // "this" are answered by the presenter itself, here without a zoom helper, which gives
    // supported 0 and dpi 0.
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
    // From here a prefix must be allowed by name before its keys resolve; "this" needs no
    // permission.
    presenter.SetState(true);
    EXPECT_EQ(GetData(presenter, "osd.vcp16"), "");
    EXPECT_EQ(GetData(presenter, "this.dpi"), R"({"name":"this.dpi","value":0})");
    // The flag means blocked, so false lets "osd" through and true shuts it out again. The check
    // uses the prefix as the page wrote it: allowing "osd" does not allow "ddc", although both
    // name the same model.
    presenter.SetValue(false, "osd");
    EXPECT_EQ(GetData(presenter, "osd.vcp16"), "osd:vcp16");
    EXPECT_EQ(GetData(presenter, "ddc.vcp16"), "");
    presenter.SetValue(true, "osd");
    EXPECT_EQ(GetData(presenter, "osd.vcp16"), "");
    // Lifting the restriction opens all prefixes again, including "osd", which was blocked by name
    // just before.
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
    // Forgets whatever the step above set, so that the list compared below starts with the first
    // accepted row.
    gui_.zooms.clear();
    const struct {
        const char* value;
        bool applied;
    } cases[] = {{"19", false}, {"20", true},     {" 200%", true}, {"400", true},
                 {"401", false}, {"abc", false}, {"", false},     {"99999999999", false}};
    // The rows share one presenter, and a refused value leaves the zoom as it was: after 400, the
    // four refusals that follow still leave 400 for the query below. The limits 20 and 400 belong
    // to the range, and leading blanks and a trailing percent sign are tolerated.
    for (const auto& c : cases) {
        EXPECT_EQ(presenter->setData("this.zoom", c.value), c.applied) << c.value;
    }
    EXPECT_EQ(gui_.zooms, (std::vector<std::int32_t>{20, 200, 400}));
    EXPECT_TRUE(other.zooms.empty());
    EXPECT_EQ(GetData(*presenter, "this.zoom"), R"({"name":"this.zoom","value":400,"min":20,"max":400,"supported":1})");
    EXPECT_FALSE(presenter->setData("this.Zoom", "100"));
}

TEST_F(PresenterTest, ZoomStepsStopAtTheirLimits)
{
    auto presenter = CreatePresenter(&gui_);
    // A step that would pass a limit is refused whole, not shortened to the limit. The rows fit a
    // factor of 1.2 inwards and 0.8 outwards, cut to whole numbers: 334 gives 400, but 335 would
    // give 402 and stays 335; 25 gives 20, but 24 would give 19 and stays 24.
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
        // The page gets the same empty answer for an opened and a refused link, so only the
        // shell's log can tell them apart.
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
    // Comparing the whole lists also proves the order, that each link is opened once and that its
    // text is handed over unchanged.
    EXPECT_EQ(executed, opened);
}

TEST_F(PresenterTest, CommandsAnswerTheirResultsAndUnknownOnesNothing)
{
    auto presenter = CreatePresenter(&gui_);
    presenter->SetCookie("this.page", "7");
    EXPECT_EQ(presenter->call("this.getcookie", "this.page"), "7");
    EXPECT_EQ(presenter->call("this.is_uwp", ""), "0");
    EXPECT_EQ(presenter->call("this.no_such_command", ""), "");
    // This command has no result either, so its answer looks like that of the unknown one above.
    EXPECT_EQ(presenter->call("this.set_dragdrop_area", "1,2,3,4"), "");
}

TEST_F(PresenterTest, EachWindowCommandPostsItsSystemCommandOrShowsOrHidesTheWindow)
{
    auto presenter = CreatePresenter(&gui_);
    const struct {
        const char* command;
        WPARAM posted;
    } cases[] = {{"this.min_window", 0xF020}, {"this.minimize", 0xF020}, {"this.max_window", 0xF030},
                 {"this.restore_window", 0xF120}, {"this.close", 0xF060}};
    for (const auto& c : cases) {
        EXPECT_EQ(presenter->call(c.command, ""), "") << c.command;
        MSG message;
        // Taking the message off the queue matters: "this.min_window" and "this.minimize" post the
        // same value, and a message left behind would satisfy the next row.
        ASSERT_TRUE(Platform::PeekMessage(&message, gui_.window, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE))
            << c.command;
        EXPECT_EQ(message.wParam, c.posted) << c.command;
    }
    // Showing and hiding act at once, with no message to pump.
    presenter->call("this.show", "");
    EXPECT_TRUE(Platform::IsWindowVisible(gui_.window));
    presenter->call("this.hide", "");
    EXPECT_FALSE(Platform::IsWindowVisible(gui_.window));
    // Command names respect case. The window was hidden just before, so its staying hidden shows
    // that the name was not recognised.
    presenter->call("this.Show", "");
    EXPECT_FALSE(Platform::IsWindowVisible(gui_.window));
}

TEST_F(PresenterTest, WindowCommandsScanTheirNumbersAndThoseAfterTheFirstMismatchStayZero)
{
    const RECT work = PrimaryWorkArea();
    RecordingGui gui(RECT{work.left + 5, work.top + 5, work.left + 305, work.top + 205});
    auto presenter = CreatePresenter(&gui);
    // Puts the zoom at the browser's 100 percent, at which the sizes in the rows reach the window
    // unscaled.
    presenter->GetZoomHelper()->SetDpiZoom(0);
    // Each row starts where the one before it left the window.
    const struct {
        const char* command;
        const char* arguments;
        RECT rect;
    } cases[] = {
        {"this.set_pos", "40,50", {40, 50, 340, 250}},
        {"this.set_pos", " 60px, 70", {60, 0, 360, 200}},
        {"this.set_pos", "x,80", {0, 0, 300, 200}},
        {"this.set_pos", "-30,+40", {-30, 40, 270, 240}},
        // Past the 32-bit range the scan keeps the number's low 32 bits.
        {"this.set_pos", "90,99999999999", {90, 1215752191, 390, 1215752391}},
        {"this.set_pos", "10,20,400,100", {10, 20, 410, 120}},
        {"this.set_pos", "10,20,300 ,100", {10, 20, 310, 20}},
        {"this.resize", "320 ,240", {10, 20, 330, 20}},
        {"this.resize", "320,\t240px", {10, 20, 330, 260}},
        {"this.set_pos", "", {0, 0, 320, 240}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(presenter->call(c.command, c.arguments), "") << c.command << " " << c.arguments;
        const RECT rect = RectOf(gui.window);
        EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
                  (std::vector<LONG>{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}))
            << c.command << " " << c.arguments;
    }
}

TEST_F(PresenterTest, WindowCommandsAtTheEdgesOfTheNumbersHoldTheWindowsEdgesToTheRange)
{
    constexpr LONG Max = std::numeric_limits<LONG>::max();
    constexpr LONG Min = std::numeric_limits<LONG>::min();
    const RECT start{10, 20, 330, 260};
    // The unsigned sizes reach the window as signed ones: 4294967295 is -1,
    // 2147483648 the least. `zoomed` is the window at a user zoom of 400.
    const struct {
        RECT from;
        const char* command;
        const char* arguments;
        RECT plain;
        RECT zoomed;
    } cases[] = {
        {start, "this.set_pos", "2147483647,0", {Max, 0, Max, 240}, {Max, 0, Max, 240}},
        {start, "this.set_pos", "-2147483648,-2147483648,4294967295,4294967295", {Min, Min, Min, Min},
         {Min, Min, Min, Min}},
        {start, "this.set_pos", "0,0,4294967295,1", {0, 0, -1, 1}, {0, 0, -4, 4}},
        {start, "this.set_pos", "2147483647,2147483647,2147483647,2147483647", {Max, Max, Max, Max},
         {Max, Max, Max, Max}},
        {{Min, Min, Min + 320, Min + 240}, "this.resize", "4294967295,4294967295", {Min, Min, Min, Min},
         {Min, Min, Min, Min}},
        {start, "this.resize", "4294967295,4294967295", {10, 20, 9, 19}, {10, 20, 6, 16}},
        {{100, 100, 420, 340}, "this.resize", "2147483647,2147483647", {100, 100, Max, Max}, {100, 100, Max, Max}},
        {{-10, -20, 310, 220}, "this.resize", "2147483648,2147483648", {-10, -20, Min, Min}, {-10, -20, Min, Min}},
        // A window a page sized to the least size, placed by the commands that
        // place a window by its size: no sum wraps, the size goes with it.
        {{0, 0, Min, Min}, "this.center", "", {1073742784, 1073742424, -1073740864, -1073741224},
         {1073742784, 1073742424, -1073740864, -1073741224}},
        {{0, 0, Min, Min}, "this.tasktray_update", "", {Max, Max, -1, -1}, {Max, Max, -1, -1}},
        {{0, 0, Min, Min}, "this.adjust_pos", "", {0, 0, Min, Min}, {0, 0, Min, Min}},
    };
    // Without a zoom helper sizes are taken as they come, which gives the `plain` column. Both
    // presenters drive the same window, one after the other.
    HtmlPresenter bare;
    bare.Attach(&gui_);
    auto zoomed = CreatePresenter(&gui_);
    zoomed->GetZoomHelper()->SetDpiZoom(0);
    ASSERT_TRUE(zoomed->setData("this.zoom", "400"));
    for (const auto& [presenter, road] : {std::pair<HtmlPresenter*, const char*>{&bare, "without a zoom helper"},
                                          {zoomed.get(), "zoomed"}}) {
        for (const auto& c : cases) {
            // Each row puts the window at its own start, so a row does not depend on the one
            // before it.
            ASSERT_TRUE(Platform::SetWindowPos(gui_.window, nullptr, c.from.left, c.from.top,
                                               c.from.right - c.from.left, c.from.bottom - c.from.top, SWP_NOZORDER));
            EXPECT_EQ(presenter->call(c.command, c.arguments), "");
            const RECT rect = RectOf(gui_.window);
            const RECT& expected = presenter == &bare ? c.plain : c.zoomed;
            EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
                      (std::vector<LONG>{expected.left, expected.top, expected.right, expected.bottom}))
                << road << ": " << c.command << " " << c.arguments;
        }
    }
}

TEST_F(PresenterTest, ABroadcastCallsItsFunctionOnEveryPageWithItsPieces)
{
    RecordingGui other;
    auto presenter = CreatePresenter(&gui_);
    auto second = CreatePresenter(&other);
    // The first piece names the function and the rest are its arguments, with empty pieces kept:
    // "js_f,,b" calls js_f with "" and "b".
    presenter->call("this.broadcast", "js_f,,b");
    presenter->call("this.broadcast", "js_g");
    // Reaches no page, as the lists below show: unlike the two calls above, this name does not
    // begin with "js_".
    presenter->call("this.broadcast", "refresh,1");
    Testing::PumpMessages();
    EXPECT_EQ(gui_.calls, (std::vector<std::string>{"js_f(|b)", "js_g()"}));
    EXPECT_EQ(other.calls, gui_.calls);
}

TEST_F(PresenterTest, UpdatesOfOneCodeCollapseBehindABusyThreadAndOthersAllArrive)
{
    auto presenter = CreatePresenter(&gui_);
    // Nothing runs until the messages are pumped, so the three updates wait together as they would
    // behind a busy page thread. An update takes the place of the waiting one when that has the
    // same code, which leaves just the newest text, "c".
    presenter->UpdateValue(16, 1, "a");
    presenter->UpdateValue(16, 2, "b");
    presenter->UpdateValue(16, 3, "c");
    Testing::PumpMessages();
    EXPECT_EQ(gui_.calls, std::vector<std::string>{"update_Data(c)"});

    gui_.calls.clear();
    // Here the codes alternate, so no update directly follows another of its own code, and none is
    // merged; the page sees all of them in order. UpdateData carries no code, so even two equal
    // texts both arrive.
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
    // Kept as a cookie under its full name and never sent to the page, whereas dpi_changed is an
    // ordinary script call.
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
    // The job is already queued when its page goes; it still runs during the pump, but has to find
    // its link to the gui dead.
    presenter.reset();
    Testing::PumpMessages();
    EXPECT_TRUE(gui_.calls.empty());

    // The same rule on the job alone, without a queue: once the owner of the link is gone, running
    // the job reports false and calls nothing, although the gui itself still exists.
    auto link = std::make_unique<WeakLinkOwner<IGui>>(&gui_);
    JSJob job(link->Link(), "update_Data", {"late"});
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
    // Ending the active page leaves no active page at all; the first presenter is not put back in
    // its place, so the call below is refused.
    second.reset();
    EXPECT_FALSE(executor->InvokeOnPresenter(presenter.get(), [](IPresenter2&) {}));
}

// The product as it is while a page ends: the moment before it clears that
// page's presenter, another page calls (on another thread, in the program)
// and becomes the active one.
class CallingMeanwhileProduct : public Product {
public:
    using Product::Product;
    // Runs while a presenter is ending. The other page's call comes before the base method, so by
    // the time the base clears, the active presenter is no longer the one that is ending; the base
    // must then leave it alone.
    void ClearActivePresenter(Object* object) override
    {
        // The exchange empties the field before the call, so this happens once. When the newer
        // page ends later, the method goes straight to the base.
        if (Presenter_NorvikAIO* page = std::exchange(callingPage, nullptr)) {
            static_cast<void>(AnswerPresenterCall(page, "getData", {"this.zoom"}));
        }
        Product::ClearActivePresenter(object);
    }
    // Not owned. Set it just before the older page is dropped; null means the product behaves as
    // usual.
    Presenter_NorvikAIO* callingPage = nullptr;
};

class PresenterEndTest : public PresenterTest {
protected:
    PresenterEndTest() : PresenterTest([](App& a) { return std::make_unique<CallingMeanwhileProduct>(&a); }) {}
    // The cast throws if the application was started with another product, so a wrong factory
    // shows up at once.
    CallingMeanwhileProduct& TheProduct() { return dynamic_cast<CallingMeanwhileProduct&>(*app_.GetProduct()); }
};

TEST_F(PresenterEndTest, APageThatBecomesActiveWhileAnOlderPageEndsStaysActive)
{
    RecordingGui newerGui;
    auto older = CreatePresenter(&gui_);
    auto newer = CreatePresenter(&newerGui);
    // Answering a page's call is what makes it the active one; the check on the older page below
    // proves that before the race is played.
    ASSERT_TRUE(AnswerPresenterCall(older.get(), "getData", {"this.zoom"}));
    IExecute* executor = GetExecutor();
    ASSERT_NE(executor, nullptr);
    ASSERT_TRUE(executor->InvokeOnPresenter(older.get(), {}));

    TheProduct().callingPage = newer.get();
    older.reset();
    EXPECT_EQ(TheProduct().callingPage, nullptr) << "the newer page called while the older one ended";
    // The function is empty because the result alone matters: true means this presenter is the
    // active one.
    EXPECT_TRUE(executor->InvokeOnPresenter(newer.get(), {}));
    auto job = std::make_shared<ActionJob>([](ActionJob&, JobResult&, IWorkToken*) {});
    EXPECT_TRUE(executor->ExecuteOnUi(Delegate(job), nullptr, PostKind::Normal)) << "the UI jobs go to the newer page";

    newer.reset();
    // With the newer page gone too, nobody takes UI jobs, and the same job is refused instead of
    // being kept for a later page.
    EXPECT_FALSE(executor->ExecuteOnUi(Delegate(job), nullptr, PostKind::Normal));
}

TEST_F(PresenterTest, AttachingAgainMakesFreshViewModelsAndDdcNamesTheOsdModel)
{
    auto presenter = CreatePresenter(&gui_);
    ViewModelBase* first = presenter->ViewModel("osd");
    ASSERT_NE(first, nullptr);
    // Comparing pointers shows that "ddc" is a second name for the one model and not a model of
    // its own.
    EXPECT_EQ(presenter->ViewModel("ddc"), first);
    for (const char* name : {"default", "wmibrightness", "volume", "preferences", "display", "appsync", "dp"}) {
        EXPECT_NE(presenter->ViewModel(name), nullptr) << name;
    }
    EXPECT_NE(dynamic_cast<AppSyncVM*>(presenter->ViewModel("appsync")), nullptr);
    // Attaching builds the view models anew, so `first` must not be used after this line. The
    // names are looked up again, and the new address is not compared with the old one, since freed
    // memory may be handed out again.
    presenter->Attach(&gui_);
    EXPECT_NE(presenter->ViewModel("osd"), nullptr);
    EXPECT_EQ(presenter->ViewModel("ddc"), presenter->ViewModel("osd"));
}

TEST_F(PresenterTest, ADragMovesByEachCursorStepAndAJumpOnlyTakesTheNewReference)
{
    RecordingGui gui(RECT{100, 100, 400, 300});
    auto presenter = CreatePresenter(&gui);
    const MSG move = Message(gui.window, WM_MOUSEMOVE);
    EXPECT_FALSE(presenter->PreTranslateMessage(move));
    EXPECT_FALSE(presenter->PreTranslateMessage(Message(gui.window, WM_LBUTTONUP)));

    // The cursor is placed before the drag begins because its position at that moment is the first
    // reference point, 150,150.
    ASSERT_TRUE(Platform::SetCursorPos(150, 150));
    EXPECT_EQ(presenter->call("this.dragmove", ""), "");
    EXPECT_EQ(Platform::GetCapture(), gui.window);
    // Each row moves the window by the cursor's distance from the last reference: from 150,150 to
    // 180,140 is 30,-10, so 100,100 becomes 130,90. A distance of 10001 on either axis moves
    // nothing but still renews the reference, which is why the row after a jump moves by just 5,5.
    // The message carries no coordinates, so they come from the cursor itself.
    const struct {
        POINT cursor;
        POINT topLeft;
    } steps[] = {
        {{180, 140}, {130, 90}},          // by 30, -10
        {{10181, 140}, {130, 90}},        // 10001 in one step: a jump
        {{10186, 145}, {135, 95}},        // from the new reference
        {{20185, 145}, {10134, 95}},      // 9999 is still a step
        {{20185, -9856}, {10134, 95}},    // -10001
        {{20185, -9858}, {10134, 93}},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(Platform::SetCursorPos(step.cursor.x, step.cursor.y));
        EXPECT_TRUE(presenter->PreTranslateMessage(move));
        const RECT rect = RectOf(gui.window);
        EXPECT_EQ((POINT{rect.left, rect.top}), step.topLeft) << step.cursor.x << "," << step.cursor.y;
        EXPECT_EQ(rect.right - rect.left, 300);
        EXPECT_EQ(rect.bottom - rect.top, 200);
    }

    // The button's release ends the drag and lets the zoom follow the monitor.
    gui.calls.clear();
    // The release is not swallowed, so the window still receives it. It also gives back the mouse
    // capture and sends the page exactly one call.
    EXPECT_FALSE(presenter->PreTranslateMessage(Message(gui.window, WM_LBUTTONUP)));
    EXPECT_EQ(Platform::GetCapture(), nullptr);
    EXPECT_EQ(gui.calls.size(), 1u);
    EXPECT_FALSE(presenter->PreTranslateMessage(move));
}

TEST_F(PresenterTest, WindowMessagesReevaluateTheZoomAndOnlyDpiChangesAreSwallowed)
{
    auto presenter = CreatePresenter(&gui_);
    HtmlPresenter bare;
    bare.Attach(&gui_);
    // A DPI change and the presenter's own message are used up here, while the end of a move or
    // resize triggers the same work but goes on to the window. A key does neither. Without a zoom
    // helper there is nothing to work out again, so `bare` lets all four through.
    const struct {
        UINT message;
        bool swallowed;
        bool reevaluated;
        bool bareSwallowed;
    } cases[] = {
        {WM_DPICHANGED, true, true, false}, {HtmlPresenter::ReevaluateDpiMessage, true, true, false},
        {WM_EXITSIZEMOVE, false, true, false}, {WM_KEYDOWN, false, false, false},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so the count below covers one message. The bare presenter shares
        // this gui and therefore has its turn after the count.
        gui_.calls.clear();
        EXPECT_EQ(presenter->PreTranslateMessage(Message(gui_.window, c.message)), c.swallowed) << c.message;
        EXPECT_EQ(gui_.calls.size(), c.reevaluated ? 1u : 0u) << c.message;
        if (c.reevaluated) {
            EXPECT_EQ(gui_.calls[0].rfind("dpi_changed(", 0), 0u);
        }
        EXPECT_EQ(bare.PreTranslateMessage(Message(gui_.window, c.message)), c.bareSwallowed) << c.message;
    }
}

TEST_F(PresenterTest, AdjustPosKeepsTheWindowInsideTheWorkAreaAndMovesOnlyWhenNeeded)
{
    const RECT work = PrimaryWorkArea();
    const LONG width = work.right - work.left;
    const LONG height = work.bottom - work.top;
    RecordingGui gui(RECT{work.left + 10, work.top + 10, work.left + 210, work.top + 110});
    auto presenter = CreatePresenter(&gui);
    // The size is kept in each case. A window too large for the work area is put at its left or
    // top edge: "wider" is width + 20 across, so it cannot fit and begins at work.left. One that
    // fits but sticks out is moved just far enough, as with 200 wide past the right edge, which
    // ends at work.right - 200.
    const struct {
        const char* name;
        RECT rect;
        POINT topLeft;
    } cases[] = {
        {"inside", {work.left + 10, work.top + 10, work.left + 210, work.top + 110}, {work.left + 10, work.top + 10}},
        {"wider", {work.left + 10, work.top + 10, work.left + 30 + width, work.top + 110}, {work.left, work.top + 10}},
        {"left of", {work.left - 50, work.top + 10, work.left + 150, work.top + 110}, {work.left, work.top + 10}},
        {"past the right edge", {work.right - 150, work.top + 10, work.right + 50, work.top + 110},
         {work.right - 200, work.top + 10}},
        {"taller", {work.left + 10, work.top + 10, work.left + 210, work.top + 30 + height}, {work.left + 10, work.top}},
        {"above", {work.left + 10, work.top - 30, work.left + 210, work.top + 70}, {work.left + 10, work.top}},
        {"below", {work.left + 10, work.bottom - 50, work.left + 210, work.bottom + 50},
         {work.left + 10, work.bottom - 100}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Platform::SetWindowPos(gui.window, nullptr, c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                                           c.rect.bottom - c.rect.top, SWP_NOZORDER));
        // The placement above is itself a logged move; cleared here, the log shows whether the
        // command moved the window. A window already in place must not be moved at all.
        Platform::ClearDesktopOperations();
        EXPECT_EQ(presenter->call("this.adjust_pos", ""), "") << c.name;
        const RECT rect = RectOf(gui.window);
        EXPECT_EQ((POINT{rect.left, rect.top}), c.topLeft) << c.name;
        EXPECT_EQ(rect.right - rect.left, c.rect.right - c.rect.left) << c.name;
        EXPECT_EQ(MovesOf(gui.window), (c.topLeft == POINT{c.rect.left, c.rect.top}) ? 0u : 1u) << c.name;
    }
}

TEST_F(PresenterTest, CenterNeverPlacesTheWindowLeftOfOrAboveTheWorkArea)
{
    const RECT work = PrimaryWorkArea();
    const LONG width = work.right - work.left;
    const LONG height = work.bottom - work.top;
    RecordingGui gui(RECT{work.left + 5, work.top + 5, work.left + 205, work.top + 105});
    auto presenter = CreatePresenter(&gui);
    presenter->call("this.center", "");
    RECT rect = RectOf(gui.window);
    EXPECT_EQ((POINT{rect.left, rect.top}), (POINT{work.left + (width - 200) / 2, work.top + (height - 100) / 2}));

    // 100 wider and 50 taller than the work area: plain centring would put the window 50 left of
    // it and 25 above it, so both are held at the area's edge.
    ASSERT_TRUE(Platform::SetWindowPos(gui.window, nullptr, work.left + 5, work.top + 5, width + 100, height + 50,
                                       SWP_NOZORDER));
    presenter->call("this.center", "");
    rect = RectOf(gui.window);
    EXPECT_EQ((POINT{rect.left, rect.top}), (POINT{work.left, work.top}));
    EXPECT_EQ(rect.right - rect.left, width + 100);
}

TEST_F(PresenterTest, TheTrayCornerIsTheBottomRightOfThePrimaryWorkArea)
{
    const RECT work = PrimaryWorkArea();
    RecordingGui gui(RECT{work.left + 5, work.top + 5, work.left + 305, work.top + 205});
    auto presenter = CreatePresenter(&gui);
    presenter->call("this.tasktray_update", "");
    EXPECT_EQ(RectOf(gui.window).right, work.right);
    EXPECT_EQ(RectOf(gui.window).bottom, work.bottom);
    EXPECT_EQ(RectOf(gui.window).right - RectOf(gui.window).left, 300);
    // The zoom was re-evaluated where the window now is.
    ASSERT_FALSE(gui.calls.empty());
    EXPECT_EQ(gui.calls.back().rfind("dpi_changed(", 0), 0u);

    // Moves the window away first, so that its arrival in the corner is the next command's doing.
    // That command also sets a size of 400 by 300, while the update above kept the window's own
    // 300 width.
    ASSERT_TRUE(Platform::SetWindowPos(gui.window, nullptr, work.left, work.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    presenter->call("this.tasktray_corner", "");
    EXPECT_EQ(RectOf(gui.window).left, work.right - 400);
    EXPECT_EQ(RectOf(gui.window).top, work.bottom - 300);
    EXPECT_EQ(RectOf(gui.window).right, work.right);
    EXPECT_EQ(RectOf(gui.window).bottom, work.bottom);
}

TEST_F(PresenterTest, DisplayAndDpiChangesPostTheReevaluationToTheWindowUntilThePresenterEnds)
{
    // Without view models no display plug-in is made to hear the display change too.
    auto presenter = std::make_unique<HtmlPresenter>();
    presenter->Attach(&gui_);
    presenter->SetZoomHelper(std::make_unique<HtmlDlgZoomHelper>(&gui_));
    // Takes all waiting re-evaluation messages off the window's queue and returns their two
    // parameters, so each check sees just what came since the last one.
    const auto posted = [this] {
        std::vector<std::pair<WPARAM, LPARAM>> messages;
        MSG msg;
        while (Platform::PeekMessage(&msg, gui_.window, HtmlPresenter::ReevaluateDpiMessage,
                                     HtmlPresenter::ReevaluateDpiMessage, PM_REMOVE)) {
            messages.emplace_back(msg.wParam, msg.lParam);
        }
        return messages;
    };
    // The DPI change is passed on with both parameters intact, whereas the display change below is
    // posted with zeros in place of its own.
    const WmNotificationArgs dpi(WM_DPICHANGED, 0x00900090, 1234);
    GetProduct()->OnSystemEvent(SystemEventId::DpiChanged, &dpi);
    EXPECT_EQ(posted(), (std::vector<std::pair<WPARAM, LPARAM>>{{0x00900090, 1234}}));
    const WmNotificationArgs display(WM_DISPLAYCHANGE, 32, 0x04380780);
    GetProduct()->OnSystemEvent(SystemEventId::DisplayChange, &display);
    EXPECT_EQ(posted(), (std::vector<std::pair<WPARAM, LPARAM>>{{0, 0}}));
    GetProduct()->OnSystemEvent(SystemEventId::SettingChange, &display);
    EXPECT_TRUE(posted().empty());

    // Ending the presenter has to end its subscription as well; otherwise the same event would
    // still post to the window, which lives on.
    presenter.reset();
    GetProduct()->OnSystemEvent(SystemEventId::DpiChanged, &dpi);
    EXPECT_TRUE(posted().empty());
}

TEST_F(PresenterTest, ThePreferencesSetTheWindowsAlphaAndTopMostState)
{
    RecordingGui gui(RECT{10, 10, 210, 110});
    auto presenter = CreatePresenter(&gui);
    auto* preferences = PluginAs<IPreference>(GetProduct(), PluginIds::Preferences);
    ASSERT_NE(preferences, nullptr);
    const auto exStyle = [&gui] { return static_cast<DWORD>(Platform::GetWindowLongPtr(gui.window, GWL_EXSTYLE)); };

    // An alpha below 255 needs the layered style; at 255 the window is opaque and the style is
    // taken off again, not kept with a full alpha.
    preferences->SetTransparency(128);
    EXPECT_NE(exStyle() & WS_EX_LAYERED, 0u);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(Platform::GetLayeredWindowAttributes(gui.window, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, LWA_ALPHA);
    preferences->SetTransparency(255);
    EXPECT_EQ(exStyle() & WS_EX_LAYERED, 0u);

    preferences->SetAlwaysOnTop(true);
    EXPECT_NE(exStyle() & WS_EX_TOPMOST, 0u);
    // Changing the top-most state must not move the window, so its left edge is still the 10 it
    // began with.
    EXPECT_EQ(RectOf(gui.window).left, 10);
    preferences->SetAlwaysOnTop(false);
    EXPECT_EQ(exStyle() & WS_EX_TOPMOST, 0u);

    // Other names change nothing.
    const DataEventArgs other("run_at_startup");
    GetProduct()->RaiseData(PluginIds::Preferences, &other);
    EXPECT_EQ(exStyle() & (WS_EX_TOPMOST | WS_EX_LAYERED), 0u);
}

TEST_F(PresenterTest, GetDataGivesTheViewModelsTextEvenWhenItAnswersFalse)
{
    auto presenter = CreatePresenter(&gui_);
    // The volume view model answers false for a key it does not know, with no text.
    EXPECT_EQ(AnswerPresenterCall(presenter.get(), "getData", {"volume.no_such_key"}), R"("")");
    EXPECT_EQ(AnswerPresenterCall(presenter.get(), "getData", {"this.nothing"}), R"("")");
    EXPECT_EQ(AnswerPresenterCall(nullptr, "getData", {"volume.no_such_key"}), "null");
}

TEST_F(PresenterTest, ThePartitionPageKeepsItsPrefixWhileThePresenterIsRestricted)
{
    auto presenter = CreatePresenter(&gui_);
    const std::string open = GetData(*presenter, "dp.template");
    // Both keys must answer something before the restriction; otherwise the empty answer expected
    // for the preferences below would prove nothing.
    ASSERT_FALSE(open.empty());
    ASSERT_FALSE(GetData(*presenter, "preferences.transparency").empty());
    presenter->SetState(true);
    EXPECT_EQ(GetData(*presenter, "dp.template"), open);
    EXPECT_EQ(GetData(*presenter, "preferences.transparency"), "");
}

// Counts the times files in a folder are replaced: each atomic write renames
// its temporary over the file. Unread events alike in a row are merged into
// one, so the temporary's moving away is watched too and keeps each apart.
class FileReplacements {
public:
    // Non-blocking, so that reading an empty queue returns at once and ends the loop in `Of`
    // instead of waiting for the next event.
    explicit FileReplacements(const std::filesystem::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0) << folder;
    }
    ~FileReplacements() { ::close(fd_); }
    // Not copyable: a copy would close the same descriptor a second time.
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    // So far, of the file of that name.
    std::size_t Of(std::string_view name)
    {
        // The events are read in place through a pointer to inotify_event, so the buffer needs
        // that type's alignment.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_MOVED_TO) != 0 && event->len != 0 && name == event->name) {
                    ++counts_[std::string(name)];
                }
                // Events vary in length: the fixed header is followed by `len` bytes of name,
                // padding included. Stepping by the header alone would land inside the name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return counts_[std::string(name)];
    }

private:
    int fd_;
    std::map<std::string, std::size_t> counts_;
};

struct CookieBurst {
    const char* what;
    // The page's "setCookie" calls, back to back.
    std::vector<std::pair<const char*, const char*>> sets;
    // Number of times the shared file is replaced: 1 for a burst with any shared cookie, 0 when
    // all names begin with "this.".
    std::size_t writes;
    // The cookies of the shared file afterwards, when it was written.
    std::vector<std::string> saved;
    // Lets the test framework print the burst's name in place of its raw bytes.
    friend void PrintTo(const CookieBurst& burst, std::ostream* out) { *out << burst.what; }
};

class CookieSaveTest : public PresenterTest, public ::testing::WithParamInterface<CookieBurst> {
protected:
    // The cookie elements of the shared file, one a line.
    static std::vector<std::string> CookieLines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (const auto start = line.find("<cookie"); start != std::string::npos) {
                lines.push_back(line.substr(start));
            }
        }
        return lines;
    }
};

TEST_P(CookieSaveTest, ThePagesSharedCookiesAreWrittenOncePerBurstAndItsOwnNever)
{
    const CookieBurst& burst = GetParam();
    auto presenter = CreatePresenter(&gui_);
    IProduct* product = GetProduct();
    auto* worker = dynamic_cast<IExecute*>(product);
    auto* storage = dynamic_cast<IStorage*>(product);
    ASSERT_NE(worker, nullptr);
    ASSERT_NE(storage, nullptr);
    std::string folder;
    ASSERT_TRUE(storage->GetDataFolder(IStorage::UserDataFolder, folder));
    const auto mapped = Platform::MapWindowsPath(folder);
    ASSERT_TRUE(mapped);
    // Watching begins before the first cookie is set; a replacement made earlier would go unseen.
    FileReplacements replaced(*mapped);

    // The page calls while the product's worker is busy, so its saves queue up back to back.
    std::promise<void> open = Testing::HoldWorkerWith([&](const std::shared_ptr<Testing::GateJob>& gate) {
        EXPECT_TRUE(worker->ExecuteAsync(Delegate(gate), nullptr, PostKind::Priority));
    });
    // In the burst "RemovalAmongThePagesOwn" "lang" and "theme" are shared, "this.tab" stays with
    // the page, and the empty value takes "lang" away again; one write then holds "theme" alone.
    // The name "*" with an empty value removes all shared cookies, which is still one write and
    // leaves a file without cookie elements.
    for (const auto& [name, value] : burst.sets) {
        EXPECT_EQ(AnswerPresenterCall(presenter.get(), "setCookie", {name, value}), "null") << name;
    }
    // Lets the worker go on, with the whole burst already waiting.
    open.set_value();
    std::shared_ptr<IWorkToken> drained;
    // An empty job queued behind the saves: once it has run they have too, so the count and the
    // file below are final.
    ASSERT_TRUE(worker->ExecuteAsync(Delegate(std::make_shared<ActionJob>([](auto&, auto&, auto*) {})), &drained,
                                     PostKind::Normal));
    drained->Wait(-1);

    EXPECT_EQ(replaced.Of(Cookies::FileName), burst.writes);
    const auto file = Platform::ReadWholeFile(*mapped / Cookies::FileName);
    if (burst.writes == 0) {
        // The count of zero is backed up by the file itself, which must not exist at all.
        EXPECT_FALSE(file) << "the page's own cookies are kept in no file";
    } else {
        ASSERT_TRUE(file);
        EXPECT_EQ(CookieLines(*file), burst.saved);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CookieSaveTest,
    ::testing::Values(
        CookieBurst{"SharedName", {{"lang", "de"}}, 1, {R"(<cookie key="lang" value="de" />)"}},
        CookieBurst{"PagesOwnName", {{"this.tab", "2"}, {"this.tab", "3"}}, 0, {}},
        CookieBurst{"BurstOfSharedNames",
                    {{"lang", "de"}, {"theme", "dark"}, {"lang", "fr"}},
                    1,
                    {R"(<cookie key="lang" value="fr" />)", R"(<cookie key="theme" value="dark" />)"}},
        CookieBurst{"RemovalAmongThePagesOwn",
                    {{"lang", "de"}, {"this.tab", "2"}, {"theme", "dark"}, {"lang", ""}},
                    1,
                    {R"(<cookie key="theme" value="dark" />)"}},
        CookieBurst{"SharedOnesCleared", {{"lang", "de"}, {"theme", "dark"}, {"*", ""}}, 1, {}}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace Lumira
