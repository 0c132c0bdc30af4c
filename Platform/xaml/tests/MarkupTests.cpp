/*
 * Loads small XAML texts through LoadMarkup and checks the element tree that comes back: names,
 * localized strings, resources, property values and event handlers. The fixture points the package
 * folder at a temporary root and writes one string table; a test then writes its page and calls
 * Load. Broken input is expected to end in MarkupError.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/xaml/Markup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace Platform::Xaml {
namespace {

class MarkupTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        ::setenv("NORVIK_PACKAGE_CONTENT", (Root() / "appx").c_str(), 1);
        // x:Uid joins an element to these strings: the TextBlock with Uid Title takes Title.Text,
        // so its text becomes Privacy.
        Write("Comp/Strings/en-US/Resources.resw",
              R"(<root><data name="Title.Text"><value>Privacy</value></data>)"
              R"(<data name="Ok.Content"><value>OK</value></data></root>)");
    }
    void TearDown() override { ::unsetenv("NORVIK_PACKAGE_CONTENT"); }

    void Write(const std::string& relative, const std::string& text)
    {
        auto path = Root() / "appx" / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before a test loads it.
        std::ofstream(path) << text;
    }
    MarkupTree Load(const MarkupHandlers& handlers = {})
    {
        return LoadMarkup("ms-appx:///Comp/Page.xaml", "Comp/Resources", handlers);
    }
};

constexpr const char* kPage = R"(<Grid xmlns="x" xmlns:x="y" x:Name="top">
  <Grid.Resources>
    <Style x:Key="Blue" TargetType="Button"/>
    <SolidColorBrush x:Key="Back" Color="#FF102030"/>
  </Grid.Resources>
  <TextBlock x:Name="title" x:Uid="Title" Foreground="{Binding TextForegroundBrush}"/>
  <Button x:Name="ok" x:Uid="Ok" Style="{StaticResource Blue}" Background="{StaticResource Back}"
          Foreground="#0096d6" Opacity="0.5" IsEnabled="False" Width="120" Click="OnOk"/>
  <RadioButton x:Name="yes" GroupName="g" Checked="OnYes"/>
</Grid>)";

TEST_F(MarkupTest, NamesPropertiesResourcesAndHandlersComeFromTheMarkup)
{
    Write("Comp/Page.xaml", kPage);
    int oks = 0, yeses = 0;
    auto tree = Load({{"OnOk", [&](Element&) { ++oks; }}, {"OnYes", [&](Element&) { ++yeses; }}});

    EXPECT_EQ(tree.root->Name(), "top");
    EXPECT_EQ(tree.Named("title")->Text(), "Privacy");
    // No data context is set, so the binding is checked as the path stored beside the property.
    EXPECT_EQ(tree.Named("title")->StringOr("Foreground.Binding", ""), "TextForegroundBrush");
    auto ok = tree.Named("ok");
    EXPECT_EQ(ok->Content(), "OK");
    EXPECT_EQ(ok->Style(), "Blue");
    EXPECT_EQ(ok->Background(), (SolidColorBrush{{255, 0x10, 0x20, 0x30}}));
    // Six digits carry no alpha, which becomes 255: #0096d6 gives 0, 0x96 = 150 and 0xd6 = 214.
    EXPECT_EQ(ok->Foreground(), (SolidColorBrush{{255, 0, 150, 214}}));
    EXPECT_DOUBLE_EQ(ok->Opacity(), 0.5);
    EXPECT_DOUBLE_EQ(ok->Width(), 120);
    EXPECT_FALSE(ok->IsEnabled());
    // The markup disabled the button, so this click is not counted; the second one, after
    // enabling, brings oks to 1.
    ok->UserClick();
    ok->IsEnabled(true);
    ok->UserClick();
    tree.Named("yes")->IsChecked(true);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(yeses, 1);
    EXPECT_EQ(tree.resources.BrushOf("Back").Color.B, 0x30);
    EXPECT_TRUE(tree.resources.HasStyle("Blue"));
    EXPECT_THROW(tree.Named("nothing"), MarkupError);
}

TEST_F(MarkupTest, BrokenMarkupIsRefused)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"not XML", "<Grid>"},
        {"unknown handler", R"(<Grid><Button Click="Nobody"/></Grid>)"},
        {"unknown style", R"(<Grid><Button Style="{StaticResource None}"/></Grid>)"},
        {"unknown brush", R"(<Grid><Button Background="{StaticResource None}"/></Grid>)"},
        {"bad colour", R"(<Grid><Button Background="#12"/></Grid>)"},
        {"bad number", R"(<Grid><Button Opacity="half"/></Grid>)"},
        {"too deep", std::string(300 * 6, ' ').replace(0, 0, [] {
             // Three hundred nested grids, closed properly, so depth alone is the reason to refuse
             // them. replace(0, 0, ...) inserts them ahead of the 1800 spaces, which XML allows
             // after the root element.
             std::string deep;
             for (int i = 0; i < 300; ++i)
                 deep += "<Grid>";
             for (int i = 0; i < 300; ++i)
                 deep += "</Grid>";
             return deep;
         }())},
    };
    for (const auto& c : cases) {
        Write("Comp/Page.xaml", c.text);
        EXPECT_THROW(Load(), MarkupError) << c.name;
    }
    EXPECT_THROW(LoadMarkup("ms-appx:///Comp/Missing.xaml", "Comp/Resources", {}), MarkupError);
    EXPECT_THROW(LoadMarkup("ms-appx:///../Page.xaml", "Comp/Resources", {}), MarkupError);
}

TEST_F(MarkupTest, AnElementKeepsItsMarkupHandlersAfterTheTreeIsGone)
{
    Write("Comp/Page.xaml", kPage);
    int oks = 0;
    std::shared_ptr<Element> ok;
    {
        // kPage names both handlers, so both must be given or loading fails. ok shares ownership
        // of the button, which outlives the tree, so the handler has to live with the element.
        auto tree = Load({{"OnOk", [&](Element&) { ++oks; }}, {"OnYes", [](Element&) {}}});
        ok = tree.Named("ok");
    }
    ok->IsEnabled(true);
    ok->UserClick();
    EXPECT_EQ(oks, 1);
}

} // namespace
} // namespace Platform::Xaml
