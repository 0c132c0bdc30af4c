/*
 * Tests the two steps a page call goes through: ReadMarkupPageEvent turns its texts into a typed
 * event or none, and ApplyMarkupPageEvent carries the event out on the live elements. The fixture
 * loads a page and a dialog from markup files it writes itself, takes a reading as the view would,
 * and applies events against that reading. The reading is renewed only when a test calls Read, so
 * a test can let the window move on and see how an event about the older state is treated. One
 * counter, `clicks`, is raised by all the markup handlers, so it tells both that a handler ran and
 * that a refused event ran none.
 */
#include "Platform/htmlhost/markup/MarkupPageEvent.h"

#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Markup.h"
#include "Platform/xaml/TeachingTip.h"
#include "Platform/xaml/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Platform {
namespace {

using Xaml::ContentDialog;
using Xaml::ContentDialogResult;
using Xaml::Element;

// Stands outside the fixture, whose own Read takes no arguments and reads the tree instead.
std::optional<MarkupPageEvent> Read(std::string method, std::vector<std::string> args)
{
    return ReadMarkupPageEvent(PageCall{std::move(method), std::move(args)});
}

TEST(MarkupPageEventReading, EachCallReadsAsItsEventAndAnythingElseAsNone)
{
    auto click = Read("markup.click", {"12"});
    ASSERT_TRUE(click && std::holds_alternative<MarkupClick>(*click));
    EXPECT_EQ(std::get<MarkupClick>(*click).node, 12);
    auto select = Read("markup.select", {"3", "-1"});
    ASSERT_TRUE(select && std::holds_alternative<MarkupSelect>(*select));
    EXPECT_EQ(std::get<MarkupSelect>(*select).index, -1);
    auto input = Read("markup.input", {"3", "42.5"});
    ASSERT_TRUE(input && std::holds_alternative<MarkupInput>(*input));
    EXPECT_EQ(std::get<MarkupInput>(*input).value, 42.5);
    // Node 0 is accepted for a key, where it stands for no particular element, but is refused for
    // a click below.
    auto key = Read("markup.key", {"0", "Escape"});
    ASSERT_TRUE(key && std::holds_alternative<MarkupKey>(*key));
    EXPECT_EQ(std::get<MarkupKey>(*key).key, Xaml::VirtualKey::Escape);
    auto dialog = Read("markup.dialog", {"5", "secondary"});
    ASSERT_TRUE(dialog && std::holds_alternative<MarkupDialogPress>(*dialog));
    EXPECT_EQ(std::get<MarkupDialogPress>(*dialog).button, MarkupDialogButton::Secondary);
    auto pointer = Read("markup.pointer", {"4", "entered"});
    ASSERT_TRUE(pointer && std::holds_alternative<MarkupPointer>(*pointer));
    EXPECT_EQ(std::get<MarkupPointer>(*pointer).action, Xaml::PointerAction::Entered);
    auto focus = Read("markup.focus", {"4", "lost"});
    ASSERT_TRUE(focus && std::holds_alternative<MarkupFocus>(*focus));
    EXPECT_FALSE(std::get<MarkupFocus>(*focus).got);
    auto open = Read("markup.open", {"7"});
    ASSERT_TRUE(open && std::holds_alternative<MarkupOpen>(*open));
    EXPECT_EQ(std::get<MarkupOpen>(*open).node, 7);
    auto dismiss = Read("markup.dismiss", {"9"});
    ASSERT_TRUE(dismiss && std::holds_alternative<MarkupDismiss>(*dismiss));
    EXPECT_EQ(std::get<MarkupDismiss>(*dismiss).node, 9);
    auto size = Read("markup.size", {"1024", "700"});
    ASSERT_TRUE(size && std::holds_alternative<MarkupSize>(*size));
    EXPECT_EQ(std::get<MarkupSize>(*size).width, 1024);

    struct Case {
        const char* method;
        std::vector<std::string> args;
    };
    // Each row breaks one rule of its call: the count of arguments, the range, the spelling or the
    // method name. 99999999999999999999 does not fit in 64 bits, 2147483648 is one more than a
    // 32-bit int holds, and 1e400 is beyond a double. Names are matched with their letter case, so
    // "Primary", "Pressed" and "escape" fail. "markup.snapshot" is refused because it is no event;
    // the view answers it before it reads one.
    const Case refused[] = {
        {"markup.click", {}},
        {"markup.click", {"1", "2"}},
        {"markup.click", {"0"}},
        {"markup.click", {"-3"}},
        {"markup.click", {"+3"}},
        {"markup.click", {" 3"}},
        {"markup.click", {"3x"}},
        {"markup.click", {"0x10"}},
        {"markup.click", {"99999999999999999999"}},
        {"markup.click", {""}},
        {"markup.open", {}},
        {"markup.open", {"0"}},
        {"markup.select", {"3", "-2"}},
        {"markup.select", {"3", "2147483648"}},
        {"markup.select", {"3", "1.5"}},
        {"markup.input", {"3", "nan"}},
        {"markup.input", {"3", "inf"}},
        {"markup.input", {"3", "1e400"}},
        {"markup.input", {"3", ""}},
        {"markup.key", {"3", "escape"}},
        {"markup.key", {"3", "F4"}},
        {"markup.key", {"-1", "Enter"}},
        {"markup.dialog", {"3", "Primary"}},
        {"markup.dialog", {"0", "primary"}},
        {"markup.size", {"0", "600"}},
        {"markup.size", {"800", "100001"}},
        {"markup.size", {"800"}},
        {"markup.pointer", {"3", "Pressed"}},
        {"markup.pointer", {"3"}},
        {"markup.pointer", {"0", "pressed"}},
        {"markup.focus", {"3", "gained"}},
        {"markup.dismiss", {}},
        {"markup.dismiss", {"0"}},
        {"markup.dismiss", {"3", "4"}},
        {"markup.snapshot", {}},
        {"markup.other", {"1"}},
        {"getData", {"1"}},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(Read(c.method, c.args)) << c.method << " " << ::testing::PrintToString(c.args);
}

// Some elements handle only part of their events on purpose: the card has PointerPressed and
// PointerExited but no PointerEntered, and the link has GotFocus but no LostFocus. The tests use
// the gaps to see that an unhandled event is refused.
constexpr const char* kPage = R"(<StackPanel xmlns="x" xmlns:x="y" x:Name="page">
  <Button x:Name="button" Click="Count"/>
  <TextBlock x:Name="label"/>
  <ComboBox x:Name="list"><ComboBoxItem Content="one"/><ComboBoxItem Content="two"/></ComboBox>
  <Slider x:Name="slider"/>
  <Grid x:Name="card" PointerPressed="Count" PointerExited="Count"/>
  <HyperlinkButton x:Name="link" GotFocus="Count"/>
  <ComboBox x:Name="combo" DropDownOpened="Count"><ComboBoxItem Content="a"/><ComboBoxItem Content="b"/></ComboBox>
</StackPanel>)";
// There is no secondary button text, so a press of that button has to be refused.
constexpr const char* kDialog = R"(<ContentDialog xmlns="x" xmlns:x="y" PrimaryButtonText="OK" CloseButtonText="Cancel">
  <RadioButton x:Name="radio"/>
</ContentDialog>)";

// A page with a button, a text, a list and a slider; a dialog over it with a
// radio button, primary and close buttons. Both come from markup, as a page's
// elements do, so each control is what markup makes of it.
class MarkupPageEventTest : public Testing::PlatformTest {
protected:
    // The label gets a Click handler although it is a text, so a refused click on it is due to
    // what the element is and not to a lack of handlers.
    MarkupPageEventTest()
    {
        dialog.Root(dialogTree.root);
        tokens.push_back(label->Click.Add([this](Element&) { ++clicks; }));
    }
    // The variable belongs to the whole process and would otherwise still name this test's folder
    // in the tests that follow.
    ~MarkupPageEventTest() override { ::unsetenv("NORVIK_PACKAGE_CONTENT"); }

    // Writes the text as a package file and loads it through its ms-appx address. The variable has
    // to be set before the load, which finds the package by it, and the stream is a temporary, so
    // the file is closed by the time it is read. It runs while the fixture's members are still
    // being initialized and may use only what is ready by then.
    Xaml::MarkupTree Load(const std::string& name, const char* text)
    {
        ::setenv("NORVIK_PACKAGE_CONTENT", (Root() / "appx").c_str(), 1);
        std::filesystem::create_directories(Root() / "appx" / "Test");
        std::ofstream(Root() / "appx" / "Test" / name) << text;
        return Xaml::LoadMarkup("ms-appx:///Test/" + name, "Test/Resources",
                                {{"Count", [this](Element&) { ++clicks; }}});
    }
    // Replaces the stored reading that Apply judges events against. A test that opens a dialog or
    // swaps the page calls it again; until then events are checked against the earlier state.
    const MarkupTreeReading& Read()
    {
        auto* open = ContentDialog::OpenDialog();
        reading = MarkupTreeReading::Read({page, open ? open->Root() : nullptr, Xaml::Window::Bounds()}, ids);
        return reading;
    }
    bool Apply(const MarkupPageEvent& event) { return ApplyMarkupPageEvent(event, ids, reading); }
    std::int64_t Id(const std::shared_ptr<Element>& element) { return ids.IdOf(element); }

    int clicks = 0;
    // Members are initialized in the order they are declared: the trees must come before the
    // elements looked up in them, and `clicks` before the handlers that count in it.
    Xaml::MarkupTree pageTree = Load("Page.xaml", kPage);
    Xaml::MarkupTree dialogTree = Load("Dialog.xaml", kDialog);
    ContentDialog dialog;
    // The root that Read takes as the window's content; tests with markup of their own put another
    // tree here.
    std::shared_ptr<Element> page = pageTree.root;
    std::shared_ptr<Element> button = pageTree.Named("button");
    std::shared_ptr<Element> label = pageTree.Named("label");
    std::shared_ptr<Element> list = pageTree.Named("list");
    std::shared_ptr<Element> slider = pageTree.Named("slider");
    std::shared_ptr<Element> card = pageTree.Named("card");
    std::shared_ptr<Element> link = pageTree.Named("link");
    std::shared_ptr<Element> combo = pageTree.Named("combo");
    std::shared_ptr<Element> radio = dialogTree.Named("radio");
    std::vector<EventToken> tokens;
    MarkupNodeIds ids;
    MarkupTreeReading reading;
};

TEST_F(MarkupPageEventTest, EventsActOnlyOnWhatTheUserCouldReachAsTheyWereShown)
{
    Read();
    EXPECT_TRUE(Apply(MarkupClick{Id(button)}));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Apply(MarkupClick{Id(label)})); // a text takes no click, whatever it handles
    // No element in the reading has this id.
    EXPECT_FALSE(Apply(MarkupClick{999}));
    EXPECT_FALSE(Apply(MarkupSelect{Id(button), 0}));
    EXPECT_TRUE(Apply(MarkupSelect{Id(list), 1}));
    EXPECT_EQ(list->NumberOr("SelectedIndex", -1), 1);
    // The list has two items, so 0 and 1 are the valid indexes; the refused event leaves the
    // earlier choice of 1 in place.
    EXPECT_FALSE(Apply(MarkupSelect{Id(list), 5})); // outside its items
    EXPECT_EQ(list->NumberOr("SelectedIndex", -1), 1);
    EXPECT_FALSE(Apply(MarkupInput{Id(list), 3}));
    EXPECT_TRUE(Apply(MarkupInput{Id(slider), 30}));
    EXPECT_EQ(slider->NumberOr("Value", -1), 30);
    EXPECT_FALSE(Apply(MarkupClick{Id(radio)})); // not shown yet
    EXPECT_EQ(clicks, 1);
}

TEST_F(MarkupPageEventTest, PointerAndFocusReachOnlyTheShownElementsThatHandleThem)
{
    Read();
    EXPECT_TRUE(Apply(MarkupPointer{Id(card), Xaml::PointerAction::Pressed}));
    EXPECT_TRUE(Apply(MarkupPointer{Id(card), Xaml::PointerAction::Exited}));
    EXPECT_FALSE(Apply(MarkupPointer{Id(card), Xaml::PointerAction::Entered})); // not handled there
    EXPECT_FALSE(Apply(MarkupPointer{Id(button), Xaml::PointerAction::Pressed}));
    EXPECT_TRUE(Apply(MarkupFocus{Id(link), true}));
    EXPECT_FALSE(Apply(MarkupFocus{Id(link), false}));
    // Pressed, exited and got focus make three; the refused events added nothing.
    EXPECT_EQ(clicks, 3);

    auto shown = dialog.ShowAsync();
    // The new reading includes the dialog, and from here on the card counts as behind it.
    Read();
    EXPECT_FALSE(Apply(MarkupPointer{Id(card), Xaml::PointerAction::Pressed})); // behind the dialog
    EXPECT_EQ(clicks, 3);
    dialog.Hide();
}

TEST_F(MarkupPageEventTest, AComboBoxOpensAndTakesItsItemsOnlyWhileEnabled)
{
    Read();
    EXPECT_FALSE(Apply(MarkupOpen{Id(button)}));
    EXPECT_TRUE(Apply(MarkupOpen{Id(combo)}));
    // The one count comes from DropDownOpened, so opening through the page raises the event as a
    // user's press would.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Apply(MarkupSelect{Id(combo), 1}));
    EXPECT_EQ(combo->NumberOr("SelectedIndex", -1), 1);
    // The chosen item is reported by its Content, here the second item's "b".
    EXPECT_EQ(combo->StringOr("SelectedItem", ""), "b");
    EXPECT_FALSE(Apply(MarkupSelect{Id(combo), 2}));
    // Disabled with no new reading after it, so the refusals below come from the element's present
    // state and not from what was last read.
    combo->IsEnabled(false);
    EXPECT_FALSE(Apply(MarkupOpen{Id(combo)}));
    EXPECT_FALSE(Apply(MarkupSelect{Id(combo), 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(MarkupPageEventTest, APressOutsideClosesOnlyAnOpenTipThatAllowsIt)
{
    auto tree = Load("Tips.xaml", R"(<StackPanel xmlns="x" xmlns:x="y">
  <Image x:Name="icon"/>
  <TeachingTip x:Name="light" Target="icon" IsLightDismissEnabled="True" Closing="Count"><TextBlock Text="a"/></TeachingTip>
  <TeachingTip x:Name="fixed" Target="icon"><TextBlock Text="b"/></TeachingTip>
</StackPanel>)");
    // The tips take the place of the fixture's page in the readings that follow.
    page = tree.root;
    auto& light = dynamic_cast<Xaml::TeachingTip&>(*tree.Named("light"));
    auto& fixed = dynamic_cast<Xaml::TeachingTip&>(*tree.Named("fixed"));
    // Target is written as a name in the markup and must have become the element itself.
    EXPECT_EQ(light.Target(), tree.Named("icon"));
    Read();
    EXPECT_FALSE(Apply(MarkupDismiss{Id(tree.Named("light"))})) << "closed";
    light.IsOpen(true);
    fixed.IsOpen(true);
    Read();
    // This tip does not set IsLightDismissEnabled, so a press outside leaves it open.
    EXPECT_FALSE(Apply(MarkupDismiss{Id(tree.Named("fixed"))}));
    EXPECT_TRUE(fixed.IsOpen());
    EXPECT_FALSE(Apply(MarkupDismiss{Id(tree.Named("icon"))})) << "no tip";
    EXPECT_TRUE(Apply(MarkupDismiss{Id(tree.Named("light"))}));
    EXPECT_FALSE(light.IsOpen());
    // Only the light tip counts its Closing, so 1 also shows that the refused dismissal while it
    // was closed raised nothing.
    EXPECT_EQ(clicks, 1) << "Closing raised once";
}

// Two lists with the same ItemClick handler differ only in IsItemClickEnabled, which decides
// whether a choice also counts as a click.
TEST_F(MarkupPageEventTest, ARowChosenInAListOfClickableItemsIsAClickOnThatItem)
{
    auto tree = Load("Menu.xaml", R"(<StackPanel xmlns="x" xmlns:x="y">
  <ListView x:Name="menu" IsItemClickEnabled="True" ItemClick="Count">
    <ListViewItem Content="one"/><ListViewItem Content="two"/>
  </ListView>
  <ListView x:Name="plain" ItemClick="Count"><ListViewItem Content="one"/><ListViewItem Content="two"/></ListView>
</StackPanel>)");
    page = tree.root;
    auto menu = tree.Named("menu");
    auto plain = tree.Named("plain");
    Read();
    EXPECT_TRUE(Apply(MarkupSelect{Id(menu), 1}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(menu->NumberOr("SelectedIndex", -1), 1);
    // -1 is a valid index when the call is read, so it has to be refused here, where the event is
    // applied; 2 is the first index past the two items.
    for (int outside : {-1, 2, 1000})
        EXPECT_FALSE(Apply(MarkupSelect{Id(menu), outside})) << outside;
    EXPECT_EQ(menu->NumberOr("SelectedIndex", -1), 1);
    EXPECT_TRUE(Apply(MarkupSelect{Id(plain), 1}));
    EXPECT_EQ(plain->NumberOr("SelectedIndex", -1), 1);
    EXPECT_EQ(clicks, 1) << "a list without clickable items raised a click";
    menu->IsEnabled(false);
    EXPECT_FALSE(Apply(MarkupSelect{Id(menu), 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(MarkupPageEventTest, WhileADialogIsOpenOnlyItTakesInputAndOnlyAsTheOneShown)
{
    auto shown = dialog.ShowAsync();
    Read();
    // Kept in a variable because it is used again below, after this dialog has closed.
    const auto dialogId = reading.DialogId();
    EXPECT_FALSE(Apply(MarkupClick{Id(button)}));
    EXPECT_FALSE(Apply(MarkupSelect{Id(list), 0}));
    EXPECT_EQ(clicks, 0);
    // The radio button lies inside the dialog, so it still takes clicks while the page behind does
    // not.
    EXPECT_TRUE(Apply(MarkupClick{Id(radio)}));
    EXPECT_EQ(radio->IsChecked(), true);
    EXPECT_FALSE(Apply(MarkupDialogPress{dialogId, MarkupDialogButton::Secondary})); // it has no such button
    // A dialog press must name the dialog itself; an element inside it will not do.
    EXPECT_FALSE(Apply(MarkupDialogPress{Id(radio), MarkupDialogButton::Primary}));
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_TRUE(Apply(MarkupDialogPress{dialogId, MarkupDialogButton::Primary}));
    // Stops the test here if the press did not finish the dialog, before get() is called on its
    // result.
    ASSERT_TRUE(shown.is_ready());
    EXPECT_EQ(shown.get(), ContentDialogResult::Primary);

    // Another dialog open now is not the one the page was shown.
    ContentDialog other;
    other.Root()->SetProperty("PrimaryButtonText", std::string("OK"));
    auto otherShown = other.ShowAsync();
    // The reading is still the first dialog's. The old id and even a key with node 0, which names
    // no element, must not reach the new dialog until a new reading has shown it.
    EXPECT_FALSE(Apply(MarkupDialogPress{dialogId, MarkupDialogButton::Primary}));
    EXPECT_FALSE(Apply(MarkupKey{0, Xaml::VirtualKey::Escape}));
    EXPECT_TRUE(other.IsOpen());
    Read();
    EXPECT_TRUE(Apply(MarkupKey{0, Xaml::VirtualKey::Escape}));
    // Escape closes the dialog with None, the same result the close button gives in the next test.
    EXPECT_EQ(otherShown.get(), ContentDialogResult::None);
}

TEST_F(MarkupPageEventTest, ADisabledPrimaryButtonAndTheCloseButtonActAsTheDialogSays)
{
    dialog.Root()->SetProperty("IsPrimaryButtonEnabled", false);
    auto shown = dialog.ShowAsync();
    Read();
    // The button has a text and is shown, but is disabled; the refused press must leave the dialog
    // open, or the close press after it could not succeed.
    EXPECT_FALSE(Apply(MarkupDialogPress{reading.DialogId(), MarkupDialogButton::Primary}));
    EXPECT_TRUE(Apply(MarkupDialogPress{reading.DialogId(), MarkupDialogButton::Close}));
    EXPECT_EQ(shown.get(), ContentDialogResult::None);
}

TEST_F(MarkupPageEventTest, KeysGoFromTheFocusedElementUpAndTheSizeBecomesTheWindows)
{
    Read();
    std::vector<std::string> heard;
    // The handler sits on the page and records its sender's type, so a key that starts at the
    // button is heard as "StackPanel" too. The second entry comes from the key with node 0, which
    // reaches the page without a focused element.
    tokens.push_back(page->KeyDown.Add([&](Element& e, Xaml::KeyRoutedEventArgs&) { heard.push_back(e.Type()); }));
    EXPECT_TRUE(Apply(MarkupKey{Id(button), Xaml::VirtualKey::Enter}));
    EXPECT_TRUE(Apply(MarkupKey{0, Xaml::VirtualKey::Enter}));
    EXPECT_EQ(heard, (std::vector<std::string>{"StackPanel", "StackPanel"}));
    // The size goes to the window as a whole, so it is read back from Window::Bounds and not from
    // an element.
    EXPECT_TRUE(Apply(MarkupSize{1024, 700}));
    EXPECT_EQ(Xaml::Window::Bounds().Width, 1024);
    EXPECT_EQ(Xaml::Window::Bounds().Height, 700);
}

} // namespace
} // namespace Platform
