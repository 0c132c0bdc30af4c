/*
 * Drives a MarkupView through a running host as a page would, with HTTP requests, and reads what
 * went out from the host's list of events. The test's own thread plays the UI thread: a posted
 * click or key is only queued, and takes effect when the test calls RunPending. Changes to the
 * tree are gathered in the same way and go out after the turn as one event. The tests therefore
 * act, run the pending work and then look at the last event. Starting the view sends the first
 * snapshot as revision 1, from which later revisions count.
 */
#include "Platform/htmlhost/markup/MarkupView.h"

#include "Platform/htmlhost/testing/HttpClient.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/Window.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <thread>

namespace Platform {
namespace {

using Xaml::Element;
using nlohmann::json;

class MarkupViewTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        ::setenv("NORVIK_PACKAGE_CONTENT", (Root() / "appx").c_str(), 1);
        std::filesystem::create_directories(Root() / "appx" / "Assets");
        std::ofstream(Root() / "appx" / "Assets" / "Logo.png") << "png";
        std::ofstream(Root() / "appx" / "Page.xaml") << "<Page/>";
        done->Content("Done");
        page->AddChild(done);
        // Counts the click and also changes the tree, so that a click that ran shows both in the
        // counter and in an event.
        tokens.push_back(done->Click.Add([this](Element& e) {
            ++clicks;
            e.Content("Clicked");
        }));
        // Answers the calls that are not the view's own. The quotes are part of the answer, which
        // is JSON text.
        ASSERT_TRUE(view->Start(host, [](const std::string&, const std::vector<std::string>&) {
            return std::string(R"("other")");
        }));
    }
    // The environment belongs to the whole process, so this package must not remain set for the
    // next test.
    void TearDown() override { ::unsetenv("NORVIK_PACKAGE_CONTENT"); }

    // Carries the token in the query, where Call puts it in a header. Each request has a client,
    // and so a connection, of its own.
    std::optional<Testing::HttpResponse> Get(const std::string& path)
    {
        Testing::HttpClient client(host.Port());
        return client.Get(path + "?token=" + host.Token());
    }
    // Arguments go as strings, ids included, which is why Id turns a number into text. The result
    // is the raw body, so a JSON string comes back with its quotes.
    std::string Call(const std::string& method, const std::vector<std::string>& args)
    {
        Testing::HttpClient client(host.Port());
        auto answer = client.Post("/call", {{"X-Host-Token", host.Token()}},
                                  json{{"method", method}, {"args", args}}.dump(), "application/json");
        return answer ? answer->body : "no answer";
    }
    // Needs at least one event in the list; the snapshot sent by SetUp provides it.
    json LastEvent() { return json::parse(host.Events().back()); }
    std::string Id(const json& node) { return std::to_string(node["id"].get<std::int64_t>()); }

    std::shared_ptr<Element> page = std::make_shared<Element>("StackPanel", "page");
    std::shared_ptr<Element> done = std::make_shared<Element>("Button", "done");
    std::vector<EventToken> tokens;
    int clicks = 0;
    std::shared_ptr<Dispatcher> ui = Xaml::Window::Dispatcher();
    HtmlHost host;
    // Declared last and so destroyed first, while the host and the dispatcher it was given are
    // still there. The lambda reads the member page at each call instead of holding the element it
    // had at the start.
    std::unique_ptr<MarkupView> view = std::make_unique<MarkupView>(ui, [this] { return page; });
};

TEST_F(MarkupViewTest, TheHostServesThePageAndThePackagesPicturesAndTheTreeGoesOutWhole)
{
    const auto events = host.Events();
    ASSERT_EQ(events.size(), 1u);
    const json snapshot = json::parse(events[0]);
    EXPECT_EQ(snapshot["markup"], "snapshot");
    EXPECT_EQ(snapshot["content"]["children"][0]["props"]["Content"], "Done");
    // A page that asks gets the very snapshot that went out as the event, with the same revision.
    EXPECT_EQ(json::parse(Call("markup.snapshot", {})), snapshot);

    auto markupPage = Get("/markup.html");
    ASSERT_TRUE(markupPage);
    EXPECT_EQ(markupPage->status, 200);
    EXPECT_EQ(markupPage->body, MarkupPageHtml());
    EXPECT_NE(markupPage->body.find("new EventSource("), std::string::npos);
    EXPECT_EQ(markupPage->body.find("innerHTML"), std::string::npos);
    // The file on disk is Assets/Logo.png: the path is matched without regard to case.
    auto picture = Get("/ms-appx/assets/LOGO.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, "png");
    // The first is a file of the package that is no picture; the other two ask for package files
    // outside the pictures' address.
    for (const char* refused : {"/ms-appx/Page.xaml", "/Page.xaml", "/Assets/Logo.png"})
        EXPECT_EQ(Get(refused)->status, 404) << refused;
}

TEST_F(MarkupViewTest, APostedClickWaitsForTheUiThreadAndItsEffectGoesOutAsAChange)
{
    const std::string doneId = Id(LastEvent()["content"]["children"][0]);
    EXPECT_EQ(Call("markup.click", {doneId}), "true");
    EXPECT_EQ(clicks, 0); // the host's thread never acts on the tree
    ui->RunPending();
    EXPECT_EQ(clicks, 1);
    const json change = LastEvent();
    EXPECT_EQ(change["markup"], "changes");
    EXPECT_EQ(change["base"], 1);
    EXPECT_EQ(change["revision"], 2);
    ASSERT_EQ(change["nodes"].size(), 1u);
    EXPECT_EQ(change["nodes"][0]["props"]["Content"], "Clicked");

    // An id that is no number is refused in the answer itself, before anything is queued.
    EXPECT_EQ(Call("markup.click", {"abc"}), "false");
    EXPECT_EQ(Call("markup.click", {"999"}), "true"); // queued, and finds nothing
    EXPECT_EQ(Call("getData", {"x"}), R"("other")");
    ui->RunPending();
    EXPECT_EQ(clicks, 1);
    // Still the snapshot and one change: a turn that leaves the tree as it was sends no event.
    EXPECT_EQ(host.Events().size(), 2u);
}

TEST_F(MarkupViewTest, WhatAHandlerChangedBeforeItFailedGoesOutAllTheSame)
{
    // The exception must neither leave RunPending nor hold back what was set before the throw.
    tokens.push_back(done->Click.Add([](Element& e) {
        e.Content("Half");
        throw std::runtime_error("a handler failed");
    }));
    EXPECT_EQ(Call("markup.click", {Id(LastEvent()["content"]["children"][0])}), "true");
    ui->RunPending();
    EXPECT_EQ(LastEvent()["nodes"][0]["props"]["Content"], "Half");
}

// The names given to the macro are the ones the bindings look up.
struct BatteryModel : Xaml::ObservableObject {
    NORVIK_NOTIFYING_PROPERTY(std::string, Status)
    NORVIK_NOTIFYING_PROPERTY(std::string, Mode)
};

TEST_F(MarkupViewTest, BoundPropertiesThatChangeGoOutAsOneChangeAfterTheirTurnAndAnIdleTreeSendsNothing)
{
    auto model = std::make_shared<BatteryModel>();
    model->Status("Charging");
    auto status = std::make_shared<Element>("TextBlock", "status");
    auto mode = std::make_shared<Element>("TextBlock", "mode");
    // Bound while there is no data yet. The elements find the model through the page's DataContext
    // once they are its children.
    status->SetBinding("Text", Xaml::Binding("Status"));
    mode->SetBinding("Text", Xaml::Binding("Mode"));
    page->DataContext(model);
    page->AddChild(status);
    page->AddChild(mode);
    ui->RunPending();
    // The new context and the two added children belong to one turn, so they make one event after
    // the snapshot.
    ASSERT_EQ(host.Events().size(), 2u);
    // The page's list of children changed, so the first node is the page with all its children:
    // done at 0, status at 1, mode at 2.
    EXPECT_EQ(LastEvent()["nodes"][0]["children"][1]["props"]["Text"], "Charging");

    model->Status("Full");
    model->Mode("Balanced");
    EXPECT_EQ(host.Events().size(), 2u); // not in the middle of the turn
    ui->RunPending();
    ASSERT_EQ(host.Events().size(), 3u);
    const json change = LastEvent();
    EXPECT_EQ(change["markup"], "changes");
    // Two properties of two elements in one turn: one event with a node for each, in the order of
    // the tree.
    ASSERT_EQ(change["nodes"].size(), 2u);
    EXPECT_EQ(change["nodes"][0]["props"]["Text"], "Full");
    EXPECT_EQ(change["nodes"][1]["props"]["Text"], "Balanced");

    // An idle turn, the view model telling the same value again, an element outside the window.
    ui->RunPending();
    model->Status("Full");
    ui->RunPending();
    std::make_shared<Element>("TextBlock")->Text("elsewhere");
    ui->RunPending();
    EXPECT_EQ(host.Events().size(), 3u);
}

// One change made on the UI thread, outside any event of the page, and what goes out after the turn.
struct TreeChangeCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // A plain function pointer, so the lambdas of the table cannot capture; they get the elements
    // as arguments.
    void (*change)(Element& page, Element& done);
    const char* sent; // the form that goes out, none for nothing
};
// GoogleTest finds this by argument lookup and shows the case by name instead of as bytes.
void PrintTo(const TreeChangeCase& c, std::ostream* os) { *os << c.name; }

class MarkupViewNoticeTest : public MarkupViewTest, public ::testing::WithParamInterface<TreeChangeCase> {};

TEST_P(MarkupViewNoticeTest, EachKindOfChangeGoesOutAfterItsTurnWithNoRefreshAsked)
{
    GetParam().change(*page, *done);
    ui->RunPending();
    // The host keeps what was sent since the last whole snapshot.
    const json last = LastEvent();
    // With nothing sent, the last event is still the snapshot from SetUp.
    if (!GetParam().sent) {
        EXPECT_EQ(last["revision"], 1);
        EXPECT_EQ(host.Events().size(), 1u);
        return;
    }
    EXPECT_EQ(last["revision"], 2);
    EXPECT_EQ(last["markup"], GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarkupViewNoticeTest,
    ::testing::Values(
        TreeChangeCase{"PropertySet", [](Element&, Element& done) { done.Content("Later"); }, "changes"},
        TreeChangeCase{"PropertyCleared", [](Element&, Element& done) { done.ClearProperty("Content"); }, "changes"},
        TreeChangeCase{"RunAppended", [](Element&, Element& done) { done.AppendRun("run"); }, "changes"},
        TreeChangeCase{"ChildAdded",
                       [](Element& page, Element&) { page.AddChild(std::make_shared<Element>("TextBlock")); },
                       "changes"},
        TreeChangeCase{"ChildRemoved", [](Element& page, Element& done) { page.RemoveChild(done); }, "changes"},
        TreeChangeCase{"Cursor", [](Element&, Element&) { Xaml::Window::PointerCursor(Xaml::CoreCursorType::Wait); },
                       "changes"},
        TreeChangeCase{"WindowSize", [](Element&, Element&) { Xaml::Window::SetBoundsForTest({0, 0, 640, 480}); },
                       "snapshot"},
        TreeChangeCase{"SameValueAgain", [](Element&, Element& done) { done.Content("Done"); }, nullptr},
        TreeChangeCase{"ChangedAndBack",
                       [](Element&, Element& done) {
                           // Two changes in one turn, but at its end the content equals what was
                           // last sent, so no event goes out.
                           done.Content("Later");
                           done.Content("Done");
                       },
                       nullptr},
        TreeChangeCase{"Nothing", [](Element&, Element&) {}, nullptr}),
    [](const ::testing::TestParamInfo<TreeChangeCase>& info) { return std::string(info.param.name); });

TEST_F(MarkupViewTest, ADialogThatOpensGoesOutWholeWithTheContentBehindIt)
{
    Xaml::ContentDialog dialog;
    dialog.Root()->SetProperty("Title", std::string("Consent"));
    auto shown = dialog.ShowAsync();
    ui->RunPending();
    const json snapshot = LastEvent();
    EXPECT_EQ(snapshot["markup"], "snapshot");
    EXPECT_EQ(snapshot["dialog"]["props"]["Title"], "Consent");
    EXPECT_EQ(snapshot["content"]["name"], "page");
    // As with a click, "true" tells that the request was taken, not that it had an effect.
    EXPECT_EQ(Call("markup.dialog", {Id(snapshot["dialog"]), "close"}), "true");
    ui->RunPending();
    EXPECT_TRUE(dialog.IsOpen()); // no close button was shown
    // Escape closes the dialog even though it has no close button.
    EXPECT_EQ(Call("markup.key", {"0", "Escape"}), "true");
    ui->RunPending();
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(LastEvent()["dialog"], nullptr);
    // Shown again and closed by the code, outside any event of the page.
    auto again = dialog.ShowAsync();
    ui->RunPending();
    EXPECT_EQ(LastEvent()["dialog"]["props"]["Title"], "Consent");
    dialog.Hide();
    ui->RunPending();
    // Closing changes the window's parts just as opening does, so it goes out whole and not as
    // changes.
    EXPECT_EQ(LastEvent()["markup"], "snapshot");
    EXPECT_EQ(LastEvent()["dialog"], nullptr);
}

TEST_F(MarkupViewTest, ChangesGoWholeAgainInTimeSoTheHostKeepsLittleOfAPageShownLong)
{
    // Each round sends one revision. If the limit were 10, the 30 rounds would end at revision 31,
    // while the host would hold at most 11 events: a snapshot and up to ten changes. A new
    // snapshot makes the host drop what came before it.
    for (int i = 0; i < 3 * MarkupView::MaxChangesBetweenSnapshots; ++i) {
        done->Content("n" + std::to_string(i));
        view->Refresh();
    }
    const auto events = host.Events();
    EXPECT_LE(events.size(), static_cast<std::size_t>(MarkupView::MaxChangesBetweenSnapshots) + 1);
    EXPECT_EQ(json::parse(events.front())["markup"], "snapshot");
    EXPECT_EQ(json::parse(events.back())["revision"], 1 + 3 * MarkupView::MaxChangesBetweenSnapshots);
}

TEST_F(MarkupViewTest, ARefreshAskedOffTheUiThreadRunsThere)
{
    done->Content("Later");
    std::thread other([this] { view->Refresh(); });
    // The other thread has ended before the check, so the single event shows that its call sent
    // nothing itself and left the work to the UI thread.
    other.join();
    EXPECT_EQ(host.Events().size(), 1u);
    ui->RunPending();
    EXPECT_EQ(LastEvent()["nodes"][0]["props"]["Content"], "Later");
}

TEST_F(MarkupViewTest, WorkQueuedForAViewThatWentDoesNothingAndItsCallsGoElsewhere)
{
    const std::string doneId = Id(LastEvent()["content"]["children"][0]);
    EXPECT_EQ(Call("markup.click", {doneId}), "true");
    // The click was taken while the view lived and is still queued here. It must find out that the
    // view has gone, or it would reach into a destroyed object.
    view.reset();
    ui->RunPending();
    EXPECT_EQ(clicks, 0);
    // Without the view the same call falls to the handler that was given to Start.
    EXPECT_EQ(Call("markup.click", {doneId}), R"("other")");
    // And a view whose host stopped sends nothing, and breaks nothing.
    MarkupView second(ui, [this] { return page; });
    // Declared after the view, so this host is also destroyed before it.
    HtmlHost stopped;
    ASSERT_TRUE(second.Start(stopped));
    stopped.Stop();
    done->Content("Changed");
    second.Refresh();
    // The view still reads the current tree; only the sending has ended.
    EXPECT_NE(second.SnapshotText().find("Changed"), std::string::npos);
}

} // namespace
} // namespace Platform
