/*
 * Checks how a tree of elements is read into JSON: the whole form, the changes between two
 * readings, and the numbers given to elements. The tests alter a small sample tree, read it again
 * and compare. Numbers are handed out as a reading meets new elements and are kept in the
 * MarkupNodeIds that the readings share. The literal ids 1 to 4 in the tests therefore stand for
 * page, title, panel and done, numbered by the first reading of the sample tree.
 */
#include "Platform/htmlhost/markup/MarkupTreeReading.h"

#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/xaml/SplitView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace Platform {
namespace {

using Xaml::Element;
using nlohmann::json;

std::shared_ptr<Element> Make(const char* type, const char* name = "")
{
    return std::make_shared<Element>(type, name);
}

// A page with a title and a button in a panel.
struct SampleTree {
    SampleTree()
    {
        title->Text("Privacy");
        title->AppendRun("run");
        // A string, a bool, a number and a brush, so that the expected JSON covers each of these
        // kinds of value.
        done->Content("Done");
        done->IsEnabled(false);
        done->Opacity(0.5);
        done->Foreground(Xaml::SolidColorBrush{{255, 1, 2, 3}});
        panel->AddChild(done);
        page->AddChild(title);
        page->AddChild(panel);
    }

    // Reads the members as they stand at the call but shares ids between calls, so an element that
    // stays in the tree has the same number in the next reading.
    MarkupTreeReading Read() { return MarkupTreeReading::Read({page, dialog, bounds, cursor}, ids); }

    std::shared_ptr<Element> page = Make("Grid", "page");
    std::shared_ptr<Element> title = Make("TextBlock", "title");
    std::shared_ptr<Element> panel = Make("StackPanel");
    std::shared_ptr<Element> done = Make("Button", "done");
    // Null while no dialog is open, which the whole form carries as a null "dialog".
    std::shared_ptr<Element> dialog;
    Xaml::Rect bounds{0, 0, 800, 600};
    Xaml::CoreCursorType cursor = Xaml::CoreCursorType::Arrow;
    MarkupNodeIds ids;
    // Keeps the token of a handler that a case adds until the tree has been read again.
    std::vector<EventToken> tokens;
};

// Inherits the sample tree, so each test starts with fresh elements and fresh ids. The table of
// changes builds a SampleTree of its own for each case instead.
class MarkupTreeReadingTest : public Testing::PlatformTest, protected SampleTree {};

TEST_F(MarkupTreeReadingTest, TheWholeFormCarriesEveryElementWithItsTypeNamePropertiesRunsAndChildren)
{
    // JSON has no NaN, so the reading must turn it into null itself: the comparison below is
    // between JSON values, where a NaN number would not equal null.
    done->SetProperty("Width", std::nan(""));
    const json whole = Read().Whole(7);
    const json expected = {
        {"markup", "snapshot"},
        {"revision", 7},
        {"window", {{"width", 800.0}, {"height", 600.0}, {"cursor", "Arrow"}}},
        {"content",
         {{"id", 1}, {"type", "Grid"}, {"name", "page"}, {"props", json::object()}, {"inlines", json::array()},
          {"children",
           {{{"id", 2}, {"type", "TextBlock"}, {"name", "title"}, {"props", {{"Text", "Privacy"}}},
             {"inlines", {"run"}}, {"children", json::array()}},
            {{"id", 3}, {"type", "StackPanel"}, {"name", ""}, {"props", json::object()}, {"inlines", json::array()},
             {"children",
              {{{"id", 4}, {"type", "Button"}, {"name", "done"},
                {"props",
                 {{"Content", "Done"}, {"IsEnabled", false}, {"Opacity", 0.5},
                  {"Foreground", {{"a", 255}, {"r", 1}, {"g", 2}, {"b", 3}}}, {"Width", nullptr}}},
                {"inlines", json::array()}, {"children", json::array()}}}}}}}}},
        {"dialog", nullptr}};
    EXPECT_EQ(whole, expected) << whole.dump(2);
}

TEST_F(MarkupTreeReadingTest, APartItsParentHidesGoesAsCollapsedAndComesBackWhenShown)
{
    auto split = std::make_shared<Xaml::SplitView>("split");
    auto pane = Make(Xaml::SplitView::PaneType.data());
    auto content = Make(Xaml::SplitView::ContentType.data());
    split->AddChild(pane);
    split->AddChild(content);
    page->AddChild(split);
    // Gives the Visibility that the reading carries for an element, or null when it carries none.
    // The tree is read first on each call, so that parts just added have their ids before the
    // search asks for them.
    auto visibility = [this](const std::shared_ptr<Element>& element) {
        const json whole = Read().Whole(1);
        // Searches depth first. A discarded value means "not in this subtree", which keeps it
        // apart from null, the answer for a node that is found but has no Visibility.
        std::function<json(const json&)> find = [&](const json& node) -> json {
            if (node["id"] == ids.IdOf(element))
                return node["props"].contains("Visibility") ? node["props"]["Visibility"] : json();
            for (const auto& child : node["children"])
                if (auto found = find(child); !found.is_discarded())
                    return found;
            return json(json::value_t::discarded);
        };
        return find(whole["content"]);
    };
    // The pane starts closed. Nobody set a Visibility on the pane element, so the value comes from
    // the reading, not from the element's own properties.
    EXPECT_EQ(visibility(pane), "Collapsed");
    EXPECT_EQ(visibility(content), json());
    split->IsPaneOpen(true);
    EXPECT_EQ(visibility(pane), json());
    split->IsPaneOpen(false);
    split->DisplayMode("CompactInline");
    EXPECT_EQ(visibility(pane), json()) << "a compact pane stays as its strip";
    split->Visibility(Xaml::Visibility::Collapsed);
    EXPECT_EQ(visibility(pane), json()) << "only the part its shown parent hides";
}

TEST_F(MarkupTreeReadingTest, ChangesCarryOnlyWhatChangedAndGoWholeWhenTheWindowsPartsDo)
{
    struct Case {
        const char* what;
        std::function<void(SampleTree&)> change;
        std::optional<json> nodes; // none: must go whole
    };
    // An empty array and none are different results: with nothing changed there is still a changes
    // form, with no nodes in it, while none means that ChangesSince gives no value at all.
    const Case cases[] = {
        {"nothing", [](auto&) {}, json::array()},
        {"a property of a leaf",
         [](auto& t) { t.done->IsEnabled(true); },
         json::array({{{"id", 4}, {"type", "Button"}, {"name", "done"},
                       {"props", {{"Content", "Done"}, {"IsEnabled", true}, {"Opacity", 0.5},
                                  {"Foreground", {{"a", 255}, {"r", 1}, {"g", 2}, {"b", 3}}}}},
                       {"inlines", json::array()}}})},
        {"a child added, and a property inside the new subtree",
         [](auto& t) {
             // The button changes too, but the panel's list of children has changed, so the panel
             // goes with its complete subtree. The button's new text travels inside it and not as
             // a second node. A node whose list of children stayed the same goes without
             // "children", as in the other cases.
             t.done->Content("Close");
             auto extra = Make("TextBlock");
             extra->Text("new");
             t.panel->AddChild(extra);
         },
         json::array({{{"id", 3}, {"type", "StackPanel"}, {"name", ""}, {"props", json::object()},
                       {"inlines", json::array()},
                       {"children",
                        {{{"id", 4}, {"type", "Button"}, {"name", "done"},
                          {"props", {{"Content", "Close"}, {"IsEnabled", false}, {"Opacity", 0.5},
                                     {"Foreground", {{"a", 255}, {"r", 1}, {"g", 2}, {"b", 3}}}}},
                          {"inlines", json::array()}, {"children", json::array()}},
                         {{"id", 5}, {"type", "TextBlock"}, {"name", ""}, {"props", {{"Text", "new"}}},
                          {"inlines", json::array()}, {"children", json::array()}}}}}})},
        {"a run of a text", [](auto& t) { t.title->AppendRun("more"); },
         json::array({{{"id", 2}, {"type", "TextBlock"}, {"name", "title"}, {"props", {{"Text", "Privacy"}}},
                       {"inlines", {"run", "more"}}}})},
        {"a handler of the pointer, which the page reports",
         [](auto& t) { t.tokens.push_back(t.title->PointerEntered.Add([](Element&) {})); },
         json::array({{{"id", 2}, {"type", "TextBlock"}, {"name", "title"}, {"props", {{"Text", "Privacy"}}},
                       {"inlines", {"run"}}, {"events", {"PointerEntered"}}}})},
        {"the cursor alone, carried with the page's root",
         [](auto& t) { t.cursor = Xaml::CoreCursorType::Hand; },
         json::array({{{"id", 1}, {"type", "Grid"}, {"name", "page"}, {"props", json::object()},
                       {"inlines", json::array()}}})},
        {"a dialog opens", [](auto& t) { t.dialog = Make("ContentDialog"); }, std::nullopt},
        {"the window's size", [](auto& t) { t.bounds.Width = 801; }, std::nullopt},
        {"another content", [](auto& t) { t.page = Make("Grid", "page"); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SampleTree t;
        // Both readings use the ids of the same tree, so an unchanged element has one number in
        // both.
        const auto before = t.Read();
        c.change(t);
        // Revision 9 built on base 8; the checks below find both numbers in the form.
        const auto changes = t.Read().ChangesSince(before, 9, 8);
        // Ends the test on a mismatch, because both optionals are dereferenced further down.
        ASSERT_EQ(changes.has_value(), c.nodes.has_value());
        if (!changes)
            continue;
        EXPECT_EQ((*changes)["markup"], "changes");
        EXPECT_EQ((*changes)["revision"], 9);
        EXPECT_EQ((*changes)["base"], 8);
        EXPECT_EQ((*changes)["nodes"], *c.nodes) << (*changes)["nodes"].dump(2);
        // The cursor goes with every changes form in the table, whether or not it is what changed.
        EXPECT_EQ((*changes)["cursor"], t.cursor == Xaml::CoreCursorType::Hand ? "Hand" : "Arrow");
    }
}

TEST_F(MarkupTreeReadingTest, AnElementKeepsItsIdWhileShownAndAnIdNeverPassesToAnother)
{
    // The reading itself is not needed; the call hands out the ids, and done gets 4.
    Read();
    EXPECT_EQ(ids.Find(4), done);
    // Off the tree, the element is forgotten even while it lives.
    auto keptAlive = done;
    auto otherPanel = Make("StackPanel");
    page = Make("Grid", "page");
    page->AddChild(title);
    page->AddChild(otherPanel);
    const auto reading = Read();
    EXPECT_EQ(ids.Find(4), nullptr);
    EXPECT_FALSE(reading.Holds(4));
    EXPECT_EQ(ids.IdOf(title), 2);
    // Back in the tree it is a new node, never one the page knew.
    otherPanel->AddChild(keptAlive);
    Read();
    // The second reading gave 5 to the new page and 6 to otherPanel, while title kept 2. The
    // button's old number 4 stays unused, so its new one must lie above 6.
    EXPECT_GT(ids.IdOf(keptAlive), 6);
    EXPECT_EQ(ids.Find(4), nullptr);
}

TEST_F(MarkupTreeReadingTest, AnElementMetTwiceIsShownOnceAndATreeBeyondTheLimitIsCut)
{
    // The button is the panel's child already; the reading must still show a single node for it.
    panel->AddChild(done);
    auto deep = Make("Border");
    auto chain = deep;
    // Makes the chain 50 borders deeper than the limit, so that the cut falls inside it.
    for (std::size_t i = 0; i < MaxShownDepth + 50; ++i) {
        auto next = Make("Border");
        chain->AddChild(next);
        chain = next;
    }
    page->AddChild(deep);
    const json whole = Read().Whole(1);
    EXPECT_EQ(whole["content"]["children"][1]["children"].size(), 1u);
    std::size_t depth = 0;
    for (const json* node = &whole["content"]["children"][2]; !(*node)["children"].empty();
         node = &(*node)["children"][0])
        ++depth;
    // The loop counts steps down, not nodes: MaxShownDepth - 1 steps pass through MaxShownDepth
    // borders. The page above them is one level more and does not count towards the limit.
    EXPECT_EQ(depth, MaxShownDepth - 1);
}

TEST(MarkupJsonText, ATextThatIsNotUtf8IsSentWithItsBadBytesReplaced)
{
    auto element = std::make_shared<Element>("TextBlock");
    element->Text(std::string("ok \xff\xfe end"));
    MarkupNodeIds ids;
    const auto text = MarkupJsonText(MarkupTreeReading::Read({element, nullptr, {}}, ids).Whole(1));
    // Two bad bytes give two replacement characters, each EF BF BD in UTF-8, and the text around
    // them stays. A plain dump of the JSON library would throw on such a string.
    EXPECT_NE(text.find("ok \xEF\xBF\xBD\xEF\xBF\xBD end"), std::string::npos) << text;
}

} // namespace
} // namespace Platform
