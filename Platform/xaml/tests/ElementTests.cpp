#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Launcher.h"
#include "Platform/xaml/Element.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Platform::Xaml {
namespace {

class ElementTest : public Platform::Testing::PlatformTest {
protected:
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
    yes->UserClick();
    EXPECT_EQ(checks, 1);
    no->IsChecked(true);
    EXPECT_EQ(yes->IsChecked(), false);
    EXPECT_EQ(other->IsChecked(), true);
    yes->IsChecked(true);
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
    link->UserClick();
    link->SetProperty("NavigateUri", std::string("file:///etc/passwd"));
    link->UserClick();
    link->SetProperty("NavigateUri", std::string("https://norvik.example/privacy"));
    link->UserClick();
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
    EXPECT_TRUE(leaf->PressKey(VirtualKey::Escape));
    EXPECT_FALSE(leaf->PressKey(VirtualKey::Enter));
    EXPECT_EQ(rootSaw, 1);
}

TEST_F(ElementTest, AHandlerMayRemoveItselfWhileTheEventIsRaised)
{
    auto button = std::make_shared<Element>("Button");
    int calls = 0;
    EventToken token;
    token = button->Click.Add([&](Element&) {
        ++calls;
        token.Reset();
    });
    button->UserClick();
    button->UserClick();
    EXPECT_EQ(calls, 1);
}

TEST_F(ElementTest, ASwitchFlipsOnAClickAndRaisesToggledOnly)
{
    auto toggle = std::make_shared<Element>("ToggleSwitch", "t");
    int toggles = 0, clicks = 0;
    auto toggled = toggle->Toggled.Add([&](Element&) { ++toggles; });
    auto clicked = toggle->Click.Add([&](Element&) { ++clicks; });
    toggle->UserClick();
    EXPECT_EQ(std::get<bool>(*toggle->Property("IsOn")), true);
    toggle->UserClick();
    EXPECT_EQ(std::get<bool>(*toggle->Property("IsOn")), false);
    toggle->IsEnabled(false);
    toggle->UserClick();
    EXPECT_EQ(toggles, 2);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ElementTest, ASelectionWithinTheItemsChangesOnceAndOthersChangeNothing)
{
    auto list = std::make_shared<Element>("ComboBox", "c");
    for (const char* item : {"a", "b"})
        list->AddChild(std::make_shared<Element>("ComboBoxItem", item));
    std::vector<double> seen;
    auto token = list->SelectionChanged.Add([&](Element& e) { seen.push_back(e.NumberOr("SelectedIndex", -9)); });
    for (int index : {1, 1, 2, -2, 0, -1})
        list->UserSelect(index);
    EXPECT_EQ(seen, (std::vector<double>{1, 0, -1}));
    auto text = std::make_shared<Element>("TextBlock");
    text->UserSelect(0);
    EXPECT_EQ(text->Property("SelectedIndex"), nullptr);
}

TEST_F(ElementTest, ASliderHoldsItsValueWithinItsRangeAndRefusesNonNumbers)
{
    auto slider = std::make_shared<Element>("Slider", "s");
    slider->SetProperty("Minimum", std::string("15"));
    slider->SetProperty("Maximum", std::string("95"));
    std::vector<double> seen;
    auto token = slider->ValueChanged.Add([&](Element& e) { seen.push_back(e.NumberOr("Value", -1)); });
    for (double value : {50.0, 50.0, 3.0, 1e300, std::nan(""), double(INFINITY), 95.0, 40.0})
        slider->UserSetValue(value);
    EXPECT_EQ(seen, (std::vector<double>{50, 15, 95, 40}));
    slider->Visibility(Visibility::Collapsed);
    slider->UserSetValue(60);
    EXPECT_EQ(slider->NumberOr("Value", -1), 40);
}

} // namespace
} // namespace Platform::Xaml
