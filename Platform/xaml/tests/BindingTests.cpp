/*
 * Tests data binding from markup to live values: parsing, data contexts, nested paths, modes,
 * conversion and lifetimes. Model and Entry are the sources; setting one of their notifying
 * properties updates the elements bound to it, and a two-way binding also carries the element's
 * change back. Most checks follow one pattern: bind, change the source or replace an object on the
 * path, then read the target. A target whose path yields no value is expected to be unset, which
 * Property reports as null.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/xaml/Binding.h"
#include "Platform/xaml/Element.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/ObservableVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace Platform::Xaml {
namespace {

class Entry : public ObservableObject {
    NORVIK_NOTIFYING_PROPERTY(std::string, Header)
    NORVIK_NOTIFYING_PROPERTY(std::string, AutomationId)
};

// The usual data context here. SelectedMenu holds another notifying object, so that a path can
// step through it, and the remaining types exercise conversion.
class Model : public ObservableObject {
    NORVIK_NOTIFYING_PROPERTY(std::string, Title)
    NORVIK_NOTIFYING_PROPERTY(bool, IsProgressActive)
    NORVIK_NOTIFYING_PROPERTY(std::int32_t, Percent)
    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<Entry>, SelectedMenu)
    NORVIK_NOTIFYING_PROPERTY(Thickness, GridBorderThickness)

public:
    // A property written by hand, entered in the table without a setter.
    Model() { AddBindableProperty("Fixed", [] { return BoundValue{std::string("fixed")}; }); }
};

// Header and AutomationId get the same text, so one entry serves paths ending in either.
std::shared_ptr<Entry> MakeEntry(const std::string& header)
{
    auto entry = std::make_shared<Entry>();
    entry->Header(header);
    entry->AutomationId(header);
    return entry;
}

class BindingTest : public Platform::Testing::PlatformTest {};

// Compares whole Binding values, so a wrong path, mode or source flag fails as surely as a failure
// to parse.
TEST_F(BindingTest, MarkupBindingsReadAsTheirPathModeAndSourceOrNotAtAll)
{
    // An expected nullopt means that the markup is refused as a whole, with no partly read
    // binding.
    struct Case {
        const char* markup;
        std::optional<Binding> expected;
    };
    // Blanks around the markup are allowed, and UpdateSourceTrigger is accepted without leaving a
    // trace in the result. Refused are an unknown mode, a converter that is not a StaticResource,
    // a path given twice, empty path steps, a blank inside the path and braces that do not match.
    const Case cases[] = {
        {"{Binding}", Binding{"", BindingMode::OneWay, false}},
        {"{Binding Title}", Binding{"Title", BindingMode::OneWay, false}},
        {"{Binding Path=SelectedMenu.Header}", Binding{"SelectedMenu.Header", BindingMode::OneWay, false}},
        {"{Binding SelectedMenu, Mode=TwoWay}", Binding{"SelectedMenu", BindingMode::TwoWay, false}},
        {" {Binding Title, Mode=OneTime} ", Binding{"Title", BindingMode::OneTime, false}},
        {"{Binding Content.AutomationId, RelativeSource={RelativeSource Self}}",
         Binding{"Content.AutomationId", BindingMode::OneWay, true}},
        {"{Binding Text, Mode=TwoWay, UpdateSourceTrigger=PropertyChanged}", Binding{"Text", BindingMode::TwoWay, false}},
        {"{Binding Title, Mode=Sideways}", std::nullopt},
        {"{Binding Title, Converter={StaticResource C}}", [] {
             // The key is set by name after construction, which needs a lambda called on the spot
             // inside the table. The mode and source keep their defaults, so this row also checks
             // that a converter changes neither.
             Binding converted{"Title"};
             converted.ConverterKey = "C";
             return converted;
         }()},
        {"{Binding Title, Converter=C}", std::nullopt},
        {"{Binding Ti tle}", std::nullopt},
        {"{Binding a..b}", std::nullopt},
        {"{Binding .a}", std::nullopt},
        {"{Binding Title, Path=Other}", std::nullopt},
        {"{Binding Title, RelativeSource={RelativeSource TemplatedParent}}", std::nullopt},
        {"{Binding Title", std::nullopt},
        {"{BindingTitle}", std::nullopt},
        {"{Binding {Title}", std::nullopt},
        {"{Binding Title}}", std::nullopt},
        {"{Binding ,}", std::nullopt},
    };
    // The markup is printed on failure to show which row is wrong.
    for (const auto& c : cases)
        EXPECT_EQ(ParseBinding(c.markup), c.expected) << c.markup;
}

// The context is set on the root alone; the children have none of their own and must find it
// through their parent.
TEST_F(BindingTest, ABindingFollowsTheInheritedDataContextAndItsChanges)
{
    auto root = std::make_shared<Element>("Grid");
    auto text = std::make_shared<Element>("TextBlock", "title");
    auto ring = std::make_shared<Element>("ProgressRing", "ring");
    root->AddChild(text);
    text->SetBinding("Text", Binding{"Title"});
    ring->SetBinding("IsActive", Binding{"IsProgressActive"});
    ring->SetBinding("Visibility", Binding{"IsProgressActive"});
    // Bound before there is a context, the property is unset, which differs from holding an empty
    // text.
    EXPECT_EQ(text->Property("Text"), nullptr);

    auto model = std::make_shared<Model>();
    model->Title("Battery");
    root->DataContext(model);
    EXPECT_EQ(text->Text(), "Battery");

    // An element added later below the context reads it too.
    root->AddChild(ring);
    // The fallback is the opposite of the expected value, so an unset property cannot pass by
    // accident.
    EXPECT_EQ(ring->SwitchOr("IsActive", true), false);
    // A bool bound to Visibility is converted: false gives Collapsed and, after the change below,
    // true gives Visible.
    EXPECT_EQ(ring->Visibility(), Visibility::Collapsed);
    model->IsProgressActive(true);
    model->Title("Charge");
    EXPECT_EQ(ring->SwitchOr("IsActive", false), true);
    EXPECT_EQ(ring->Visibility(), Visibility::Visible);
    EXPECT_EQ(text->Text(), "Charge");

    // A new context replaces the old, which no longer reaches the element.
    auto other = std::make_shared<Model>();
    other->Title("Other");
    root->DataContext(other);
    // The old model is still alive and still notifies; the binding must have stopped listening
    // when the context was replaced.
    model->Title("Stale");
    EXPECT_EQ(text->Text(), "Other");

    // Leaving the tree leaves the element without a source: its value is cleared.
    root->RemoveChild(*text);
    EXPECT_EQ(text->Property("Text"), nullptr);
}

// The binding has to listen at both steps of SelectedMenu.Header: to the model for a new entry and
// to the current entry for a new header.
TEST_F(BindingTest, ANestedPathFollowsEveryStepAndDropsTheOldObject)
{
    auto model = std::make_shared<Model>();
    auto first = MakeEntry("Battery Status");
    model->SelectedMenu(first);
    auto header = std::make_shared<Element>("TextBlock");
    header->DataContext(model);
    header->SetBinding("Text", Binding{"SelectedMenu.Header"});
    EXPECT_EQ(header->Text(), "Battery Status");

    // A change at the last step, with the entry staying the same.
    first->Header("Renamed");
    EXPECT_EQ(header->Text(), "Renamed");

    auto second = MakeEntry("Help");
    // A change at the first step: the rest of the path is read again from the new entry.
    model->SelectedMenu(second);
    EXPECT_EQ(header->Text(), "Help");
    // The replaced entry is kept alive by the test, so this would show a listener left behind on
    // it.
    first->Header("Old entry");
    EXPECT_EQ(header->Text(), "Help");

    // A null in the middle of the path ends it there, and the target is cleared instead of keeping
    // the last header.
    model->SelectedMenu(nullptr);
    EXPECT_EQ(header->Property("Text"), nullptr);
}

// Four elements share one model and differ in mode, so a single edit shows which way each binding
// carries a value.
TEST_F(BindingTest, TwoWayWritesTheTargetBackAndOneWayAndOneTimeDoNot)
{
    auto model = std::make_shared<Model>();
    model->Title("start");
    model->Percent(40);
    auto box = std::make_shared<Element>("TextBox");
    auto slider = std::make_shared<Element>("Slider");
    auto once = std::make_shared<Element>("TextBlock");
    auto oneWay = std::make_shared<Element>("TextBlock");
    for (auto& element : {box, slider, once, oneWay})
        element->DataContext(model);
    box->SetBinding("Text", Binding{"Title", BindingMode::TwoWay});
    slider->SetBinding("Value", Binding{"Percent", BindingMode::TwoWay});
    once->SetBinding("Text", Binding{"Title", BindingMode::OneTime});
    oneWay->SetBinding("Text", Binding{"Title"});
    // The model's integer 40 arrives as a number; the fallback of -1 would reveal an unset value.
    EXPECT_DOUBLE_EQ(slider->NumberOr("Value", -1), 40);

    // The typed text goes from the box to the model, whose notification then updates the one-way
    // element. The one-time element took its value when it was bound and keeps it.
    ASSERT_TRUE(box->UserSet("Text", std::string("typed")));
    EXPECT_EQ(model->Title(), "typed");
    EXPECT_EQ(once->Text(), "start");
    EXPECT_EQ(oneWay->Text(), "typed");

    // Integers round; what the property's type cannot hold is refused and the model keeps its value.
    slider->SetProperty("Value", 44.6);
    EXPECT_EQ(model->Percent(), 45);
    // 1e12 is beyond the largest 32-bit integer, 2147483647, so the write back is refused and
    // Percent stays at 45 from the rounded 44.6.
    slider->SetProperty("Value", 1e12);
    EXPECT_EQ(model->Percent(), 45);

    // Setting a one-way target by code changes the element alone.
    oneWay->Text("by code");
    EXPECT_EQ(model->Title(), "typed");
}

// The third argument of Binding makes the element its own source, so the path starts at the
// container's Content and no data context is needed.
TEST_F(BindingTest, ASelfRelativeContainerPathFollowsTheItemItShows)
{
    auto entry = MakeEntry("Battery Status");
    auto container = std::make_shared<Element>("ListViewItem");
    container->SetBinding("AutomationProperties.AutomationId",
                          Binding{"Content.AutomationId", BindingMode::OneWay, true});
    EXPECT_EQ(container->Property("AutomationProperties.AutomationId"), nullptr);

    // The entry is cast to its base class, as the object is handed to BoundValue as an
    // ObservableObject.
    container->SetValue("Content", BoundValue{std::static_pointer_cast<ObservableObject>(entry)});
    EXPECT_EQ(container->StringOr("AutomationProperties.AutomationId", ""), "Battery Status");
    entry->AutomationId("Changed");
    EXPECT_EQ(container->StringOr("AutomationProperties.AutomationId", ""), "Changed");

    auto next = MakeEntry("Help");
    container->SetValue("Content", BoundValue{std::static_pointer_cast<ObservableObject>(next)});
    // The former item changes after the new one is shown and must no longer be heard.
    entry->AutomationId("Gone");
    EXPECT_EQ(container->StringOr("AutomationProperties.AutomationId", ""), "Help");
}

// The target property decides the form a value takes: a uniform thickness of 2 becomes the text
// "2", and a text bound to Width must read as a number.
TEST_F(BindingTest, BoundValuesConvertByThePropertyTheyReach)
{
    auto model = std::make_shared<Model>();
    model->GridBorderThickness(Thickness::Uniform(2));
    auto grid = std::make_shared<Element>("Grid");
    grid->DataContext(model);
    grid->SetBinding("BorderThickness", Binding{"GridBorderThickness"});
    grid->SetBinding("Tag", Binding{"Fixed", BindingMode::TwoWay});
    grid->SetBinding("Width", Binding{"Title"});
    EXPECT_EQ(grid->StringOr("BorderThickness", ""), "2");
    EXPECT_EQ(grid->StringOr("Tag", ""), "fixed");

    // A read-only property keeps its value; a text that is no number leaves a number unset.
    grid->SetProperty("Tag", std::string("changed"));
    EXPECT_EQ(model->GetPropertyValue("Fixed"), BoundValue{std::string("fixed")});
    model->Title("wide");
    // "wide" is not a number, so Width is unset; the next title, "120", sets it to 120, which
    // shows that the binding survived the failed conversion.
    EXPECT_EQ(grid->Property("Width"), nullptr);
    model->Title("120");
    EXPECT_DOUBLE_EQ(grid->Width(), 120);

    // False means that nothing was set, either because the name is unknown or because the text
    // does not convert to the property's type. The text "true" does convert to a bool.
    EXPECT_FALSE(model->SetPropertyValue("Missing", BoundValue{true}));
    EXPECT_FALSE(model->SetPropertyValue("IsProgressActive", BoundValue{std::string("maybe")}));
    EXPECT_TRUE(model->SetPropertyValue("IsProgressActive", BoundValue{std::string("true")}));
    EXPECT_TRUE(model->IsProgressActive());
}

// A binding on DataContext itself has to start from the parent's context, since starting from its
// own would make it depend on its own result. The model thus gives the panel its SelectedMenu, and
// the header below reads Header from that entry.
TEST_F(BindingTest, ABoundDataContextReadsTheContextItsParentGivesNotItself)
{
    auto model = std::make_shared<Model>();
    model->SelectedMenu(MakeEntry("Battery Status"));
    auto root = std::make_shared<Element>("Grid");
    auto panel = std::make_shared<Element>("StackPanel");
    auto header = std::make_shared<Element>("TextBlock");
    root->AddChild(panel);
    panel->AddChild(header);
    panel->SetBinding("DataContext", Binding{"SelectedMenu"});
    header->SetBinding("Text", Binding{"Header"});
    // Set last, so both bindings must resolve when the context arrives and not only when they are
    // made.
    root->DataContext(model);
    EXPECT_EQ(panel->DataContext(), model->SelectedMenu());
    EXPECT_EQ(header->Text(), "Battery Status");
    // The new entry passes through two bindings: it becomes the panel's context, and the header
    // then reads its text from there.
    model->SelectedMenu(MakeEntry("Help"));
    EXPECT_EQ(header->Text(), "Help");

}

// Checks both lifetimes: an element that dies before its source, then a context that goes before
// its element.
TEST_F(BindingTest, ABindingOnAGoneElementOrContextCallsNothing)
{
    auto model = std::make_shared<Model>();
    {
        auto text = std::make_shared<Element>("TextBlock");
        text->DataContext(model);
        text->SetBinding("Text", Binding{"Title", BindingMode::TwoWay});
    }
    // The element is gone but the model lives on; this notification must not reach the destroyed
    // target.
    model->Title("after the element");

    auto text = std::make_shared<Element>("TextBlock");
    {
        auto owner = std::make_shared<int>(0);
        // The context is passed as a plain reference with a separate owner whose life stands for
        // it. Once the owner goes at the end of the block, the element must report no context,
        // even though the model itself still exists.
        text->DataContext(*model, owner);
        text->SetBinding("Text", Binding{"Title"});
        EXPECT_EQ(text->Text(), "after the element");
    }
    EXPECT_EQ(text->EffectiveDataContext(), nullptr);
}

} // namespace
} // namespace Platform::Xaml
