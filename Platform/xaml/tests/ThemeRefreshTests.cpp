/*
 * Checks that a loaded page follows high-contrast switches: {ThemeResource} values are read again,
 * {StaticResource} values and values set by code stay. A switch only queues the refresh, and the
 * page changes when the UI thread's dispatcher runs, so tests switch, look at the old values, pump
 * and look again. The fixture makes the test thread the UI thread and starts a dark application
 * before a page is loaded. The high-contrast state is shared by the tests and is cleared after
 * each.
 */
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Application.h"
#include "Platform/xaml/ListView.h"
#include "Platform/xaml/Markup.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/ObservableVector.h"
#include "Platform/xaml/Window.h"
#include "Platform/xaml/tests/PackageContentTest.h"
#include "Platform/xaml/tests/TestBrushes.h"

#include <gtest/gtest.h>

#include <thread>

namespace Platform::Xaml {
namespace {

using namespace Testing;

// One list row; the item template binds its text to Header.
class Entry : public ObservableObject {
    NORVIK_NOTIFYING_PROPERTY(std::string, Header)
};

// The page's data context, whose Items feed the list.
class Entries : public ObservableObject {
    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<ObservableVector<std::shared_ptr<Entry>>>, Items)
};

// A dark page whose colours come from its theme dictionaries, on an
// application whose own dictionaries give one more brush.
class ThemeRefreshTest : public Testing::PackageContentTest {
protected:
    void SetUp() override
    {
        PackageContentTest::SetUp();
        // The application has no entry for the white scheme, so AppTextBrush stays Yellow there
        // while the page's own brushes change.
        Write("App.xaml", R"(<Application xmlns="x" xmlns:x="y" RequestedTheme="Dark"><Application.Resources>
  <ResourceDictionary><ResourceDictionary.ThemeDictionaries>
    <ResourceDictionary x:Key="Default"><SolidColorBrush x:Key="AppTextBrush" Color="#FFFFFFFF"/></ResourceDictionary>
    <ResourceDictionary x:Key="HighContrast"><SolidColorBrush x:Key="AppTextBrush" Color="#FFFFFF00"/></ResourceDictionary>
  </ResourceDictionary.ThemeDictionaries></ResourceDictionary>
</Application.Resources></Application>)");
        // Heading has a different FontSize in each theme (12, 20, 24), so the size shows which
        // theme's style is applied. Caption lies outside the theme dictionaries: its size is
        // always 12 and only its themed Foreground moves. `title` and `fixed` name the same brush,
        // one by theme and one statically, to show the difference.
        Write("Page.xaml", R"(<Grid xmlns="x" xmlns:x="y" x:Name="page" Background="{ThemeResource PageBrush}">
  <Grid.Resources>
    <ResourceDictionary>
      <ResourceDictionary.ThemeDictionaries>
        <ResourceDictionary x:Key="Default">
          <SolidColorBrush x:Key="PageBrush" Color="#FF333333"/>
          <SolidColorBrush x:Key="TextBrush" Color="#FFFFFFFF"/>
          <Style x:Key="Heading" TargetType="TextBlock"><Setter Property="FontSize" Value="12"/></Style>
        </ResourceDictionary>
        <ResourceDictionary x:Key="HighContrast">
          <SolidColorBrush x:Key="PageBrush" Color="#FF000000"/>
          <SolidColorBrush x:Key="TextBrush" Color="#FFFFFF00"/>
          <Style x:Key="Heading" TargetType="TextBlock"><Setter Property="FontSize" Value="20"/></Style>
        </ResourceDictionary>
        <ResourceDictionary x:Key="HighContrastWhite">
          <SolidColorBrush x:Key="PageBrush" Color="#FFFFFFFF"/>
          <SolidColorBrush x:Key="TextBrush" Color="#FF000000"/>
          <Style x:Key="Heading" TargetType="TextBlock"><Setter Property="FontSize" Value="24"/></Style>
        </ResourceDictionary>
      </ResourceDictionary.ThemeDictionaries>
      <Style x:Key="Caption" TargetType="TextBlock">
        <Setter Property="FontSize" Value="12"/>
        <Setter Property="Foreground" Value="{ThemeResource TextBrush}"/>
      </Style>
    </ResourceDictionary>
  </Grid.Resources>
  <TextBlock x:Name="title" Foreground="{ThemeResource TextBrush}"/>
  <TextBlock x:Name="fixed" Foreground="{StaticResource TextBrush}"/>
  <TextBlock x:Name="caption" Style="{StaticResource Caption}"/>
  <TextBlock x:Name="heading" Style="{ThemeResource Heading}"/>
  <TextBlock x:Name="app" Foreground="{ThemeResource AppTextBrush}"/>
  <TextBlock x:Name="plain"/>
  <ListView x:Name="list" ItemsSource="{Binding Items}" ItemContainerStyle="{StaticResource Caption}">
    <ListView.ItemTemplate>
      <DataTemplate><TextBlock Text="{Binding Header}" Background="{ThemeResource PageBrush}"/></DataTemplate>
    </ListView.ItemTemplate>
  </ListView>
</Grid>)");
        Window::Dispatcher(); // this thread is the UI thread
        Application::Start([] { return std::make_shared<Application>(); });
        Application::Current()->LoadComponent("ms-appx:///App.xaml");
    }

    void TearDown() override
    {
        // The setting outlives the application and the page, so without this the next test would
        // start in high contrast.
        SetHighContrastForTest(false);
        PackageContentTest::TearDown();
    }

    // The list's items come from a binding, so it has no row until the data context is set. It is
    // set here with a single entry, which gives the list a container at index 0.
    static MarkupTree Load()
    {
        auto tree = LoadMarkup("ms-appx:///Page.xaml", "Resources", {});
        auto entries = std::make_shared<Entries>();
        auto entry = std::make_shared<Entry>();
        entry->Header("Battery Status");
        entries->Items(std::make_shared<ObservableVector<std::shared_ptr<Entry>>>(std::vector{entry}));
        tree.root->DataContext(entries);
        return tree;
    }

    // Returns the container of the only entry. The container takes the ItemContainerStyle, and its
    // first child is the element made from the template. The cast is to a reference, so it throws
    // if `list` is not a ListView.
    static std::shared_ptr<Element> Item(const MarkupTree& tree)
    {
        return dynamic_cast<ListView&>(*tree.Named("list")).ContainerFromIndex(0);
    }

    // Runs what has been queued for the UI thread; until then a switch has no visible effect on
    // the tree.
    static void Pump() { Window::Dispatcher()->RunPending(); }
};

TEST_F(ThemeRefreshTest, ThemeResourcesFollowEachHighContrastSwitchOnTheUiThreadAndStaticResourcesStay)
{
    auto tree = Load();
    auto item = Item(tree);
    ASSERT_TRUE(item);
    int backgroundChanges = 0;
    // Counts changes of the root's Background alone. The three switches go Grey to Black, Black to
    // White and White to Grey, so each must be reported exactly once.
    auto counted = tree.root->PropertyChanged.Add([&](Element&, const std::string& name) {
        backgroundChanges += name == "Background";
    });

    struct Case {
        const char* name;
        bool on;
        const char* scheme;
        SolidColorBrush page;
        SolidColorBrush text;
        SolidColorBrush appText;
        double heading;
    };
    const Case cases[] = {
        {"high contrast on", true, "High Contrast Black", Black, Yellow, Yellow, 20},
        {"to the white scheme", true, "High Contrast White", White, Black, Yellow, 24}, // the application has no white one
        {"high contrast off", false, "High Contrast White", Grey, White, White, 12},
    };
    // These hold what the page shows before the switch, beginning with the dark theme. After each
    // pump they take the row's values, so the next row can check that nothing moved too early.
    SolidColorBrush page = Grey, text = White, appText = White;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetHighContrastForTest(c.on, c.scheme);
        EXPECT_EQ(tree.root->Background(), page) << "changed before the UI thread ran";
        Pump();
        page = c.page, text = c.text, appText = c.appText;
        EXPECT_EQ(tree.root->Background(), page);
        EXPECT_EQ(tree.Named("title")->Foreground(), text);
        EXPECT_EQ(tree.Named("app")->Foreground(), appText);
        // A style's themed setter, and a list item's template and container style, follow too.
        EXPECT_EQ(tree.Named("caption")->Foreground(), text);
        // The size is no theme reference, so reading the style again for its colour must leave it
        // at 12.
        EXPECT_DOUBLE_EQ(tree.Named("caption")->NumberOr("FontSize", 0), 12);
        EXPECT_EQ(item->Foreground(), text);
        // The row's colours have two sources: Foreground from the container style and Background
        // from the template, so both have to be tracked for elements made after the page was
        // loaded.
        EXPECT_EQ(item->Children().at(0)->Background(), page);
        // A style taken from a {ThemeResource} is the theme's own.
        EXPECT_DOUBLE_EQ(tree.Named("heading")->NumberOr("FontSize", 0), c.heading);
        EXPECT_EQ(tree.Named("fixed")->Foreground(), White) << "a static resource was read again";
    }
    EXPECT_EQ(backgroundChanges, 3);
}

TEST_F(ThemeRefreshTest, AValueCodeSetsEndsTheReferenceAndAStyleTakenLaterReadsTheThemeInForce)
{
    auto tree = Load();
    // Assigning a value replaces the theme reference for this property only: the root's Background
    // in the same tree still turns White at the next switch.
    tree.Named("title")->Foreground(Red);
    SetHighContrastForTest(true, "High Contrast White");
    Pump();
    EXPECT_EQ(tree.Named("title")->Foreground(), Red);
    EXPECT_EQ(tree.root->Background(), White);
    // The dictionary's style was read under the dark theme; an element taking it now gets the scheme's colour.
    auto plain = tree.Named("plain");
    // Caption's themed setter must be resolved when the style is applied. A colour kept from
    // loading would be White here, not the white scheme's Black.
    plain->Style(tree.resources.StyleOf("Caption"));
    EXPECT_EQ(plain->Foreground(), Black);
    // The element's own value wins over its style's, after a switch too.
    plain->Foreground(Red);
    SetHighContrastForTest(true, "High Contrast Black");
    Pump();
    EXPECT_EQ(plain->Foreground(), Red);
    // `caption` has no value of its own, so the same style does follow the second switch there.
    EXPECT_EQ(tree.Named("caption")->Foreground(), Yellow);
}

TEST_F(ThemeRefreshTest, ATreeThatIsGoneIsNotHeldNorTouchedAndASwitchOnAnotherThreadIsAppliedOnTheUiThread)
{
    // The tree is dropped while theme references to its elements exist, so the pointer expires
    // only if the refresh machinery does not own them. The later switch then runs with that first
    // tree gone.
    std::weak_ptr<Element> gone;
    {
        auto tree = Load();
        gone = tree.Named("title");
    }
    EXPECT_TRUE(gone.expired());
    auto tree = Load();
    std::thread::id appliedOn;
    auto watched = tree.root->PropertyChanged.Add([&](Element&, const std::string&) {
        appliedOn = std::this_thread::get_id();
    });
    // join makes sure that the switch is over before the check, so Grey shows that the update is
    // waiting for the UI thread and not that it has yet to be requested.
    std::thread([] { SetHighContrastForTest(true, "High Contrast White"); }).join();
    EXPECT_EQ(tree.root->Background(), Grey);
    Pump();
    EXPECT_EQ(tree.root->Background(), White);
    // The handler ran during Pump, on this thread, although the other thread made the switch.
    EXPECT_EQ(appliedOn, std::this_thread::get_id());
}

} // namespace
} // namespace Platform::Xaml
