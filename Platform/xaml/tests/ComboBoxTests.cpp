/*
 * Checks how a combo box read from markup keeps its selection in step with a view model through a
 * value converter, and how bindings look up, call and refuse converters. The fixture's page is
 * written, loaded with the kConverters table and then given a Threshold as DataContext, which is
 * the moment the bindings get their values. From there a test pushes changes from either end:
 * through the model's setters, or through UserSet and UserOpenDropDown as the user would. The
 * DropDownOpened handler writes into the fixture, so a loaded tree must not raise events after its
 * test has ended.
 */
#include "Platform/winrt/HResultError.h"
#include "Platform/xaml/Binding.h"
#include "Platform/xaml/ComboBox.h"
#include "Platform/xaml/Markup.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/ObservableVector.h"
#include "Platform/xaml/ValueConverter.h"
#include "Platform/xaml/tests/PackageContentTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Platform::Xaml {
namespace {

using Texts = ObservableVector<std::string>;

// Percent is a number while the items of Choices are text, so a selection can match an item only
// after a converter has turned 20 into "20 %".
class Threshold : public ObservableObject {
    NORVIK_NOTIFYING_PROPERTY(std::int32_t, Percent)
    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<Texts>, Choices)
    NORVIK_NOTIFYING_PROPERTY(std::string, Caption)
};

// 20 <-> "20 %".
class PercentText : public IValueConverter {
public:
    BoundValue Convert(const BoundValue& value, std::string_view, const BoundValue&, std::string_view) const override
    {
        // An unset value stays unset; without this test the suffix would be added to it as well.
        if (std::holds_alternative<std::monostate>(value))
            return {};
        return BoundText(value) + " %";
    }
    BoundValue ConvertBack(const BoundValue& value, std::string_view, const BoundValue&,
                           std::string_view) const override
    {
        std::string text = BoundText(value);
        // "25 %" is cut to "25"; text without the suffix is passed on whole.
        if (auto cut = text.find(" %"); cut != std::string::npos)
            text.erase(cut);
        // Empty text becomes an unset value, because std::stod throws when it finds no number.
        // Other text has to begin with one.
        return text.empty() ? BoundValue{} : BoundValue{std::stod(text)};
    }
};

// One way: the parameter in front of the value.
class Prefixed : public IValueConverter {
public:
    BoundValue Convert(const BoundValue& value, std::string_view, const BoundValue& parameter,
                       std::string_view) const override
    {
        // "Say:" and "x" give "Say:x". A binding without ConverterParameter passes a parameter
        // that reads as empty text, so the value comes out bare.
        return BoundText(parameter) + BoundText(value);
    }
    BoundValue ConvertBack(const BoundValue&, std::string_view, const BoundValue&, std::string_view) const override
    {
        // Leaves by an exception, so no return value is needed; the one-way test catches it as
        // E_NOTIMPL.
        ThrowConverterNotImplemented();
    }
};

// One key carries the local: prefix and the other does not, while the page writes both elements
// with it, so a converter has to be found under either form.
const ConverterTypes kConverters{{"local:PercentText", MakeConverter<PercentText>()},
                                 {"Prefixed", MakeConverter<Prefixed>()}};

// The tests rely on these values: 20 is shown as "20 %", the item at index 1 of three.
std::shared_ptr<Threshold> MakeThreshold()
{
    auto model = std::make_shared<Threshold>();
    model->Choices(std::make_shared<Texts>(std::vector<std::string>{"15 %", "20 %", "25 %"}));
    model->Percent(20);
    model->Caption("x");
    return model;
}

class ComboBoxTest : public Testing::PackageContentTest {
protected:
    // Pastes bindingOrder into the ComboBox tag as raw attributes, so the order in the string is
    // the order in the markup. The page is written anew on each call, which lets one test load
    // both orders.
    MarkupTree Load(const std::string& bindingOrder)
    {
        Write("Page.xaml", R"(<Page xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
      xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml" xmlns:local="using:Test">
  <Page.Resources>
    <local:PercentText x:Key="Percent"/>
    <local:Prefixed x:Key="Prefix"/>
  </Page.Resources>
  <StackPanel>
    <ComboBox x:Name="Box" DropDownOpened="Opened" )" + bindingOrder + R"(/>
    <TextBlock x:Name="Label" Text="{Binding Caption, Converter={StaticResource Prefix}, ConverterParameter=Say:}"/>
    <TextBox x:Name="Edit" Text="{Binding Caption, Mode=TwoWay, Converter={StaticResource Prefix}}"/>
  </StackPanel>
</Page>)");
        MarkupHandlers handlers{{"Opened", [this](Element& sender) {
                                     ++opened;
                                     openedSender = &sender;
                                 }}};
        return LoadMarkup("ms-appx:///Page.xaml", "Resources", handlers, {}, kConverters);
    }

    int opened = 0;
    // Compared for identity only; it points into the tree that raised the event and does not keep
    // the element alive.
    Element* openedSender = nullptr;
};

constexpr const char* kItemsFirst =
    R"(ItemsSource="{Binding Choices}" SelectedItem="{Binding Percent, Mode=TwoWay, Converter={StaticResource Percent}}")";
// The same two bindings the other way round: the selection may now arrive before there are items
// to match, and has to be kept until they come.
constexpr const char* kSelectionFirst =
    R"(SelectedItem="{Binding Percent, Mode=TwoWay, Converter={StaticResource Percent}}" ItemsSource="{Binding Choices}")";

TEST_F(ComboBoxTest, TheSelectionFollowsTheConvertedSourceBothWaysWhicheverBindingComesFirst)
{
    for (const char* order : {kItemsFirst, kSelectionFirst}) {
        SCOPED_TRACE(order);
        auto tree = Load(order);
        auto model = MakeThreshold();
        tree.root->DataContext(model);
        auto box = std::dynamic_pointer_cast<ComboBox>(tree.Named("Box"));
        ASSERT_TRUE(box);
        ASSERT_EQ(box->Items().size(), 3u);
        EXPECT_EQ(box->Items()[2], BoundValue{std::string("25 %")});
        EXPECT_EQ(box->SelectedIndex(), 1);

        // The user's pick goes back through ConvertBack as a number.
        ASSERT_TRUE(box->UserSet("SelectedIndex", 2.0));
        EXPECT_EQ(model->Percent(), 25);
        EXPECT_EQ(box->SelectedItem(), BoundValue{std::string("25 %")});

        // A value no item shows selects none; the list growing to hold it selects it.
        model->Percent(30);
        EXPECT_EQ(box->SelectedIndex(), -1);
        model->Choices()->Append("30 %");
        // Percent is not set again here. The new text lands at index 3, and the box has to match
        // its still wanted "30 %" against the longer list.
        EXPECT_EQ(box->SelectedIndex(), 3);
        // Four items allow the indexes 0 to 3, so 4 lies past the end, and 0.5 is no whole index.
        EXPECT_FALSE(box->UserSet("SelectedIndex", 4.0));
        EXPECT_FALSE(box->UserSet("SelectedIndex", 0.5));
    }
}

TEST_F(ComboBoxTest, OpeningTheDropDownRaisesDropDownOpenedEachTimeTheUserOpensIt)
{
    auto tree = Load(kItemsFirst);
    tree.root->DataContext(MakeThreshold());
    auto box = std::dynamic_pointer_cast<ComboBox>(tree.Named("Box"));
    ASSERT_TRUE(box->UserOpenDropDown());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(openedSender, box.get());
    EXPECT_TRUE(box->IsDropDownOpen());
    // Picking closes it; the code opening an open one raises nothing more.
    ASSERT_TRUE(box->UserSet("SelectedIndex", 0.0));
    EXPECT_FALSE(box->IsDropDownOpen());
    box->IsDropDownOpen(true);
    box->IsDropDownOpen(true);
    EXPECT_EQ(opened, 2);
    // The box is still open from the code's call, yet the user's opening succeeds and is counted;
    // only the setter skips a state that is already there.
    ASSERT_TRUE(box->UserOpenDropDown());
    EXPECT_EQ(opened, 3);
    box->IsEnabled(false);
    EXPECT_FALSE(box->UserOpenDropDown());
    EXPECT_EQ(opened, 3);
}

TEST_F(ComboBoxTest, AConverterGetsItsParameterAndAOneWayConverterRaisesNotImplementedBack)
{
    auto tree = Load(kItemsFirst);
    auto model = MakeThreshold();
    tree.root->DataContext(model);
    EXPECT_EQ(tree.Named("Label")->Text(), "Say:x");
    model->Caption("y");
    EXPECT_EQ(tree.Named("Label")->Text(), "Say:y");
    EXPECT_EQ(tree.Named("Edit")->Text(), "y");
    try {
        // The binding is TwoWay, so setting the text runs ConvertBack at once and its error comes
        // out of this setter.
        tree.Named("Edit")->Text("z");
        // FAIL records the failure and returns from the test, so reaching it means that no error
        // came through.
        FAIL() << "no error";
    } catch (const HResultError& error) {
        EXPECT_EQ(error.Code(), E_NOTIMPL);
    }
    // ConvertBack threw before there was a value to store, so the model keeps "y".
    EXPECT_EQ(model->Caption(), "y");
}

// Plain exists but is a string, and Nothing does not exist at all. Both must fail while loading,
// before a DataContext is set.
TEST_F(ComboBoxTest, AConverterKeyThatNamesNoConverterIsAMarkupError)
{
    Write("Bad.xaml", R"(<Page xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">
  <Page.Resources><x:String x:Key="Plain">p</x:String></Page.Resources>
  <TextBlock Text="{Binding Caption, Converter={StaticResource Plain}}"/>
</Page>)");
    EXPECT_THROW((void)LoadMarkup("ms-appx:///Bad.xaml", "Resources", {}, {}, kConverters), MarkupError);
    Write("Missing.xaml", R"(<Page><TextBlock Text="{Binding Caption, Converter={StaticResource Nothing}}"/></Page>)");
    EXPECT_THROW((void)LoadMarkup("ms-appx:///Missing.xaml", "Resources", {}, {}, kConverters), MarkupError);
}

TEST_F(ComboBoxTest, MarkupsSelectedIndexSelectsItsItemOnceTheItemIsRead)
{
    // The index stands in the opening tag, ahead of both items, so the box has to hold on to 1
    // until the second item has been read.
    Write("Items.xaml", R"(<ComboBox xmlns:x="y" SelectedIndex="1"><ComboBoxItem Content="a"/><ComboBoxItem Content="b"/></ComboBox>)");
    auto box = std::dynamic_pointer_cast<ComboBox>(LoadMarkup("ms-appx:///Items.xaml", "Resources", {}).root);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->SelectedIndex(), 1);
    // The stored property has to agree with the getter; the fallback of -1 would show that it was
    // never written.
    EXPECT_EQ(box->NumberOr("SelectedIndex", -1), 1);
    EXPECT_EQ(box->SelectedItem(), BoundValue{std::string("b")});
}

TEST(ConverterBindingParse, ReadsTheConverterKeyAndParameterAndRefusesOtherConverterForms)
{
    auto binding = ParseBinding("{Binding Flag, Converter={StaticResource Visible}, ConverterParameter=Inverted}");
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->Path, "Flag");
    EXPECT_EQ(binding->ConverterKey, "Visible");
    EXPECT_EQ(binding->ConverterParameter, std::optional<std::string>("Inverted"));
    // Refused are a bare key, a StaticResource without a key, and a StaticResource joined to its
    // key without a space.
    for (const char* bad : {"{Binding Flag, Converter=Visible}", "{Binding Flag, Converter={StaticResource}}",
                            "{Binding Flag, Converter={StaticResourceVisible}}"})
        EXPECT_FALSE(ParseBinding(bad)) << bad;
}

} // namespace
} // namespace Platform::Xaml
