/*
 * Builds the charge manager page and runs its learn-more tooltip. The constructor loads the
 * markup, fills in the texts, then creates the view model and binds it as the root's data context.
 * After that the page reacts to two inputs: focus on the link places, opens and later closes the
 * tooltip, and a window resize only places it again. Both go through UpdateToolTipBasedOnWindow,
 * so the placement rules live in one place.
 */
#include "Norvik.AmporaClient/BatteryChargeManagerView.xaml.h"

#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Platform/xaml/ApplicationView.h"
#include "Platform/xaml/ThemeShadow.h"
#include "Platform/xaml/ToolTip.h"
#include "Platform/xaml/Window.h"

#include <cmath>

namespace Norvik::AmporaClient {

using Platform::Xaml::Element;
using Platform::Xaml::PlacementMode;
using Platform::Xaml::RoutedEventArgs;

BatteryChargeManagerView::BatteryChargeManagerView() : BatteryChargeManagerView(BatteryChargeManagerViewMarkup, false) {}

// Both themes run this constructor; the markup and the flag are the only differences, and the flag
// matters only to GetResourceText.
BatteryChargeManagerView::BatteryChargeManagerView(std::string_view markup, bool darkTwin) : darkTwin_(darkTwin)
{
    InitializeComponent(markup, "Resources",
                        {{"LearnMoreText_GotFocus", Handler(&BatteryChargeManagerView::LearnMoreText_GotFocus)},
                         {"LearnMoreText_LostFocus", Handler(&BatteryChargeManagerView::LearnMoreText_LostFocus)}});
    GetResourceText();
    viewModel_ = HelperViewModels::BatteryChargeHelperViewModel::Create();
    Root()->DataContext(viewModel_);
    Platform::Xaml::AddShadowReceiver(Named("BackgroundGridShadow"), Named("BackgroundGrid"));
    if (auto tip = std::dynamic_pointer_cast<Platform::Xaml::ToolTip>(Named("LearnMoreToolTip")))
        tip->PlacementTarget(Named("LearnMoreText"));
    // The window can outlive the page, so the handler holds a weak lifetime and checks it before
    // touching the page.
    sizeChanged_ = Platform::Xaml::Window::AddSizeChanged([alive = Lifetime(), this](const Platform::Xaml::Rect&) {
        if (alive.lock())
            Page_SizeChanged();
    });
}

BatteryChargeManagerView::~BatteryChargeManagerView()
{
    sizeChanged_.Reset();
    // The tick handlers are removed before the timers they are registered on are destroyed.
    toolTipTicks_.clear();
}

void BatteryChargeManagerView::GetResourceText()
{
    const auto& resources = Helpers::ResourceHandler::Instance();
    struct Entry {
        const char* element;
        const char* key;
        bool lightOnly;
    };
    // Named's result is used unchecked, so a new row needs an element of that name in both
    // markups, or lightOnly set if the dark one lacks it.
    static constexpr Entry entries[] = {
        {"BatteryChargeManagerMainPageText", "txt_smart_battery_manager", false},
        {"AboutBatteryChargeManagerText", "txtBCMDescription", false},
        {"MaximizeMyBatterHealthText", "toggle_battery_health_management", false},
        {"MinimizeMyBatterHealthText", "txtMinimizeMyBatteryHealthManagement", true},
        {"AboutMaximizeMyBatteryHealthText", "txtAboutMaximizeMyBatteryHealthManagement", false},
        {"AboutMinimizeMyBatteryHealthText", "txtAboutMinimizeMyBatteryHealth", true},
        {"LetNorvikManageText", "txtLetNorvikManageMyBatteryHealth", false},
        {"LetNorvikManageMyBatteryDescriptionText", "LetNorvikManageMyBatteryHealthDescription", false},
        {"ICSTitleText", "ICSHeaderText", false},
        {"ICSDescriptionText", "ICSDescriptionBatteryChargeManager", false},
        {"SetYourBatteryText", "txtSetBatterySchedule", false},
        {"AboutSetYourBatteryScheduleText", "txtAboutSetYourBatterySchedule", false},
        {"WarningDesc", "txtWarningDescription", false},
    };
    // The light page sets all 13 texts; the dark one skips the two lightOnly rows and sets 11.
    for (const auto& entry : entries)
        if (!(entry.lightOnly && darkTwin_))
            Named(entry.element)->Text(resources.ResourceText(entry.key));
    // This must follow the loop: the high-contrast line reads the description back from
    // WarningDesc, which the loop has just filled.
    const std::string title = resources.ResourceText("txtWarningTitle") + "   ";
    Named("WarningText")->Text(title);
    // The high-contrast form of the warning says the same.
    Named("SmartBatteryHighContrastWarningText")->Text(title + Named("WarningDesc")->Text());
    Root()->FlowDirection(resources.GetLayoutDirection());
}

void BatteryChargeManagerView::LearnMoreText_GotFocus(Element&, const RoutedEventArgs&) { ToolTipAdjustment(); }

void BatteryChargeManagerView::LearnMoreText_LostFocus(Element&, const RoutedEventArgs&)
{
    if (auto tip = std::dynamic_pointer_cast<Platform::Xaml::ToolTip>(Named("LearnMoreToolTip")))
        tip->IsOpen(false);
}

void BatteryChargeManagerView::Page_SizeChanged() { UpdateToolTipBasedOnWindow(); }

void BatteryChargeManagerView::ToolTipAdjustment()
{
    // Placed before opening, so the tip appears where the current window width and edges call for
    // it.
    UpdateToolTipBasedOnWindow();
    auto tip = std::dynamic_pointer_cast<Platform::Xaml::ToolTip>(Named("LearnMoreToolTip"));
    if (!tip)
        return;
    tip->IsOpen(true);
    // Waits that ran are dropped here, outside their own ticks.
    for (std::size_t i = toolTipWaits_.size(); i-- > 0;)
        if (!toolTipWaits_[i]->IsEnabled()) {
            // Index i means the same wait in both vectors, so both are erased together. Counting
            // down keeps the lower indexes valid: with waits 0, 1 and 2, of which 0 and 2 have
            // run, 2 goes first, then 0, and the old 1 remains.
            toolTipTicks_.erase(toolTipTicks_.begin() + static_cast<std::ptrdiff_t>(i));
            toolTipWaits_.erase(toolTipWaits_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    auto wait = std::make_unique<Platform::DispatcherTimer>(Platform::Xaml::Window::Dispatcher());
    wait->Interval(ToolTipOpenTime);
    // The tick captures the tip weakly and not the page, so a pending wait doesn't keep the tip
    // alive.
    std::weak_ptr<Element> weakTip = tip;
    toolTipTicks_.push_back(wait->Tick.Add([weakTip](Platform::DispatcherTimer& timer) {
        // Makes the wait run once, and leaves it disabled, which is how the next focus recognises
        // it as finished.
        timer.Stop();
        if (auto open = std::dynamic_pointer_cast<Platform::Xaml::ToolTip>(weakTip.lock()))
            open->IsOpen(false);
    }));
    (void)wait->Start();
    // The vector holds pointers, so a running timer keeps its address when the vector grows.
    toolTipWaits_.push_back(std::move(wait));
}

void BatteryChargeManagerView::UpdateToolTipBasedOnWindow()
{
    auto tip = std::dynamic_pointer_cast<Platform::Xaml::ToolTip>(Named("LearnMoreToolTip"));
    if (!tip)
        return;
    const double width = Platform::Xaml::Window::Bounds().Width;
    if (width <= NarrowWindowWidth)
        tip->Width(200);
    else
        tip->ClearProperty("Width");
    auto place = [&](PlacementMode mode, std::string_view style) {
        tip->Placement(mode);
        // A style found in the page's resources is applied as an object; otherwise the name itself
        // is passed on.
        if (auto found = Resources().StyleOf(style))
            tip->Style(found);
        else
            tip->Style(style);
    };
    const bool left = Platform::Xaml::ApplicationView::AdjacentToLeftDisplayEdge();
    const bool right = Platform::Xaml::ApplicationView::AdjacentToRightDisplayEdge();
    // Touching exactly one display edge decides the side whatever the width. Touching both or
    // neither leaves it to the width: 800 places the tip left, while 890 or more places it right.
    if (left != right) {
        place(left ? PlacementMode::Left : PlacementMode::Right, "RightCustomToolTip");
    } else if (width < RightPlacementWidth) {
        place(PlacementMode::Left, "RightCustomToolTip");
    } else {
        place(PlacementMode::Right, "LeftCustomToolTip");
    }
}

} // namespace Norvik::AmporaClient
