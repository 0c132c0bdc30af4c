/*
 * Builds the home page's two menu lists, selects the first entry and keeps the open state and
 * icons consistent afterwards. Texts and icon paths are gathered into members first, and the
 * entries are then made from those. Entry ids 1 to 3 belong to the upper list and 4 to 6 to the
 * lower one; they are what ties an entry to its icon when the contrast changes. Opening an upper
 * entry closes the others through their change notifications.
 */
#include "Norvik.AmporaClient/ViewModel/HomeViewModel.h"

#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/core/Text.h"

namespace Norvik::AmporaClient::ViewModel {

using Helpers::ResourceHandler;
using Model::MenuList;

namespace {

constexpr std::string_view HighContrastWhite = "High Contrast White";

// One icon set for the whole menu, so a contrast change swaps a single pointer instead of choosing
// picture by picture.
struct IconColumn {
    const char* myBattery;
    const char* chargeManager;
    const char* systemControls;
    const char* about;
    const char* help;
    const char* settings;
};
constexpr IconColumn NormalIcons{"Image/MyBattery_Status_white.png", "Image/SmartBattery_Manager_white.png",
                                 "Image/SystemControls_White.png",   "Image/About.png",
                                 "Image/HelpIcon.png",               "Image/Settings.png"};
constexpr IconColumn WhiteContrastIcons{"Image/MyBattery_black.png", "Image/SmartBattery_Manager_black.png",
                                        "Image/SystemControls_Black.png", "Image/About_black.png",
                                        "Image/Help_Icon.png",            "Image/settings_black.png"};
constexpr IconColumn OtherContrastIcons{"Image/MyBattery_Status_white.png", "Image/SmartBattery_Manager_white.png",
                                        "Image/SystemControls_White.png",   "Image/About.png",
                                        "Image/helpIcon.png",               "Image/settings.png"};

// Asked when the lower list is built and again on a contrast change, so both must go by the same
// two flags.
bool SettingsOffered() { return AppState::IsBraxisAccess && AppState::IsAnalyticAvailable; }

} // namespace

HomeViewModel::HomeViewModel() : localSettings(Platform::ApplicationData::LocalSettings())
{
    // Lets markup read and write the selection by name. A value that does not convert to a menu
    // entry is refused and the selection stays.
    AddBindableProperty(
        "SelectedMenu", [this] { return Platform::Xaml::ToBound(selectedMenu_); },
        [this](const Platform::Xaml::BoundValue& value) {
            auto entry = Platform::Xaml::FromBound<std::shared_ptr<MenuList>>(value);
            if (!entry)
                return false;
            SelectedMenu(std::move(*entry));
            return true;
        });
    // The order matters from here: GetMenus copies the header texts, reads the contrast settings
    // and appends to both collections, so all three must exist before it. SetMenuItem then needs
    // the filled list.
    GetResourceData();
    IsSystemControlSupported(false);
    SetSettings("SystemControl_Supported", "false");
    accessibilitySettings = std::make_unique<Platform::Xaml::AccessibilitySettings>();
    Menus(std::make_shared<MenuCollection>());
    MenusApp(std::make_shared<MenuCollection>());
    GetMenus();
    SetMenuItem();
    highContrastChanged_ = accessibilitySettings->HighContrastChanged().Add(
        [this](Platform::Xaml::AccessibilitySettings&) { AccessibilitySettings_HighContrastChanged(); });
}

// The first selection leaves the fallback empty. Selecting entries 1, 2 and 3 in turn ends with 3
// selected and 2 as the fallback. Setting null still remembers the entry before it.
void HomeViewModel::SelectedMenu(std::shared_ptr<MenuList> entry)
{
    if (selectedMenu_)
        fallbackSelection = selectedMenu_;
    selectedMenu_ = std::move(entry);
    RaisePropertyChanged("SelectedMenu");
}

void HomeViewModel::GetResourceData()
{
    auto& resources = ResourceHandler::Instance();
    myBatteryStatusHeader = resources.ResourceText("txt_BatteryStatus_MyBatteryStatus", "Battery Status");
    myBatteryChargeManagerHeader = resources.ResourceText("txt_smart_battery_manager", "Battery Charge Manager");
    systemControlsHeader = resources.ResourceText("txtSystemControls");
    aboutHeader = resources.ResourceText("txtAboutMenu", "About");
    helpHeader = resources.ResourceText("txtHelpMenu", "Help");
    settingsHeader = resources.ResourceText("txtSettingsMenu", "Settings");
    // Read as the menu's texts are, shown by no entry.
    static_cast<void>(resources.ResourceText("txt_PeakShift_Enabled"));
    static_cast<void>(resources.ResourceText("txt_PeakShift_Disabled"));
    static_cast<void>(resources.ResourceText("ChargingSchedulerText", "Charging Scheduler"));
}

// The header text also serves as automation name and automation id, so a changed text changes the
// id that automation clients look for.
void HomeViewModel::AddEntry(MenuCollection& list, std::int32_t id, const std::string& header,
                             const std::string& icon)
{
    auto entry = std::make_shared<MenuList>();
    entry->Id(id);
    entry->Header(header);
    entry->ImageIcon(icon);
    entry->Status("");
    entry->AutomationName(header);
    entry->AutomationId(header);
    list.Append(std::move(entry));
}

void HomeViewModel::GetMenus()
{
    // Sets the icon paths first, because the entries below take copies of them.
    GetHighContrastScheme();
    // Runs whatever the flags: it also registers or removes the system-control background task.
    AmporaClientLibrary::ViewModel::CommonViewModel common;
    // Blocks the calling thread until the check has finished.
    const bool supported = common.CheckIfSystemControlSupported().get();

    AddEntry(*Menus(), 1, myBatteryStatusHeader, MyBatteryImagePath());
    AddEntry(*Menus(), 2, myBatteryChargeManagerHeader, BatteryChargeManagerImagePath());
    // Entry 3 needs both the machine's support and the access flag, unless the bypass text reads
    // "true" in whatever letter case; the bypass skips both conditions.
    if ((supported && AppState::IsBraxisAccess) ||
        Platform::ToLowerAscii(ResourceHandler::Instance().ResourceText("BypassSystemControlCheck")) == "true")
        AddEntry(*Menus(), 3, systemControlsHeader, SystemControlsImagePath());
    // Subscribes to the upper list only, so opening a lower entry closes nothing. The tokens are
    // kept as members because the handler captures this.
    for (std::size_t i = 0; i < Menus()->Size(); ++i) {
        auto entry = Menus()->GetAt(i);
        itemSubscriptions_.push_back(entry->AddPropertyChanged(
            [this](const ObservableObject& sender, const Platform::Xaml::PropertyChangedEventArgs& args) {
                Item_PropertyChanged(static_cast<const MenuList&>(sender), args);
            }));
    }

    AddEntry(*MenusApp(), 4, aboutHeader, AboutImagePath());
    AddEntry(*MenusApp(), 5, helpHeader, HelpImagePath());
    if (SettingsOffered())
        AddEntry(*MenusApp(), 6, settingsHeader, SettingsImagePath());
}

void HomeViewModel::SetMenuItem()
{
    if (Menus()->Size() == 0)
        return;
    for (std::size_t i = 0; i < Menus()->Size(); ++i) {
        auto entry = Menus()->GetAt(i);
        if (entry->Id() == 1) {
            // The subscriptions are already in place, so this runs Item_PropertyChanged, which
            // closes any other open upper entry.
            entry->IsOpened(true);
            SelectedMenu(entry);
            return;
        }
    }
}

void HomeViewModel::Item_PropertyChanged(const MenuList& sender, const Platform::Xaml::PropertyChangedEventArgs& args)
{
    // Closing an entry below raises the same notification again; the IsOpened test ends that
    // nested call at once. If 1 is open and 2 opens, 1 is closed, and its own notification returns
    // here.
    if (args.PropertyName != "IsOpened" || !sender.IsOpened())
        return;
    for (std::size_t i = 0; i < Menus()->Size(); ++i) {
        auto entry = Menus()->GetAt(i);
        if (entry->Id() != sender.Id() && entry->IsOpened())
            entry->IsOpened(false);
    }
}

void HomeViewModel::GetHighContrastScheme()
{
    // With contrast off the border is 0 and the normal icons apply. "High Contrast White" gives a
    // border of 2 and the black icons; any other scheme gives 2 and the mostly white set.
    const IconColumn* icons = &NormalIcons;
    if (accessibilitySettings && accessibilitySettings->HighContrast()) {
        GridBorderThickness(Platform::Xaml::Thickness::Uniform(2));
        icons = accessibilitySettings->HighContrastScheme() == HighContrastWhite ? &WhiteContrastIcons
                                                                                  : &OtherContrastIcons;
    } else {
        GridBorderThickness(Platform::Xaml::Thickness::Uniform(0));
    }
    MyBatteryImagePath(icons->myBattery);
    BatteryChargeManagerImagePath(icons->chargeManager);
    SystemControlsImagePath(icons->systemControls);
    AboutImagePath(icons->about);
    HelpImagePath(icons->help);
    SettingsImagePath(icons->settings);
}

// Writes the new paths into the existing entries instead of rebuilding the lists, so the
// selection, the open state and the subscriptions survive. The path properties and the border are
// refreshed even when the upper list is empty.
void HomeViewModel::AccessibilitySettings_HighContrastChanged()
{
    GetHighContrastScheme();
    if (Menus()->Size() == 0)
        return;
    const bool settings = SettingsOffered();
    auto copy = [&](MenuCollection& list) {
        for (std::size_t i = 0; i < list.Size(); ++i) {
            auto entry = list.GetAt(i);
            switch (entry->Id()) {
            case 1: entry->ImageIcon(MyBatteryImagePath()); break;
            case 2: entry->ImageIcon(BatteryChargeManagerImagePath()); break;
            case 3: entry->ImageIcon(SystemControlsImagePath()); break;
            case 4: entry->ImageIcon(AboutImagePath()); break;
            case 5: entry->ImageIcon(HelpImagePath()); break;
            case 6:
                // The entry exists only if the flags held when the list was built; its icon
                // follows only if they hold now as well.
                if (settings)
                    entry->ImageIcon(SettingsImagePath());
                break;
            default: break;
            }
        }
    };
    copy(*Menus());
    copy(*MenusApp());
}

void HomeViewModel::SetSettings(std::string_view key, std::string value)
{
    if (key.empty())
        return;
    localSettings.Insert(key, std::move(value));
}

} // namespace Norvik::AmporaClient::ViewModel
