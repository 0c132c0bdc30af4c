/*
 * Runs the product's page dialogs against a live page host, with test tabs standing in for browser
 * pages. Dialogs belong to the test thread, while page calls arrive over HTTP from other threads
 * and are carried to it as sent messages, so the test must keep pumping while it waits. The tests
 * follow a dialog from the opening of its page's stream to its end, and check its presenter,
 * window messages, zoom, touch hook and script calls.
 */
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/PageDialog.h"
#include "Vistrel/core/shell/PageHostStop.h"
#include "Vistrel/core/shell/Presenter_NorvikAIO.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"
#include "Vistrel/core/tests/CoreTestWindows.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/ui/PageHooks.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/desktop/GestureConfig.h"
#include "Platform/desktop/TouchInput.h"
#include "Platform/desktop/Window.h"

#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/MouseCapture.h"
#include "Platform/htmlhost/testing/HttpClient.h"
#include "Platform/htmlhost/testing/PageTab.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace Lumira {
namespace {

// The dialogs live on this thread: it takes the host's sent messages until
// `done` holds (bounded, so a host that never sends fails the test).
template <class Done>
bool PumpUntil(Done done)
{
    // A steady clock keeps the ten-second limit unaffected by changes to the system time. The
    // condition is tested before the limit, so one that already holds succeeds without pumping.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        // Gives up the time slice only when no message was handled, so a busy queue is drained
        // without pause.
        if (Testing::PumpMessages() == 0) {
            std::this_thread::yield();
        }
    }
    return true;
}

// Starts the product and the host for each test, and offers Call for requests that need this
// thread to answer them.
class PageDialogTest : public Testing::ShellTest {
protected:
    // The product starts first, then the dialogs are attached, and only then does the host accept
    // pages, so that a page arriving at once finds both ready. GoogleTest's fatal assertions
    // cannot be used in a constructor, hence EXPECT_TRUE.
    PageDialogTest() : app_([](App& a) { return std::make_unique<Product>(&a); })
    {
        app_.Init();
        PageDialogs::Attach(host_);
        EXPECT_TRUE(host_.Start({}, {}));
    }
    ~PageDialogTest() override
    {
        // Undoes the constructor in reverse. The host is stopped while messages are pumped,
        // because its threads may still be waiting for this one to answer.
        StopPageHostWhilePumping(host_);
        PageDialogs::Detach();
        app_.Exit();
    }

    // A page call from a thread of its own, answered while this thread pumps.
    std::string Call(std::uint64_t page, const std::string& body)
    {
        // The request blocks until the dialog's thread has answered. Made from this thread it
        // would wait for itself, so it runs on another one.
        auto answer = std::async(std::launch::async, [&] {
            Platform::Testing::HttpClient client(host_.Port());
            auto response = client.Post(
                "/call", {{"X-Host-Token", host_.Token()}, {"X-Page-Id", std::to_string(page)}}, body,
                "application/json");
            return response ? std::to_string(response->status) + " " + response->body : std::string("none");
        });
        // A wait of zero seconds just asks whether the answer is there, leaving this thread free
        // to pump.
        EXPECT_TRUE(PumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return answer.get();
    }

    App app_;
    Platform::HtmlHost host_;
};

TEST_F(PageDialogTest, EachPageButTheStartPageGetsADialogWithItsOwnPresenterUntilItsStreamEnds)
{
    Platform::Testing::Tab start(host_, "index.html");
    Platform::Testing::Tab first(host_, "monitor.html");
    Platform::Testing::Tab second(host_, "displays.html");
    // A page's stream starts once its dialog is made on this thread.
    ASSERT_TRUE(PumpUntil([] { return PageDialogs::Pages().size() == 2; }));
    const std::uint64_t startId = start.Id();
    const std::uint64_t a = first.Id();
    const std::uint64_t b = second.Id();
    EXPECT_EQ(PageDialogs::Find(startId), nullptr);
    ASSERT_NE(PageDialogs::Find(a), nullptr);
    ASSERT_NE(PageDialogs::Find(b), nullptr);
    EXPECT_NE(PageDialogs::Find(a)->GetPresenter(), PageDialogs::Find(b)->GetPresenter());
    EXPECT_NE(PageDialogs::Find(a)->GetHwnd(), PageDialogs::Find(b)->GetHwnd());

    // The zoom is set on one page and read on both: 150 on the first and still 100 on the second,
    // so the presenters share no zoom.
    EXPECT_EQ(Call(a, R"({"method":"setData","args":["this.zoom","150"]})"), "200 true");
    EXPECT_EQ(Call(a, R"({"method":"getData","args":["this.zoom"]})"),
              R"(200 "{\"name\":\"this.zoom\",\"value\":150,\"min\":20,\"max\":400,\"supported\":1}")");
    EXPECT_EQ(Call(b, R"({"method":"getData","args":["this.zoom"]})"),
              R"(200 "{\"name\":\"this.zoom\",\"value\":100,\"min\":20,\"max\":400,\"supported\":1}")");
    // No page has this id, so the call is refused. Just the three digits of the status are
    // compared, leaving the body open.
    EXPECT_EQ(Call(startId + 100, R"({"method":"getData","args":["this.zoom"]})").substr(0, 3), "403");

    // The page that called last takes the work meant for "the page".
    IExecute* executor = GetExecutor();
    ASSERT_NE(executor, nullptr);
    EXPECT_TRUE(executor->InvokeOnPresenter(PageDialogs::Find(b)->GetPresenter(), [](IPresenter2&) {}));

    // This call goes out to both pages, and it also makes the first page the last caller, which
    // the check after the close relies on.
    Call(a, R"({"method":"call","args":["this.broadcast","js_f,1"]})");
    ASSERT_TRUE(PumpUntil([&] { return first.Received().find(R"("js_f")") != std::string::npos &&
                                        second.Received().find(R"("js_f")") != std::string::npos; }));

    second.Close();
    ASSERT_TRUE(PumpUntil([&] { return PageDialogs::Find(b) == nullptr; }));
    EXPECT_EQ(PageDialogs::Pages(), std::vector<std::uint64_t>{a});
    // The page that called last (the broadcast's) stays active when another ends.
    EXPECT_TRUE(executor->InvokeOnPresenter(PageDialogs::Find(a)->GetPresenter(), [](IPresenter2&) {}));
}

TEST_F(PageDialogTest, TheDialogsWindowMessagesReachItsPresenterFirst)
{
    Platform::Testing::Tab page(host_, "monitor.html");
    ASSERT_TRUE(PumpUntil([] { return PageDialogs::Pages().size() == 1; }));
    PageDialog* dialog = PageDialogs::Find(page.Id());
    ASSERT_NE(dialog, nullptr);
    const HWND window = dialog->GetHwnd();
    RECT before{};
    ASSERT_TRUE(Platform::GetWindowRect(window, &before));

    // The cursor is placed before the drag begins, because the movement is measured from this
    // point.
    ASSERT_TRUE(Platform::SetCursorPos(20, 20));
    EXPECT_EQ(Call(page.Id(), R"({"method":"call","args":["this.dragmove",""]})"), R"(200 "")");
    EXPECT_EQ(Platform::GetCapture(), window);
    // From (20, 20) to (45, 35) is 25 to the right and 15 down, the same shift expected of the
    // window's left and top edges.
    ASSERT_TRUE(Platform::SetCursorPos(45, 35));
    // A posted message waits in the queue, so it moves the window only once the pump below has
    // run.
    ASSERT_TRUE(Platform::PostMessage(window, WM_MOUSEMOVE, 0, 0));
    Testing::PumpMessages();
    RECT after{};
    ASSERT_TRUE(Platform::GetWindowRect(window, &after));
    EXPECT_EQ(after.left, before.left + 25);
    EXPECT_EQ(after.top, before.top + 15);
    // Releasing the button must end the drag and give the mouse capture back.
    static_cast<void>(Platform::SendMessage(window, WM_LBUTTONUP, 0, 0));
    EXPECT_EQ(Platform::GetCapture(), nullptr);
}

} // namespace
} // namespace Lumira

// The page window of each dialog: its zoom once the page has loaded, its hook and its page calls.
namespace Lumira {
namespace {

// Looks for the event as plain text, so the caller must spell the JSON exactly, including the
// order of its keys.
bool Sees(Platform::Testing::Tab& tab, const std::string& event)
{
    return PumpUntil([&] { return tab.Received().find(event) != std::string::npos; });
}

TEST_F(PageDialogTest, APageIsZoomedOnceItLoadsSoTheUsersZoomChangesIt)
{
    Platform::Testing::Tab page(host_, "monitor.html");
    ASSERT_TRUE(PumpUntil([] { return PageDialogs::Pages().size() == 1; }));
    const std::uint64_t id = page.Id();
    const HWND window = PageDialogs::Find(id)->GetHwnd();
    // At 100 percent DPI the page keeps the browser's own zoom.
    EXPECT_TRUE(Sees(page, R"({"args":["100"],"call":"jsZoom"})"));
    // Measured after the 100 percent zoom has reached the page, so this size is the base for the
    // scaled one.
    RECT opened{};
    ASSERT_TRUE(Platform::GetWindowRect(window, &opened));

    // 125 * 150 / 100 * 100 / 125 in integers, and the window at that zoom.
    EXPECT_EQ(Call(id, R"({"method":"setData","args":["this.zoom","150"]})"), "200 true");
    // Step by step, 125 * 150 / 100 is 187, and 187 * 100 / 125 is 149, because each integer
    // division drops its remainder.
    EXPECT_TRUE(Sees(page, R"({"args":["149"],"call":"jsZoom"})"));
    RECT zoomed{};
    ASSERT_TRUE(Platform::GetWindowRect(window, &zoomed));
    // The window is scaled by the rounded 149, not the requested 150: a width of 1000 would become
    // 1490.
    EXPECT_EQ(zoomed.right - zoomed.left, (opened.right - opened.left) * 149 / 100);
    EXPECT_EQ(zoomed.bottom - zoomed.top, (opened.bottom - opened.top) * 149 / 100);

    Call(id, R"({"method":"call","args":["this.zoom_in",""]})");
    EXPECT_TRUE(Sees(page, R"({"args":["180"],"call":"jsZoom"})"));
}

TEST_F(PageDialogTest, EveryPageDialogIsHookedSoTouchNeverReachesItsPage)
{
    Platform::Testing::Tab first(host_, "monitor.html");
    Platform::Testing::Tab second(host_, "displays.html");
    ASSERT_TRUE(PumpUntil([] { return PageDialogs::Pages().size() == 2; }));
    for (const std::uint64_t id : {first.Id(), second.Id()}) {
        const HWND window = PageDialogs::Find(id)->GetHwnd();
        EXPECT_TRUE(IsPageWindowHooked(window)) << id;
        EXPECT_EQ(Platform::GetWindowLongPtr(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&PageWindowProc));
        // The hook answers 1 itself, which shows that the touch message went no further.
        EXPECT_EQ(Platform::SendMessage(window, WM_TOUCH, 1, 0), 1) << "swallowed";
        // The gesture settings are made in answer to this notice, so it has to come before they
        // are read.
        static_cast<void>(Platform::InjectGestureNotify(window, POINTS{10, 10}));
        std::vector<GESTURECONFIG> config;
        ASSERT_TRUE(Platform::GetGestureConfig(window, config)) << id;
        EXPECT_EQ(config.front().dwWant, GC_ALLGESTURES);
    }
    // The rest still reaches the dialog: its presenter takes the DPI notice.
    const HWND window = PageDialogs::Find(first.Id())->GetHwnd();
    EXPECT_EQ(Platform::SendMessage(window, WM_DPICHANGED, 0, 0), 0);
    EXPECT_TRUE(Sees(first, R"({"args":["100"],"call":"dpi_changed"})"));

    // A page whose stream ended leaves no hook behind; the other keeps its own.
    const std::uint64_t ended = second.Id();
    // The handle is taken while the dialog still exists; once the stream has ended, Find returns
    // null.
    const HWND endedWindow = PageDialogs::Find(ended)->GetHwnd();
    second.Close();
    ASSERT_TRUE(PumpUntil([&] { return PageDialogs::Find(ended) == nullptr; }));
    EXPECT_FALSE(IsPageWindowHooked(endedWindow));
    EXPECT_TRUE(IsPageWindowHooked(window));
}

TEST_F(PageDialogTest, APageCallThatCannotBeMadeIsTracedWithWhy)
{
    Platform::Testing::Tab page(host_, "monitor.html");
    ASSERT_TRUE(PumpUntil([] { return PageDialogs::Pages().size() == 1; }));
    const std::uint64_t id = page.Id();
    // Announcing jsZoom tells the host that this page has that function. update_Data is left out
    // on purpose, so the two calls below take different paths.
    EXPECT_EQ(Call(id, R"({"method":"announce","args":["jsZoom"]})"), "200 null");
    // Two dialogs that cannot reach a page: one has a host but an id with no page behind it, the
    // other has no host at all.
    PageDialog gone(&host_, id + 100, "gone.html");
    PageDialog none(nullptr, 1, "none.html");

    SetDebugLogLevel(DebugLogLevel);
    Platform::DebugCapture capture;
    // A call that cannot be made is only traced once there is a document; without one it is refused.
    EXPECT_TRUE(PageDialogs::Find(id)->CallScript("jsZoom", {"120"}));
    EXPECT_TRUE(PageDialogs::Find(id)->CallScript("update_Data", {"{}"}));
    EXPECT_TRUE(gone.CallScript("update_Data", {"{}"}));
    EXPECT_FALSE(none.CallScript("update_Data", {"{}"}));
    // Puts the level back to 0 before the comparison, so a failure there cannot leave tracing on
    // for later tests.
    SetDebugLogLevel(0);
    // The whole list is compared, in order: the announced jsZoom leaves no line, and the three
    // update_Data calls leave one each, for the missing function, the missing page and the missing
    // host.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"[RunJScript] Function does not exist: update_Data",
                                                         "[RunJScript] Failed to execute: update_Data",
                                                         "[RunJScript] spHtmlDoc is NULL"}));
}

} // namespace
} // namespace Lumira
