/*
 * Checks which dictionary answers a resource lookup as the requested theme, the high-contrast
 * state and the scheme change, and how page markup and bindings pick up what the application
 * offers. The fixture writes theme files, an application and a page as package content, and the
 * tests load these by their package address or build dictionaries in code. An application has to
 * be started before its markup is loaded, because the factory passed to Start is what fills in the
 * pointer that LoadComponent is called on. High contrast is set through a free function, not on
 * the application, so it applies to dictionaries built by hand as well.
 */
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Application.h"
#include "Platform/xaml/Markup.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/ResourceDictionary.h"
#include "Platform/xaml/tests/PackageContentTest.h"
#include "Platform/xaml/tests/TestBrushes.h"

#include <gtest/gtest.h>

namespace Platform::Xaml {
namespace {

using namespace Testing;

class ResourceTest : public Testing::PackageContentTest {
protected:
    // The theme files give the same keys different values, so the brush a lookup returns tells
    // which file answered. The high-contrast file has no PageBrush, which lets a test see that a
    // key absent there is not taken from the Light or Default file instead.
    void SetUp() override
    {
        PackageContentTest::SetUp();
        // PageBrush gets its colour through PageColor in the same file, so #FFFFFFFF has to be
        // resolved before the brush compares equal to White.
        Write("Themes/LightTheme.xaml", R"(<ResourceDictionary xmlns="x" xmlns:x="y">
  <Color x:Key="PageColor">#FFFFFFFF</Color>
  <SolidColorBrush x:Key="SC_TextColor" Color="#FF000000"/>
  <SolidColorBrush x:Key="PageBrush" Color="{StaticResource PageColor}"/>
</ResourceDictionary>)");
        Write("Themes/DefaultTheme.xaml", R"(<ResourceDictionary xmlns="x" xmlns:x="y">
  <SolidColorBrush x:Key="SC_TextColor" Color="#FFFFFFFF"/>
  <SolidColorBrush x:Key="PageBrush" Color="#FF333333"/>
</ResourceDictionary>)");
        Write("Themes/HighContrastTheme.xaml", R"(<ResourceDictionary xmlns="x" xmlns:x="y">
  <SolidColorBrush x:Key="SC_TextColor" Color="#FFFFFF00"/>
</ResourceDictionary>)");
        // The three Source values use three forms: a full package address, a path relative to the
        // markup, and a path from the package root. No dictionary is keyed Dark, so the dark theme
        // is served by Default.
        const std::string resources = R"(
    <ResourceDictionary xmlns="x" xmlns:x="y">
      <ResourceDictionary.ThemeDictionaries>
        <ResourceDictionary x:Key="Light" Source="ms-appx:///Themes/LightTheme.xaml"/>
        <ResourceDictionary x:Key="Default" Source="Themes/DefaultTheme.xaml"/>
        <ResourceDictionary x:Key="HighContrast" Source="/Themes/HighContrastTheme.xaml"/>
      </ResourceDictionary.ThemeDictionaries>
      <x:Double x:Key="CardWidth">240</x:Double>
      <Style x:Key="CardText" TargetType="TextBlock">
        <Setter Property="FontSize" Value="14"/>
        <Setter Property="Foreground" Value="{ThemeResource SC_TextColor}"/>
      </Style>
      <Style x:Key="BigCardText" TargetType="TextBlock" BasedOn="{StaticResource CardText}">
        <Setter Property="FontSize" Value="20"/>
      </Style>
    </ResourceDictionary>)";
        // The same dictionary text is stored as a file of its own and placed inside App.xaml, so a
        // test can reach it through Source or directly and expect equal values.
        Write("App.xaml.Resources.xaml", resources);
        Write("App.xaml", R"(<Application xmlns="x" xmlns:x="y" RequestedTheme="Dark"><Application.Resources>)" +
                              resources + "</Application.Resources></Application>");
        // The text element names only BigCardText: its FontSize of 20 comes from that style, its
        // Foreground from the base style CardText.
        Write("Page.xaml", R"(<Grid xmlns="x" xmlns:x="y" Background="{ThemeResource PageBrush}">
  <TextBlock x:Name="text" Style="{StaticResource BigCardText}" Width="{StaticResource CardWidth}"/>
</Grid>)");
    }

    // The assignment inside the lambda both keeps the application in `app` and returns it to
    // Start. LoadComponent dereferences `app`, so it can only come after Start has called the
    // factory.
    std::shared_ptr<Application> StartApplication()
    {
        std::shared_ptr<Application> app;
        Application::Start([&] { return app = std::make_shared<Application>(); });
        app->LoadComponent("ms-appx:///App.xaml");
        return app;
    }
};

TEST_F(ResourceTest, TheThemeDictionaryInForceFollowsTheRequestedThemeAndHighContrast)
{
    auto app = StartApplication();
    EXPECT_EQ(app->RequestedTheme(), ApplicationTheme::Dark);
    const auto& resources = app->Resources();

    struct Case {
        ApplicationTheme theme;
        bool highContrast;
        SolidColorBrush text;
        // Empty means that the theme dictionary in force has no such key.
        std::optional<SolidColorBrush> page;
    };
    // Dark without high contrast reads the Default file, giving #FFFFFFFF text on #FF333333. With
    // high contrast on, Light and Dark expect the same Yellow and no PageBrush, so the requested
    // theme no longer has a say.
    for (const Case c : {Case{ApplicationTheme::Dark, false, White, Grey}, Case{ApplicationTheme::Light, false, Black, White},
                         Case{ApplicationTheme::Light, true, Yellow, std::nullopt},
                         Case{ApplicationTheme::Dark, true, Yellow, std::nullopt}}) {
        // `resources` was taken once before the loop, so the theme dictionary has to be chosen at
        // each lookup and not when the markup is loaded.
        app->RequestedTheme(c.theme);
        SetHighContrastForTest(c.highContrast);
        EXPECT_EQ(resources.TryBrush("SC_TextColor"), c.text) << static_cast<int>(c.theme) << c.highContrast;
        EXPECT_EQ(resources.TryBrush("PageBrush"), c.page) << static_cast<int>(c.theme) << c.highContrast;
    }
    EXPECT_FALSE(resources.Contains("Missing"));
    // CardWidth exists but holds a number. BrushOf throws for it, while TryBrush reports a key it
    // cannot find with an empty optional.
    EXPECT_THROW((void)resources.BrushOf("CardWidth"), MarkupError);
}

TEST_F(ResourceTest, TheWhiteSchemeTakesItsOwnThemeDictionaryAndOtherSchemesTheHighContrastOne)
{
    auto app = StartApplication();
    auto white = std::make_shared<ResourceDictionary>();
    white->AddBrush("SC_TextColor", Black);
    auto contrast = std::make_shared<ResourceDictionary>();
    contrast->AddBrush("SC_TextColor", Yellow);
    // This dictionary has neither a Light nor a Default theme, so whatever it finds must come from
    // one of its two high-contrast entries.
    ResourceDictionary page;
    page.AddTheme("HighContrast", contrast);
    page.AddTheme("HighContrastWhite", white);
    struct Case {
        const char* scheme;
        SolidColorBrush text;
    };
    // Only the white scheme has an entry of its own here. The black scheme and #1 both fall to the
    // HighContrast entry and give Yellow.
    for (const Case c : {Case{"High Contrast White", Black}, Case{"High Contrast Black", Yellow},
                         Case{"High Contrast #1", Yellow}}) {
        SetHighContrastForTest(true, c.scheme);
        EXPECT_EQ(page.TryBrush("SC_TextColor"), c.text) << c.scheme;
        // The application's dictionaries have no white one: the high-contrast one serves every scheme.
        EXPECT_EQ(app->Resources().TryBrush("SC_TextColor"), Yellow) << c.scheme;
    }
    // A scheme name alone selects nothing: with the flag off, the white entry is passed over
    // although the scheme still names it.
    SetHighContrastForTest(false, "High Contrast White");
    EXPECT_EQ(page.TryBrush("SC_TextColor"), std::nullopt);
}

TEST_F(ResourceTest, PageMarkupTakesTheApplicationsStylesAndThemedBrushesOfTheThemeItAsksFor)
{
    struct Case {
        const char* requested;
        SolidColorBrush page;
        SolidColorBrush text;
    };
    for (const Case c : {Case{"Light", White, Black}, Case{"Dark", Grey, White}}) {
        // The theme comes from the RequestedTheme attribute, so the application markup is written
        // anew for each row. Its resources arrive through a Source relative to that file.
        Write("Themed.xaml", std::string(R"(<Application xmlns="x" xmlns:x="y" RequestedTheme=")") + c.requested +
                                 R"("><Application.Resources><ResourceDictionary Source="App.xaml.Resources.xaml"/>
                                 </Application.Resources></Application>)");
        // Each row starts a fresh application before the page is loaded, because the page's
        // references are resolved against the current application while LoadMarkup runs.
        std::shared_ptr<Application> app;
        Application::Start([&] { return app = std::make_shared<Application>(); });
        app->LoadComponent("ms-appx:///Themed.xaml");
        auto tree = LoadMarkup("ms-appx:///Page.xaml", "Resources", {});
        EXPECT_EQ(tree.root->Background(), c.page) << c.requested;
        auto text = tree.Named("text");
        EXPECT_EQ(text->Style(), "BigCardText");
        // The style's own 20 replaces the 14 of its base, while the base's Foreground setter still
        // applies and follows the theme.
        EXPECT_DOUBLE_EQ(text->NumberOr("FontSize", 0), 20);
        EXPECT_EQ(text->Foreground(), c.text) << c.requested;
        EXPECT_DOUBLE_EQ(text->Width(), 240);
    }
}

// A view model with one notifying property: calling its setter raises the change that makes the
// Style binding read the new key.
class StyledModel : public ObservableObject {
    NORVIK_NOTIFYING_PROPERTY(std::string, ToggleStyle)
};

// A bound key takes its style's setters as {StaticResource} does: the page's style before the application's.
TEST_F(ResourceTest, ABoundStyleKeyAppliesTheSettersOfThePagesStyleOrElseTheApplications)
{
    StartApplication(); // dark, so the application's text styles are white
    // The page's CardText sets FontSize alone. If it were merged with the application's style of
    // that name, a Foreground would show up as well.
    Write("Bound.xaml", R"(<Grid xmlns="x" xmlns:x="y">
  <Grid.Resources>
    <Style x:Key="CardText" TargetType="TextBlock"><Setter Property="FontSize" Value="30"/></Style>
  </Grid.Resources>
  <TextBlock x:Name="text" Style="{Binding ToggleStyle}" Width="12"/>
</Grid>)");
    auto tree = LoadMarkup("ms-appx:///Bound.xaml", "Resources", {});
    auto model = std::make_shared<StyledModel>();
    tree.root->DataContext(model);
    auto text = tree.Named("text");

    struct Case {
        const char* key;
        std::optional<double> fontSize;
        std::optional<SolidColorBrush> foreground;
    };
    // The rows run in order on one element, so each also checks that the previous style's setters
    // are withdrawn: after BigCardText has given 20 and White, CardText must leave 30 and no
    // Foreground.
    const Case cases[] = {
        {"BigCardText", 20, White}, // the application's, with its base's setters
        {"CardText", 30, std::nullopt}, // the page's own wins over the application's
        {"NoSuchStyle", std::nullopt, std::nullopt}, // the key stays, no setters
        {"BigCardText", 20, White},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        model->ToggleStyle(c.key);
        EXPECT_EQ(text->Style(), c.key);
        // NumberOr would turn an absent FontSize into 0, so the property is looked up first to
        // keep "not set" apart from a number.
        EXPECT_EQ(text->Property("FontSize") ? std::optional(text->NumberOr("FontSize", 0)) : std::nullopt, c.fontSize);
        EXPECT_EQ(text->Foreground(), c.foreground);
        EXPECT_DOUBLE_EQ(text->Width(), 12); // the element's own values stay
    }
}

TEST_F(ResourceTest, ADictionaryFileReadsAloneAndBadDictionariesAreMarkupErrors)
{
    // No application is started in this test, so the file has to resolve PageColor from its own
    // entries.
    auto light = LoadResourceDictionary("ms-appx:///Themes/LightTheme.xaml");
    EXPECT_EQ(light->TryBrush("PageBrush"), White);

    struct Case {
        const char* name;
        const char* markup;
    };
    // The first two rows name the file they are in, so loading must notice the cycle instead of
    // following it. The second does so six times, which unchecked would mean 6, then 36, then 216
    // loads at successive levels.
    const Case cases[] = {
        {"names itself", R"(<ResourceDictionary xmlns="x" Source="Bad.xaml"/>)"},
        {"names itself many times", R"(<ResourceDictionary xmlns="x"><ResourceDictionary.MergedDictionaries>
           <ResourceDictionary Source="Bad.xaml"/><ResourceDictionary Source="Bad.xaml"/><ResourceDictionary Source="Bad.xaml"/>
           <ResourceDictionary Source="Bad.xaml"/><ResourceDictionary Source="Bad.xaml"/><ResourceDictionary Source="Bad.xaml"/>
           </ResourceDictionary.MergedDictionaries></ResourceDictionary>)"},
        {"a missing file", R"(<ResourceDictionary xmlns="x" Source="Missing.xaml"/>)"},
        {"a brush without colour", R"(<ResourceDictionary xmlns="x" xmlns:x="y"><SolidColorBrush x:Key="B" Color="pink-ish"/></ResourceDictionary>)"},
        {"a brush of an unknown colour", R"(<ResourceDictionary xmlns="x" xmlns:x="y"><SolidColorBrush x:Key="B" Color="{StaticResource C}"/></ResourceDictionary>)"},
        {"a style on an unknown base", R"(<ResourceDictionary xmlns="x" xmlns:x="y"><Style x:Key="S" BasedOn="{StaticResource T}"/></ResourceDictionary>)"},
        {"a setter that does not fit", R"(<ResourceDictionary xmlns="x" xmlns:x="y"><Style x:Key="S"><Setter Property="Opacity" Value="half"/></Style></ResourceDictionary>)"},
        {"a theme without key", R"(<ResourceDictionary xmlns="x"><ResourceDictionary.ThemeDictionaries><ResourceDictionary/></ResourceDictionary.ThemeDictionaries></ResourceDictionary>)"},
        {"no dictionary", R"(<Grid xmlns="x"/>)"},
        {"broken XML", R"(<ResourceDictionary xmlns="x">)"},
    };
    for (const auto& c : cases) {
        // The name must stay Bad.xaml for each row, since the self-referring rows point at exactly
        // that file.
        Write("Bad.xaml", c.markup);
        EXPECT_THROW(LoadResourceDictionary("ms-appx:///Bad.xaml"), MarkupError) << c.name;
    }
    // A theme name that is neither Light nor Dark is refused as a markup error and does not fall
    // back to a default.
    Write("NoApp.xaml", R"(<Application xmlns="x" RequestedTheme="Purple"/>)");
    EXPECT_THROW(LoadApplicationMarkup("ms-appx:///NoApp.xaml"), MarkupError);
}

} // namespace
} // namespace Platform::Xaml
