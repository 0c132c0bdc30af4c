/*
 * Builds the system controls page, opens and closes its teaching tips, and keeps the OLED switch
 * in step with the system's text scale. The constructor loads the markup, attaches the view model
 * and records the switch's original size, from which every later scaling starts. Navigating to the
 * page creates the settings object, applies the current scale once and subscribes to changes; each
 * update is posted to the UI thread. Clicks reach the tips through name lookups, with the mode
 * tips also depending on the view model's energy saver status.
 */
#include "Norvik.AmporaClient/SystemControlsView.xaml.h"

#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Platform/xaml/ThemeShadow.h"
#include "Platform/xaml/Thickness.h"
#include "Platform/xaml/Translation.h"
#include "Platform/xaml/Window.h"

#include <utility>

namespace Norvik::AmporaClient {

namespace {

using Helpers::ResourceHandler;
using Platform::Xaml::Element;
using Platform::Xaml::RoutedEventArgs;
using Platform::Xaml::TeachingTipClosingEventArgs;

// The OLED switch's stack keeps this top margin up to a text scale of 1.
constexpr double OledStackTop = 32.0;

} // namespace

SystemControlsView::SystemControlsView() : SystemControlsView(SystemControlsViewMarkup) {}

// Takes the markup as a parameter, so other markup can run on the same code as long as it holds
// the same element names.
SystemControlsView::SystemControlsView(std::string_view markup)
{
    using P = SystemControlsView;
    // The names on the left are matched against the handler names in the markup, so renaming one
    // means changing both places.
    InitializeComponent(markup, "Resources",
                        {
                            {"OLEDTeachingTipButton_Click", Handler(&P::OLEDTeachingTipButton_Click)},
                            {"OLEDclosebtn_Click", Handler(&P::OLEDclosebtn_Click)},
                            {"PerformanceModeTeachingTipButton_Click", Handler(&P::PerformanceModeTeachingTipButton_Click)},
                            {"QuietModeTeachingTipButton_Click", Handler(&P::QuietModeTeachingTipButton_Click)},
                            {"CoolModeTeachingTipButton_Click", Handler(&P::CoolModeTeachingTipButton_Click)},
                            {"VeyraModeTeachingTipButton_Click", Handler(&P::VeyraModeTeachingTipButton_Click)},
                            {"Performanceclosebtn_Click", Handler(&P::Performanceclosebtn_Click)},
                            {"Quietclosebtn_Click", Handler(&P::Quietclosebtn_Click)},
                            {"Coolclosebtn_Click", Handler(&P::Coolclosebtn_Click)},
                            {"Veyraclosebtn_Click", Handler(&P::Veyraclosebtn_Click)},
                            {"PerformanceTeachingTip_Closing", Handler(&P::PerformanceTeachingTip_Closing)},
                            {"QuietTeachingTip_Closing", Handler(&P::QuietTeachingTip_Closing)},
                            {"CoolTeachingTip_Closing", Handler(&P::CoolTeachingTip_Closing)},
                            {"VeyraTeachingTip_Closing", Handler(&P::VeyraTeachingTip_Closing)},
                        });
    // Created after the markup is loaded, because the root that receives it as data context does
    // not exist before.
    viewModel_ = HelperViewModels::SystemControlHelperViewModel::Create();
    Root()->DataContext(viewModel_);
    GetResourceText();
    Platform::Xaml::AddShadowReceiver(Named("SharedShadow"), Named("ThemeShadowGrid"));
    // In XAML a theme shadow needs its element raised along Z above the receiver, hence the offset
    // on each of these grids.
    for (const char* raised : {"SystemOverview_Grid", "VeyraGrid", "CoolModeGrid", "QuietModeGrid", "PerformanceModeGrid"})
        Platform::Xaml::AddTranslation(*Named(raised), {0, 0, RaisedZ});
    const auto toggle = Named("OLEDPowerSaverModeToggleButton");
    // Read before any scaling has touched the switch. Reading it later would take an already
    // scaled size as the base.
    switchWidth_ = toggle->Width();
    switchHeight_ = toggle->Height();
}

// Ends the subscription before the members are destroyed, so it is gone before the settings object
// that raises the event.
SystemControlsView::~SystemControlsView() { textScaleChanged_.Reset(); }

void SystemControlsView::GetResourceText()
{
    const auto& resources = ResourceHandler::Instance();
    // Pairs of element name and resource key. All of them are set through Text, so an element that
    // shows its words through another property does not fit this table.
    static constexpr std::pair<const char*, const char*> texts[] = {
        {"DeviceModeTextblock", "txtDeviceMode"},
        {"SystemControlInfoTextblock", "txtSystemControlInfo"},
        {"OLEDPowerSavingModeTextblock", "txtOLEDPowerSavingMode"},
        {"OLEDTeachingTipTextBlock", "txtOLEDInfo"},
        {"PerformanceStateTextBlock", "txtPerformance"},
        {"PerformanceTeachingTipTextBlock", "txtIdealHeavyCPU"},
        {"QuietStateTextBlock", "txtQuiet"},
        {"QuietTeachingTiptextBlock", "txtIdealQuietEnvironment"},
        {"CoolStateTextBlock", "txtCool"},
        {"CoolTeachingTipTextBlock", "txtIdealComputerWarm"},
        {"VeyraStateTextBlock", "txtVeyra"},
        {"VeyraTeachingTipTextBlock", "txtVeyraDescription"},
        {"WarningDescripton_SC_EnergySaverStatusOffMode", "txtNoticeDescriptionWhenDisabled"},
        {"WarningDescription_SC_EnergySaverStatusOnMode", "txtNoticeDesc"},
        {"SystemControlHeaderText", "txtSystemControls"},
    };
    for (const auto& [element, key] : texts)
        Named(element)->Text(resources.ResourceText(key));
    // One setting on the root is enough, since the elements below inherit the reading direction.
    Root()->FlowDirection(resources.GetLayoutDirection());
}

void SystemControlsView::OnNavigatedTo(const Platform::Xaml::NavigationEventArgs& e)
{
    Page::OnNavigatedTo(e);
    // The page can be navigated to again. The old subscription is ended before the settings object
    // it belongs to is replaced, so no second handler piles up.
    textScaleChanged_.Reset();
    _uiSettings = std::make_unique<Platform::Xaml::UISettings>();
    // The event reports only changes, so the scale already in force has to be applied here once.
    UpdateScaleFactor(_uiSettings->TextScaleFactor());
    // Raised on the system's worker: the page is reached only while it lives
    // (the token goes with it), and its work is posted to the UI thread.
    textScaleChanged_ = _uiSettings->TextScaleFactorChanged().Add(
        [this](Platform::Xaml::UISettings& sender) { OnTextScaleFactorChanged(sender); });
}

void SystemControlsView::OnTextScaleFactorChanged(Platform::Xaml::UISettings& sender)
{
    UpdateScaleFactor(sender.TextScaleFactor());
}

// Does no work on the calling thread: the factor is captured by value and the elements are touched
// only in the posted function.
void SystemControlsView::UpdateScaleFactor(double factor)
{
    (void)Platform::Xaml::Window::Dispatcher()->Post([alive = Lifetime(), this, factor] {
        // The page may be gone by the time the posted work runs. The weak lifetime is checked
        // before anything is reached through this.
        if (!alive.lock())
            return;
        // From the markup size, so repeated changes do not compound.
        const auto toggle = Named("OLEDPowerSaverModeToggleButton");
        // A width of 40 in the markup becomes 60 at a factor of 1.5 and returns to 40 at 1.0.
        toggle->Width(switchWidth_ * factor);
        toggle->Height(switchHeight_ * factor);
        const auto stack = Named("OledStackPanel");
        // Only the top is changed below, so the other three sides keep their values. A missing or
        // unparsable margin counts as zero on all sides.
        auto margin = Platform::Xaml::ParseThickness(stack->StringOr("Margin", "0")).value_or(Platform::Xaml::Thickness{});
        // A factor of 1.5 gives 1.5 * 2 + 32 = 35 and 2.0 gives 36, while 1.0 or less stays at 32.
        margin.Top = factor > 1.0 ? factor * 2.0 + OledStackTop : OledStackTop;
        stack->SetProperty("Margin", Platform::Xaml::ThicknessText(margin));
    });
}

// Finds the tip by name and throws MarkupError when the element is of another type, so callers can
// use the result without a null check. The reference does not own the tip.
Platform::Xaml::TeachingTip& SystemControlsView::Tip(std::string_view name) const
{
    auto* tip = dynamic_cast<Platform::Xaml::TeachingTip*>(Named(name).get());
    if (!tip)
        throw Platform::Xaml::MarkupError("no teaching tip named " + std::string(name));
    return *tip;
}

// Status 2 makes the click do nothing; with any other value the tip opens. The status is read at
// each click, so a change counts from the next one.
void SystemControlsView::OpenModeTip(std::string_view name)
{
    // While the energy saver is on the mode tips stay shut.
    if (viewModel_->currentEnerySaverStatus() != 2)
        Tip(name).IsOpen(true);
}

// Has no status check, unlike opening, so a tip that is already open can be closed in any energy
// saver state.
void SystemControlsView::CloseTip(std::string_view name) { Tip(name).IsOpen(false); }

// Opens directly and not through OpenModeTip, so the OLED tip is available while the energy saver
// is on.
void SystemControlsView::OLEDTeachingTipButton_Click(Element&, const RoutedEventArgs&) { Tip("OLEDTeachingTip").IsOpen(true); }
void SystemControlsView::OLEDclosebtn_Click(Element&, const RoutedEventArgs&) { CloseTip("OLEDTeachingTip"); }
void SystemControlsView::PerformanceModeTeachingTipButton_Click(Element&, const RoutedEventArgs&) { OpenModeTip("PerformanceTeachingTip"); }
void SystemControlsView::QuietModeTeachingTipButton_Click(Element&, const RoutedEventArgs&) { OpenModeTip("QuietTeachingTip"); }
void SystemControlsView::CoolModeTeachingTipButton_Click(Element&, const RoutedEventArgs&) { OpenModeTip("CoolTeachingTip"); }
void SystemControlsView::VeyraModeTeachingTipButton_Click(Element&, const RoutedEventArgs&) { OpenModeTip("VeyraTeachingTip"); }
void SystemControlsView::Performanceclosebtn_Click(Element&, const RoutedEventArgs&) { CloseTip("PerformanceTeachingTip"); }
void SystemControlsView::Quietclosebtn_Click(Element&, const RoutedEventArgs&) { CloseTip("QuietTeachingTip"); }
void SystemControlsView::Coolclosebtn_Click(Element&, const RoutedEventArgs&) { CloseTip("CoolTeachingTip"); }
void SystemControlsView::Veyraclosebtn_Click(Element&, const RoutedEventArgs&) { CloseTip("VeyraTeachingTip"); }
// The closing handlers also run when something other than the close button shuts the tip, so
// IsOpen ends up false either way.
void SystemControlsView::PerformanceTeachingTip_Closing(Element&, const TeachingTipClosingEventArgs&) { CloseTip("PerformanceTeachingTip"); }
void SystemControlsView::QuietTeachingTip_Closing(Element&, const TeachingTipClosingEventArgs&) { CloseTip("QuietTeachingTip"); }
void SystemControlsView::CoolTeachingTip_Closing(Element&, const TeachingTipClosingEventArgs&) { CloseTip("CoolTeachingTip"); }
void SystemControlsView::VeyraTeachingTip_Closing(Element&, const TeachingTipClosingEventArgs&) { CloseTip("VeyraTeachingTip"); }

} // namespace Norvik::AmporaClient
