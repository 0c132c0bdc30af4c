/*
 * Exercises ListView from three sides: edits to an ObservableVector source, clicks and selection
 * by the user, and lists built from markup with templates, styles and bindings. The view models at
 * the top notify when a property is set, so a change travels from the model through the source or
 * a binding to the item containers. Selection also travels back to the model through a two-way
 * binding. Results are read from containers, automation peers and event logs.
 */
#include "Platform/xaml/Automation.h"
#include "Platform/xaml/ListView.h"
#include "Platform/xaml/Markup.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/ObservableVector.h"
#include "Platform/xaml/Style.h"
#include "Platform/xaml/tests/PackageContentTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Platform::Xaml {
namespace {

class Menu : public ObservableObject {
    NORVIK_NOTIFYING_PROPERTY(std::string, Header)
    NORVIK_NOTIFYING_PROPERTY(std::string, AutomationName)
    NORVIK_NOTIFYING_PROPERTY(std::int32_t, Id)
};

class Home : public ObservableObject {
    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<ObservableVector<std::shared_ptr<Menu>>>, Menus)
    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<Menu>, SelectedMenu)
};

std::shared_ptr<Menu> MakeMenu(std::int32_t id, const std::string& header)
{
    auto menu = std::make_shared<Menu>();
    menu->Id(id);
    menu->Header(header);
    menu->AutomationName(header);
    return menu;
}

// A list whose containers take their automation name from the item, as the application's accessible list does.
class NamedList : public ListView {
public:
    using ListView::ListView;

protected:
    // The base class prepares the container first. NaN is the XAML value for automatic height. The
    // name is bound and not copied, so a later change of a menu's AutomationName reaches the
    // container without preparing it again.
    void PrepareContainerForItemOverride(Element& container, const BoundValue& item) override
    {
        ListView::PrepareContainerForItemOverride(container, item);
        container.Height(std::nan(""));
        container.SetBinding(AutomationProperties::NameProperty,
                             Binding{"Content.AutomationName", BindingMode::OneWay, true});
    }
};

class ListViewTest : public Testing::PackageContentTest {
protected:
    std::shared_ptr<ObservableVector<std::shared_ptr<Menu>>> menus_ =
        std::make_shared<ObservableVector<std::shared_ptr<Menu>>>(std::vector<std::shared_ptr<Menu>>{
            MakeMenu(1, "Battery Status"), MakeMenu(2, "Battery Charge Manager"), MakeMenu(3, "System Controls")});

    // Reads the list's own items rather than menus_, so a change the list missed shows up. Items
    // that hold no object are left out, which makes the result shorter and fails the comparison.
    std::vector<std::string> Headers(const ListView& list) const
    {
        std::vector<std::string> headers;
        for (const auto& item : list.Items())
            if (auto* object = std::get_if<std::shared_ptr<ObservableObject>>(&item))
                headers.push_back(std::dynamic_pointer_cast<Menu>(*object)->Header());
        return headers;
    }
};

TEST_F(ListViewTest, InsertsAndRemovesOfTheSourceReachTheContainersAndKeepTheSelectionOnItsItem)
{
    auto list = std::make_shared<ListView>("menu");
    list->ItemsSource(menus_);
    list->SelectedIndex(1);
    std::vector<std::pair<std::size_t, std::size_t>> changes;
    // Added after the first selection, so changes starts empty and records just what the edits to
    // the source cause.
    auto token = list->SelectionChanged.Add([&](Element&, const SelectionChangedEventArgs& args) {
        changes.emplace_back(args.AddedItems.size(), args.RemovedItems.size());
    });

    menus_->InsertAt(0, MakeMenu(7, "First"));
    EXPECT_EQ(Headers(*list), (std::vector<std::string>{"First", "Battery Status", "Battery Charge Manager",
                                                         "System Controls"}));
    // Inserting before the selected item moves its index from 1 to 2. The item itself stays
    // selected, so no SelectionChanged is expected.
    EXPECT_EQ(list->SelectedIndex(), 2);
    // The stored property must agree with the accessor. The fallback of -5 differs from 2 and from
    // the -1 of an empty selection, so a missing property cannot pass.
    EXPECT_DOUBLE_EQ(list->NumberOr("SelectedIndex", -5), 2);
    EXPECT_TRUE(list->ContainerFromIndex(2)->IsSelected());

    menus_->RemoveAt(3);
    EXPECT_EQ(list->SelectedIndex(), 2);
    EXPECT_TRUE(changes.empty());

    // Removing the selected item clears the selection and says what left.
    menus_->RemoveAt(2);
    EXPECT_EQ(list->SelectedIndex(), -1);
    EXPECT_EQ(list->SelectedItem(), BoundValue{});
    // One event for all the edits so far: nothing added, one item removed.
    EXPECT_EQ(changes, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}}));

    menus_->Append(MakeMenu(4, "Last"));
    menus_->SetAt(0, MakeMenu(8, "Replaced"));
    EXPECT_EQ(Headers(*list), (std::vector<std::string>{"Replaced", "Battery Status", "Last"}));
    menus_->Clear();
    EXPECT_EQ(list->ItemCount(), 0u);

    // A list no longer showing a source does not follow it.
    list->ItemsSource(nullptr);
    menus_->Append(MakeMenu(5, "Unseen"));
    EXPECT_EQ(list->ItemCount(), 0u);
}

TEST_F(ListViewTest, AUserClickRaisesItemClickWhenEnabledThenSelectsUnlessSelectionIsOff)
{
    auto list = std::make_shared<ListView>("menu");
    list->ItemsSource(menus_);
    std::vector<BoundValue> clicked;
    int selections = 0;
    auto clicks = list->ItemClick.Add([&](Element&, const ItemClickEventArgs& args) { clicked.push_back(args.ClickedItem); });
    auto selected = list->SelectionChanged.Add([&](Element&, const SelectionChangedEventArgs&) { ++selections; });

    // Item clicks are off until the property is set, so this click selects without raising
    // ItemClick.
    list->UserClickItem(1);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(list->SelectedIndex(), 1);

    list->SetProperty("IsItemClickEnabled", true);
    // A click on an element inside a container clicks the item.
    auto label = std::make_shared<Element>("TextBlock");
    list->ContainerFromIndex(2)->AddChild(label);
    label->UserClick();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], list->Items()[2]);
    EXPECT_EQ(list->SelectedItem(), list->Items()[2]);

    // With selection off the click is still reported, the old selection stays at 2, and a user's
    // attempt to set the index is refused.
    list->SetProperty("SelectionMode", std::string("None"));
    list->UserClickItem(0);
    EXPECT_EQ(clicked.size(), 2u);
    EXPECT_EQ(list->SelectedIndex(), 2);
    EXPECT_FALSE(list->UserSet("SelectedIndex", 0.0));

    list->SetProperty("SelectionMode", std::string("Single"));
    // Three items allow 0 to 2, so 3.0 is out of range and 0.5 is no whole index; -1 is accepted
    // and clears the selection.
    EXPECT_FALSE(list->UserSet("SelectedIndex", 3.0));
    EXPECT_FALSE(list->UserSet("SelectedIndex", 0.5));
    EXPECT_TRUE(list->UserSet("SelectedIndex", -1.0));
    EXPECT_EQ(list->SelectedIndex(), -1);
    list->IsEnabled(false);
    // A disabled list ignores user clicks, and the index 99, past the end, raises no exception
    // either.
    list->UserClickItem(0);
    list->UserClickItem(99);
    EXPECT_EQ(clicked.size(), 2u);
    // The counted changes are to 1, to 2 and to -1. Refused or ignored input adds none.
    EXPECT_EQ(selections, 3);
    // Code that sets a bad index gets an exception, where UserSet with the same index returned
    // false.
    EXPECT_THROW(list->SelectedIndex(3), std::out_of_range);
}

TEST_F(ListViewTest, ADerivedListPreparesItsContainersAndTheirNamesFollowTheItems)
{
    auto list = std::make_shared<NamedList>("menu");
    list->ItemsSource(menus_);
    auto container = list->ContainerFromIndex(0);
    // The peer is fetched once and asked again after the change, so the new name has to come
    // through the binding and not from a new peer.
    auto peer = container->GetAutomationPeer();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->GetName(), "Battery Status");
    EXPECT_EQ(peer->GetAutomationControlType(), AutomationControlType::ListItem);
    EXPECT_TRUE(std::isnan(container->Height()));

    menus_->GetAt(0)->AutomationName("My Battery");
    EXPECT_EQ(peer->GetName(), "My Battery");
    menus_->Append(MakeMenu(9, "Added"));
    EXPECT_EQ(AutomationProperties::GetName(*list->ContainerFromIndex(3)), "Added");
}

TEST_F(ListViewTest, MarkupGivesTheListItsTemplateStyleHandlersAndBoundSelection)
{
    Write("Home.xaml", R"(<Page xmlns="x" xmlns:x="y" xmlns:local="using:App" x:Name="page">
  <Page.Resources>
    <Style x:Key="Selected" TargetType="ListViewItem"><Setter Property="Background" Value="#FF0000FF"/></Style>
    <Style x:Key="Plain" TargetType="ListViewItem"><Setter Property="Background" Value="#FF000000"/></Style>
  </Page.Resources>
  <local:NamedList x:Name="MenuListView" ItemsSource="{Binding Menus}" IsItemClickEnabled="True"
      SelectedItem="{Binding SelectedMenu, Mode=TwoWay}" ItemContainerStyle="{StaticResource Plain}"
      SelectionChanged="OnSelection" ItemClick="OnItemClick" Loaded="OnLoaded">
    <local:NamedList.ItemTemplate>
      <DataTemplate>
        <StackPanel><TextBlock x:Name="header" Text="{Binding Header}"/></StackPanel>
      </DataTemplate>
    </local:NamedList.ItemTemplate>
  </local:NamedList>
  <ListView x:Name="fixed">
    <ListViewItem x:Name="one" Content="One"/>
    <TextBlock Text="Two"/>
  </ListView>
</Page>)");
    // The tree object exists before loading because OnSelection captures the pointer and looks up
    // a style in its resources. LoadMarkup's result is assigned into it later, so a selection
    // handler running before that would find no "Selected" style.
    std::shared_ptr<MarkupTree> tree = std::make_shared<MarkupTree>();
    std::vector<std::string> log;
    MarkupHandlers handlers{
        {"OnSelection",
         [&](Element& sender, const RoutedEventArgs& args) {
             auto& list = dynamic_cast<ListView&>(sender);
             // A cast to a reference throws if the event brought another argument type, so the
             // handlers also check what they are given.
             auto& changed = dynamic_cast<const SelectionChangedEventArgs&>(args);
             for (const auto& item : changed.AddedItems)
                 if (auto container = list.ContainerFromItem(item))
                     container->Style(tree->resources.StyleOf("Selected"));
             log.push_back("selection");
         }},
        {"OnItemClick",
         [&](Element&, const RoutedEventArgs& args) {
             auto& click = dynamic_cast<const ItemClickEventArgs&>(args);
             auto* object = std::get_if<std::shared_ptr<ObservableObject>>(&click.ClickedItem);
             log.push_back("click " + std::dynamic_pointer_cast<Menu>(*object)->Header());
         }},
        {"OnLoaded", [&](Element&) { log.push_back("loaded"); }},
    };
    *tree = LoadMarkup("ms-appx:///Home.xaml", "Resources", handlers,
                       {{"local:NamedList", [](const std::string& name) { return std::make_shared<NamedList>(name); }}});
    auto home = std::make_shared<Home>();
    home->Menus(menus_);
    // The bindings have no source until the data context is set; after this line Menus fills the
    // list with three items.
    tree->root->DataContext(home);

    auto list = std::dynamic_pointer_cast<ListView>(tree->Named("MenuListView"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->ItemCount(), 3u);
    auto second = list->ContainerFromIndex(1);
    // The name header comes from the template and exists once per container, so it is looked up
    // from the container and not from the page.
    EXPECT_EQ(second->FindName("header")->Text(), "Battery Charge Manager");
    // Plain gives #FF000000, alpha 255 and black. Once the selection handler has run, Selected
    // gives #FF0000FF, which is blue 255.
    EXPECT_EQ(second->Background(), (SolidColorBrush{{255, 0, 0, 0}}));
    EXPECT_EQ(AutomationProperties::GetName(*second), "Battery Charge Manager");

    tree->root->RaiseLoaded();
    // The click lands on a text inside the template and climbs to its container. ItemClick comes
    // before the selection, and the two-way binding writes the item into SelectedMenu.
    second->FindName("header")->UserClick();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "click Battery Charge Manager", "selection"}));
    EXPECT_EQ(home->SelectedMenu(), menus_->GetAt(1));
    EXPECT_EQ(second->Background(), (SolidColorBrush{{255, 0, 0, 255}}));

    // The view model's selection reaches the list.
    home->SelectedMenu(menus_->GetAt(2));
    EXPECT_EQ(list->SelectedIndex(), 2);

    auto fixed = std::dynamic_pointer_cast<ListView>(tree->Named("fixed"));
    ASSERT_TRUE(fixed);
    ASSERT_EQ(fixed->ItemCount(), 2u);
    // A ListViewItem in the markup serves as its own container, while the plain TextBlock is
    // wrapped in one and found as its first child.
    EXPECT_EQ(fixed->ContainerFromIndex(0)->Name(), "one");
    EXPECT_EQ(fixed->ContainerFromIndex(1)->Children().at(0)->Text(), "Two");
}

TEST_F(ListViewTest, ATemplateFromThePagesResourcesBuildsItemsWithThePagesResourcesWhileTheTreeLives)
{
    Write("Menu.xaml", R"(<Grid xmlns="x" xmlns:x="y">
  <Grid.Resources>
    <SolidColorBrush x:Key="HeaderBrush" Color="#FF00FF00"/>
    <DataTemplate x:Key="MenuTemplate"><TextBlock Text="{Binding Header}" Foreground="{StaticResource HeaderBrush}"/></DataTemplate>
  </Grid.Resources>
  <ListView x:Name="menu" ItemTemplate="{StaticResource MenuTemplate}"/>
</Grid>)");
    // Watches the tree from outside the block. menus_ outlives the block, so the list's link to
    // its source must not keep the tree alive either.
    std::weak_ptr<Element> gone;
    {
        // Just the root is kept from the loaded tree, so the template must still find HeaderBrush
        // after the MarkupTree value is gone.
        auto root = LoadMarkup("ms-appx:///Menu.xaml", "Resources", {}).root;
        auto list = std::dynamic_pointer_cast<ListView>(root->FindName("menu"));
        ASSERT_TRUE(list);
        list->ItemsSource(menus_);
        menus_->Append(MakeMenu(4, "Added later"));
        auto shown = list->ContainerFromIndex(3)->Children().at(0);
        EXPECT_EQ(shown->Text(), "Added later");
        EXPECT_EQ(shown->Foreground(), (SolidColorBrush{{255, 0, 255, 0}}));
        gone = root;
    }
    // Nothing the template keeps holds the tree.
    EXPECT_TRUE(gone.expired());
}

TEST_F(ListViewTest, ListEventsOnWhatIsNoListAreMarkupErrors)
{
    // The handler is supplied, so the error comes from the event not fitting a Button and not from
    // an unknown handler name.
    Write("Bad.xaml", R"(<Grid xmlns="x"><Button SelectionChanged="OnSelection"/></Grid>)");
    EXPECT_THROW(LoadMarkup("ms-appx:///Bad.xaml", "Resources", {{"OnSelection", [](Element&) {}}}), MarkupError);
    Write("Bad.xaml", R"(<Grid xmlns="x"><Grid.ItemTemplate><DataTemplate/></Grid.ItemTemplate></Grid>)");
    EXPECT_THROW(LoadMarkup("ms-appx:///Bad.xaml", "Resources", {}), MarkupError);
}

} // namespace
} // namespace Platform::Xaml
