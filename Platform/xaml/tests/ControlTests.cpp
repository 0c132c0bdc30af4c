/*
 * Checks controls and their automation peers: sliders, the split view, canvas positions, images,
 * rich text, live regions, child visuals and the view's display edges. Controls are made in code
 * or read from markup written into the package. The tests then act through the code's setters,
 * through UserSet and UserClick, or through a peer, because these paths follow different rules.
 * Some results are read from shared records, LaunchedUris and RaisedAutomationEvents, whose whole
 * content is compared, so a test relies on finding them empty at its start.
 */
#include "Platform/winrt/Launcher.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/xaml/ApplicationView.h"
#include "Platform/xaml/Automation.h"
#include "Platform/xaml/Canvas.h"
#include "Platform/xaml/DropShadow.h"
#include "Platform/xaml/Image.h"
#include "Platform/xaml/Markup.h"
#include "Platform/xaml/ProgressRing.h"
#include "Platform/xaml/Slider.h"
#include "Platform/xaml/SplitView.h"
#include "Platform/xaml/tests/PackageContentTest.h"

#include <gtest/gtest.h>

#include <charconv>

namespace Platform::Xaml {
namespace {

// A slider whose peer also speaks its value as text, as the application's accessible slider does.
class TextSliderPeer : public SliderAutomationPeer {
public:
    using SliderAutomationPeer::SliderAutomationPeer;
    std::string Value() const override
    {
        // The owner is looked up on every call, since the peer may be kept longer than the slider
        // lives.
        auto slider = OwnerSlider();
        return slider ? PropertyText(slider->Value()) : std::string();
    }
    void SetValue(std::string_view text) override
    {
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Takes the text only if all of it is a number. from_chars reports an error for "abc"; for
        // "45x" it reads 45 but stops before the end. In both cases the slider keeps its value.
        if (auto slider = OwnerSlider(); slider && error == std::errc() && end == text.data() + text.size())
            slider->Value(value);
    }

protected:
    AutomationPeer* GetPatternCore(PatternInterface pattern) override
    {
        // This answer replaces the base's instead of adding to it, so RangeValue has to be named
        // again beside Value.
        return pattern == PatternInterface::Value || pattern == PatternInterface::RangeValue ? this : nullptr;
    }
};

class TextSlider : public Slider {
public:
    using Slider::Slider;

protected:
    std::shared_ptr<AutomationPeer> OnCreateAutomationPeer() override
    {
        // shared_from_this needs an object that a shared_ptr already owns, so a TextSlider has to
        // be made with make_shared before its peer is asked for.
        return std::make_shared<TextSliderPeer>(std::static_pointer_cast<Slider>(shared_from_this()));
    }
};

class ControlTest : public Testing::PackageContentTest {};

TEST_F(ControlTest, ASliderHoldsItsValueInRangeSnapsTheUsersValueAndReportsEveryChange)
{
    auto slider = std::make_shared<Slider>("threshold");
    slider->Minimum(15);
    slider->Maximum(95);
    slider->StepFrequency(5);
    std::vector<std::pair<double, double>> changes;
    // Added after the range was set, so the move of the value up to the new minimum of 15 is not
    // among the recorded changes.
    auto token = slider->ValueChanged.Add([&](Element&, const RangeBaseValueChangedEventArgs& args) {
        changes.emplace_back(args.OldValue, args.NewValue);
    });
    EXPECT_DOUBLE_EQ(slider->Value(), 15);

    struct Case {
        double wanted;
        double held;
    };
    // With steps of 5, 52 lies nearer to 50 and 53 nearer to 55. 98 and -4 are outside the range
    // and end at 95 and 15, while 94 is inside and snaps up to 95.
    for (const Case c : {Case{52, 50}, Case{53, 55}, Case{98, 95}, Case{-4, 15}, Case{94, 95}}) {
        EXPECT_TRUE(slider->UserSet("Value", c.wanted));
        EXPECT_DOUBLE_EQ(slider->Value(), c.held) << c.wanted;
    }
    // Not-a-number is refused rather than clamped, and the user may move the value but not the
    // limits.
    EXPECT_FALSE(slider->UserSet("Value", std::nan("")));
    EXPECT_FALSE(slider->UserSet("Minimum", 0.0));

    // The code's value is clamped but not snapped; a narrowed range pulls the value in.
    slider->Value(61);
    slider->Maximum(40);
    EXPECT_DOUBLE_EQ(slider->Value(), 40);
    slider->Maximum(5);
    // A maximum of 5 would lie below the minimum of 15, so it is raised to 15 and the range
    // shrinks to that single value.
    EXPECT_DOUBLE_EQ(slider->Maximum(), 15);
    EXPECT_DOUBLE_EQ(slider->Value(), 15);
    // Each pair starts where the one before ended. The pairs hold what the slider kept, not what
    // was asked for: 98 appears as 95.
    EXPECT_EQ(changes, (std::vector<std::pair<double, double>>{
                           {15, 50}, {50, 55}, {55, 95}, {95, 15}, {15, 95}, {95, 61}, {61, 40}, {40, 15}}));

    slider->IsEnabled(false);
    EXPECT_FALSE(slider->UserSet("Value", 50.0));
}

TEST_F(ControlTest, ASliderPeerOffersTheRangeValueAndADerivedPeerItsTextValue)
{
    auto slider = std::make_shared<Slider>();
    auto peer = slider->GetAutomationPeer();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->GetAutomationControlType(), AutomationControlType::Slider);
    EXPECT_EQ(peer->GetPattern(PatternInterface::RangeValue), peer.get());
    EXPECT_EQ(peer->GetPattern(PatternInterface::Invoke), nullptr);
    // No range was set on this slider; its upper limit is 100, and a peer's write is clamped to it
    // like the code's.
    peer->SetRangeValue(140);
    EXPECT_DOUBLE_EQ(peer->RangeValue(), 100);
    EXPECT_FALSE(peer->IsReadOnly());

    auto custom = std::make_shared<TextSlider>();
    auto customPeer = custom->GetAutomationPeer();
    // Asking twice must give the same peer, so it is made once and then kept.
    EXPECT_EQ(customPeer, custom->GetAutomationPeer());
    EXPECT_EQ(customPeer->GetPattern(PatternInterface::Value), customPeer.get());
    EXPECT_EQ(customPeer->GetPattern(PatternInterface::Toggle), nullptr);
    customPeer->SetValue("45");
    EXPECT_EQ(customPeer->Value(), "45");
    customPeer->SetValue("abc");
    EXPECT_DOUBLE_EQ(custom->Value(), 45);

    // A peer that outlives its slider answers empty.
    custom.reset();
    // The peer must not own its slider; otherwise the slider would still be alive here and the
    // answer would be "45".
    EXPECT_EQ(customPeer->Value(), "");
    EXPECT_DOUBLE_EQ(customPeer->RangeValue(), 0);
}

TEST_F(ControlTest, ASplitViewHidesItsClosedPaneUnlessCompactAndOnlyTheUserClosesIt)
{
    Write("Home.xaml", R"(<SplitView xmlns="x" xmlns:x="y" x:Name="MySplitView" DisplayMode="Overlay" OpenPaneLength="240">
  <SplitView.Pane><StackPanel><Button x:Name="menu" Content="Menu"/></StackPanel></SplitView.Pane>
  <SplitView.Content><Frame x:Name="frame"/></SplitView.Content>
</SplitView>)");
    auto tree = LoadMarkup("ms-appx:///Home.xaml", "Resources", {});
    auto split = std::dynamic_pointer_cast<SplitView>(tree.root);
    ASSERT_TRUE(split);
    // This is the frame from SplitView.Content, not the panel from SplitView.Pane.
    EXPECT_EQ(split->PaneContent(), tree.Named("frame"));
    auto menu = tree.Named("menu");
    int clicks = 0;
    auto token = menu->Click.Add([&](Element&) { ++clicks; });

    // The markup does not open the pane, and a closed one in Overlay mode is hidden together with
    // its button, so the click below does not count.
    EXPECT_FALSE(menu->IsShown());
    menu->UserClick();
    EXPECT_EQ(clicks, 0);
    // The pane is still closed here, but a compact mode keeps it showing.
    split->DisplayMode("CompactOverlay");
    EXPECT_TRUE(menu->IsShown());
    split->DisplayMode("Inline");
    split->IsPaneOpen(true);
    menu->UserClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(tree.Named("frame")->IsShown());

    // The user can dismiss the pane but not ask for it: true is refused and false is taken.
    EXPECT_FALSE(split->UserSet("IsPaneOpen", true));
    EXPECT_TRUE(split->UserSet("IsPaneOpen", false));
    EXPECT_FALSE(split->IsPaneOpen());
    EXPECT_DOUBLE_EQ(split->NumberOr("OpenPaneLength", 0), 240);
}

TEST_F(ControlTest, CanvasPositionsImagesRingsAndRichTextComeFromMarkup)
{
    Write("Splash.xaml", R"(<Grid xmlns="x" xmlns:x="y">
  <Canvas>
    <Image x:Name="extendedSplashImage" Source="ms-appx:///Assets/SplashScreen.png" Canvas.Left="10" Canvas.Top="20.5"/>
    <ProgressRing x:Name="splashProgressRing" IsActive="True" Width="20" Height="Auto"/>
  </Canvas>
  <RichTextBlock x:Name="richTxtBlockKRELError">
    <Paragraph>
      <Run x:Name="txtKRELError">Please install</Run>
      <Hyperlink x:Name="link" NavigateUri="https://example.invalid/framework">the framework</Hyperlink>
    </Paragraph>
  </RichTextBlock>
</Grid>)");
    auto tree = LoadMarkup("ms-appx:///Splash.xaml", "Resources", {});
    auto image = std::dynamic_pointer_cast<Image>(tree.Named("extendedSplashImage"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Source(), "ms-appx:///Assets/SplashScreen.png");
    EXPECT_DOUBLE_EQ(Canvas::GetLeft(*image), 10);
    EXPECT_DOUBLE_EQ(Canvas::GetTop(*image), 20.5);
    Canvas::SetTop(*image, -3);
    // An attached property is kept on the element under its dotted name, so the static setter and
    // a read by name meet at the same value.
    EXPECT_DOUBLE_EQ(image->NumberOr("Canvas.Top", 0), -3);
    EXPECT_EQ(image->GetAutomationPeer()->GetAutomationControlType(), AutomationControlType::Image);

    auto ring = std::dynamic_pointer_cast<ProgressRing>(tree.Named("splashProgressRing"));
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->IsActive());
    // "Auto" is held as not-a-number, which compares equal to nothing, so it has to be tested with
    // isnan.
    EXPECT_TRUE(std::isnan(ring->Height()));
    // The ring sets no Canvas.Left, and an unset position reads as 0.
    EXPECT_DOUBLE_EQ(Canvas::GetLeft(*ring), 0);

    auto rich = tree.Named("richTxtBlockKRELError");
    ASSERT_EQ(rich->Children().size(), 1u);
    auto paragraph = rich->Children()[0];
    EXPECT_EQ(paragraph->Type(), "Paragraph");
    // Just the run and the link: the line breaks and indents between the tags make no children.
    ASSERT_EQ(paragraph->Children().size(), 2u);
    EXPECT_EQ(tree.Named("txtKRELError")->Text(), "Please install");
    auto link = tree.Named("link");
    ASSERT_EQ(link->Children().size(), 1u);
    // The link's plain text becomes a child element of its own rather than the link's own text.
    EXPECT_EQ(link->Children()[0]->Text(), "the framework");
    link->UserClick();
    EXPECT_EQ(WinRT::LaunchedUris(), std::vector<std::string>{"https://example.invalid/framework"});
    // The name joins the run's and the link's texts with a single space, which neither of them
    // contains.
    EXPECT_EQ(rich->GetAutomationPeer()->GetName(), "Please install the framework");

    rich->Visibility(Visibility::Collapsed);
    link->UserClick();
    // Collapsing the outer block stops the link inside it, so the count stays at 1.
    EXPECT_EQ(WinRT::LaunchedUris().size(), 1u);
}

TEST_F(ControlTest, APeerCarriesItsElementsNameIdAndRoleAndLiveRegionEventsAreRecorded)
{
    Write("Texts.xaml", R"(<StackPanel xmlns="x" xmlns:x="y">
  <TextBlock x:Name="txtPMError" AutomationProperties.LiveSetting="Assertive" AutomationProperties.AutomationId="StatusText"/>
  <Button x:Name="AppCloseButton" Content="Close"/>
  <Button x:Name="named" Content="X" AutomationProperties.Name="Close the window"/>
</StackPanel>)");
    auto tree = LoadMarkup("ms-appx:///Texts.xaml", "Resources", {});
    // A plain panel has no peer, so callers have to expect null.
    EXPECT_EQ(tree.root->GetAutomationPeer(), nullptr);
    EXPECT_EQ(tree.Named("AppCloseButton")->GetAutomationPeer()->GetName(), "Close");
    // An explicit AutomationProperties.Name wins over the content "X"; the button before it falls
    // back to its content.
    EXPECT_EQ(tree.Named("named")->GetAutomationPeer()->GetName(), "Close the window");

    auto status = tree.Named("txtPMError");
    EXPECT_EQ(AutomationProperties::GetLiveSetting(*status), AutomationLiveSetting::Assertive);
    status->Text("Not a supported machine.");
    auto peer = status->GetAutomationPeer();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->GetAutomationControlType(), AutomationControlType::Text);
    peer->RaiseAutomationEvent(AutomationEvents::LiveRegionChanged);
    // Changed after the event was raised: the record must hold the name as it was at that moment.
    status->Text("changed after");

    const auto events = RaisedAutomationEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Event, AutomationEvents::LiveRegionChanged);
    EXPECT_EQ(events[0].ElementName, "txtPMError");
    EXPECT_EQ(events[0].AutomationId, "StatusText");
    EXPECT_EQ(events[0].Name, "Not a supported machine.");
}

} // namespace
} // namespace Platform::Xaml

namespace Platform::Xaml {
namespace {

TEST(CompositionTest, AnElementKeepsItsChildVisualAndItsDropShadow)
{
    Element host("Grid", "Host");
    EXPECT_FALSE(ElementChildVisual(host));
    SpriteVisual visual{320.5f, 48, DropShadow{Color{255, 0x1A, 0x1A, 0x1A}, 16, 2, "Rectangle2"}};
    SetElementChildVisual(host, visual);
    EXPECT_EQ(ElementChildVisual(host), visual);
    // A second visual replaces the first as a whole, and an empty optional leaves it without a
    // shadow.
    SetElementChildVisual(host, SpriteVisual{10, 10, std::nullopt});
    EXPECT_EQ(ElementChildVisual(host), (SpriteVisual{10, 10, std::nullopt}));
}

class ApplicationViewTest : public Platform::Testing::PlatformTest {};

TEST_F(ApplicationViewTest, TheViewTouchesNoDisplayEdgeUntilItIsDocked)
{
    EXPECT_FALSE(ApplicationView::AdjacentToLeftDisplayEdge());
    EXPECT_FALSE(ApplicationView::AdjacentToRightDisplayEdge());
    // The first argument is the left edge and the second the right one, as the two checks below
    // show.
    ApplicationView::SetDisplayEdgesForTest(false, true);
    EXPECT_FALSE(ApplicationView::AdjacentToLeftDisplayEdge());
    EXPECT_TRUE(ApplicationView::AdjacentToRightDisplayEdge());
}

} // namespace
} // namespace Platform::Xaml
