/*
 * Checks the rules an Element follows without markup, on small trees built in code: clicks, radio
 * groups, rising keys, handlers and what a user may set. An element's kind is given by its type
 * string, such as "RadioButton" or "ToggleSwitch", and that decides what a click does to it.
 * UserClick, UserSet and PressKey stand for the user, while IsChecked and SetProperty are the
 * code's own way in. Group and ancestor rules are tried only after AddChild has tied the elements
 * together.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Launcher.h"
#include "Platform/xaml/Element.h"
#include "Platform/xaml/Slider.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Platform::Xaml {
namespace {

class ElementTest : public Platform::Testing::PlatformTest {
protected:
    // Makes a button that belongs to no tree yet; the caller has to add it beside the others of
    // its group.
    std::shared_ptr<Element> Radio(const std::string& name, const std::string& group)
    {
        auto radio = std::make_shared<Element>("RadioButton", name);
        radio->SetProperty("GroupName", group);
        return radio;
    }
};

TEST_F(ElementTest, CheckingARadioButtonRaisesCheckedOnceAndUnchecksItsGroup)
{
    auto root = std::make_shared<Element>("StackPanel");
    auto yes = Radio("yes", "g");
    auto no = Radio("no", "g");
    auto other = Radio("other", "h");
    root->AddChild(yes);
    root->AddChild(no);
    root->AddChild(other);
    int checks = 0;
    auto token = yes->Checked.Add([&](Element&) { ++checks; });
    other->IsChecked(true);

    yes->UserClick();
    // A checked radio button stays checked when clicked again, and as nothing changes, Checked is
    // not raised a second time.
    yes->UserClick();
    EXPECT_EQ(checks, 1);
    // Checking from code clears the rest of the group just as a click does, but leaves the button
    // of group "h" alone.
    no->IsChecked(true);
    EXPECT_EQ(yes->IsChecked(), false);
    EXPECT_EQ(other->IsChecked(), true);
    yes->IsChecked(true);
    // Checked is raised for the code's change too, which makes the second count.
    EXPECT_EQ(checks, 2);
}

TEST_F(ElementTest, DisabledOrCollapsedElementsTakeNoClick)
{
    auto panel = std::make_shared<Element>("StackPanel");
    auto button = std::make_shared<Element>("Button", "b");
    panel->AddChild(button);
    int clicks = 0;
    auto token = button->Click.Add([&](Element&) { ++clicks; });
    button->IsEnabled(false);
    button->UserClick();
    button->IsEnabled(true);
    // The button itself is enabled and visible again; only its parent is collapsed, and that alone
    // must stop the click.
    panel->Visibility(Visibility::Collapsed);
    button->UserClick();
    EXPECT_EQ(clicks, 0);
    panel->Visibility(Visibility::Visible);
    button->UserClick();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ElementTest, ALinkOpensOnlyItsWebTarget)
{
    auto link = std::make_shared<Element>("HyperlinkButton");
    // With no target set, a click must do nothing.
    link->UserClick();
    link->SetProperty("NavigateUri", std::string("file:///etc/passwd"));
    link->UserClick();
    link->SetProperty("NavigateUri", std::string("https://norvik.example/privacy"));
    link->UserClick();
    // Three clicks and one launch: neither the missing target nor the file: address gets as far as
    // the launcher.
    EXPECT_EQ(WinRT::LaunchedUris(), std::vector<std::string>{"https://norvik.example/privacy"});
}

TEST_F(ElementTest, KeyDownRisesUntilAnAncestorHandlesIt)
{
    auto root = std::make_shared<Element>("Grid");
    auto middle = std::make_shared<Element>("StackPanel");
    auto leaf = std::make_shared<Element>("RadioButton");
    root->AddChild(middle);
    middle->AddChild(leaf);
    int rootSaw = 0;
    auto rootToken = root->KeyDown.Add([&](Element&, KeyRoutedEventArgs&) { ++rootSaw; });
    auto middleToken =
        middle->KeyDown.Add([](Element&, KeyRoutedEventArgs& args) { args.Handled = args.Key == VirtualKey::Escape; });
    // The return value tells whether some element handled the key. Escape ends at the middle
    // panel, so the root sees only Enter and its count is 1.
    EXPECT_TRUE(leaf->PressKey(VirtualKey::Escape));
    EXPECT_FALSE(leaf->PressKey(VirtualKey::Enter));
    EXPECT_EQ(rootSaw, 1);
}

TEST_F(ElementTest, AHandlerMayRemoveItselfWhileTheEventIsRaised)
{
    auto button = std::make_shared<Element>("Button");
    int calls = 0;
    // Declared ahead of the assignment so that the handler can refer to it; it stands for the
    // handler only once Add has returned.
    EventToken token;
    token = button->Click.Add([&](Element&) {
        ++calls;
        // Takes the handler off while the event is still calling it, so raising must survive a
        // change to its own list of handlers.
        token.Reset();
    });
    button->UserClick();
    button->UserClick();
    EXPECT_EQ(calls, 1);
}

TEST_F(ElementTest, ASwitchFlipsOnAClickUnlessItIsDisabled)
{
    auto toggle = std::make_shared<Element>("ToggleSwitch", "t");
    std::vector<bool> seen;
    // The new state is read inside the handler, so the switch has to flip before it raises Click.
    auto clicked = toggle->Click.Add([&](Element& e) { seen.push_back(std::get<bool>(*e.Property("IsOn"))); });
    toggle->UserClick();
    toggle->UserClick();
    toggle->SetProperty("IsOn", true); // as the code sets it
    toggle->UserClick();
    toggle->IsEnabled(false);
    toggle->UserClick();
    // The clicks turn the switch on, then off. The code turns it on without raising Click, so the
    // next click turns it off, and the disabled one adds nothing.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
}

TEST_F(ElementTest, TheUserSetsOnlyWhatAControlTakesAndWhatFitsIt)
{
    auto page = std::make_shared<Element>("StackPanel");
    auto combo = std::make_shared<Element>("ComboBox", "c");
    for (const char* item : {"a", "b"})
        combo->AddChild(std::make_shared<Element>("ComboBoxItem", item));
    auto slider = std::make_shared<Slider>("s");
    slider->Minimum(15);
    slider->Maximum(95);
    auto text = std::make_shared<Element>("TextBlock", "t");
    auto hidden = std::make_shared<Slider>("h");
    hidden->Visibility(Visibility::Collapsed);
    // The braces need a single element type, so the two sliders are converted to
    // shared_ptr<Element> by hand.
    for (const std::shared_ptr<Element>& e : {combo, std::shared_ptr<Element>(slider), text, std::shared_ptr<Element>(hidden)})
        page->AddChild(e);

    struct Case {
        const char* what;
        std::shared_ptr<Element> element;
        const char* property;
        PropertyValue value;
        bool takes;
        double after; // the property as a number afterwards (-9: unset)
    };
    // The rows share their elements and run in order, each starting from what the last one left,
    // so moving a row can change the expected numbers. The refused indexes still read -1 from "no
    // item". 1e300 is finite and clamped to 95, while not-a-number and infinity are refused and
    // leave that 95 in place.
    const Case cases[] = {
        {"an item", combo, "SelectedIndex", 1.0, true, 1},
        {"no item", combo, "SelectedIndex", -1.0, true, -1},
        {"past the items", combo, "SelectedIndex", 2.0, false, -1},
        {"below none", combo, "SelectedIndex", -2.0, false, -1},
        {"half an item", combo, "SelectedIndex", 0.5, false, -1},
        {"an index as text", combo, "SelectedIndex", std::string("0"), false, -1},
        {"within range", slider, "Value", 50.0, true, 50},
        {"below range", slider, "Value", 3.0, true, 15},
        {"far above range", slider, "Value", 1e300, true, 95},
        {"not a number", slider, "Value", std::nan(""), false, 95},
        {"infinity", slider, "Value", double(INFINITY), false, 95},
        {"another property", slider, "Maximum", 200.0, false, 95},
        {"a text block", text, "SelectedIndex", 0.0, false, -9},
        {"a hidden slider", hidden, "Value", 40.0, false, -9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.element->UserSet(c.property, c.value), c.takes) << c.what;
        // What is read back depends on the type, not on the property that was set: the "Maximum"
        // row reads Value. The hidden slider had no value stored, so the fallback of -9 comes
        // back.
        const char* read = c.element->Type() == "Slider" ? "Value" : "SelectedIndex";
        EXPECT_EQ(c.element->NumberOr(read, -9), c.after) << c.what;
    }
}

} // namespace
} // namespace Platform::Xaml
