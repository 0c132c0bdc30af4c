// The home page's menu: the upper list (battery status, charge manager and,
// where the machine has them, system controls) and the lower one (About,
// Help and, with analytics, Settings), the selection with the one before it
// (restored after a dialog), and the icons and border width that follow high
// contrast. Made and used on the UI thread; building it waits for the
// system-control check, which runs off the UI thread.
#pragma once

#include "Norvik.AmporaClient/Model/MenuList.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/ObservableVector.h"
#include "Platform/xaml/Thickness.h"

#include <memory>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient::ViewModel {

class HomeViewModel : public Platform::Xaml::ObservableObject {
public:
    using MenuCollection = Platform::Xaml::ObservableVector<std::shared_ptr<Model::MenuList>>;

    HomeViewModel();

    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<MenuCollection>, Menus)
    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<MenuCollection>, MenusApp)
    NORVIK_NOTIFYING_PROPERTY(Platform::Xaml::Thickness, GridBorderThickness)
    NORVIK_NOTIFYING_PROPERTY(std::string, MyBatteryImagePath)
    NORVIK_NOTIFYING_PROPERTY(std::string, BatteryChargeManagerImagePath)
    NORVIK_NOTIFYING_PROPERTY(std::string, SystemControlsImagePath)
    NORVIK_NOTIFYING_PROPERTY(std::string, AboutImagePath)
    NORVIK_NOTIFYING_PROPERTY(std::string, HelpImagePath)
    NORVIK_NOTIFYING_PROPERTY(std::string, SettingsImagePath)
    NORVIK_NOTIFYING_PROPERTY(bool, IsSystemControlSupported)

public:
    const std::shared_ptr<Model::MenuList>& SelectedMenu() const { return selectedMenu_; }
    // Remembers the entry selected so far (when there is one) as fallbackSelection.
    void SelectedMenu(std::shared_ptr<Model::MenuList> entry);
    std::shared_ptr<Model::MenuList> fallbackSelection;

    void GetMenus();
    void SetMenuItem();
    void GetResourceData();
    void GetHighContrastScheme();
    void AccessibilitySettings_HighContrastChanged();
    // Nothing for an empty key; else the value stored under it.
    void SetSettings(std::string_view key, std::string value);

    std::string myBatteryStatusHeader, myBatteryChargeManagerHeader, systemControlsHeader, aboutHeader, helpHeader,
        settingsHeader;

private:
    void Item_PropertyChanged(const Model::MenuList& sender, const Platform::Xaml::PropertyChangedEventArgs& args);
    void AddEntry(MenuCollection& list, std::int32_t id, const std::string& header, const std::string& icon);

    Platform::ApplicationDataContainer localSettings;
    std::shared_ptr<Model::MenuList> selectedMenu_;
    std::unique_ptr<Platform::Xaml::AccessibilitySettings> accessibilitySettings;
    // After what they watch, so they go first.
    std::vector<Platform::EventToken> itemSubscriptions_;
    Platform::EventToken highContrastChanged_;
};

} // namespace Norvik::AmporaClient::ViewModel
