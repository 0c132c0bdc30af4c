/*
 * Builds the help page and fills its paragraphs with localized text. The public constructor
 * delegates to the protected one, which the dark twin also uses with its own markup. That one
 * loads the markup, adds the depth effects, attaches the view model and lastly runs
 * GetResourceText, which picks each text's key by darkTwin_.
 */
#include "Norvik.AmporaClient/HelpPage.xaml.h"

#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Platform/xaml/ThemeShadow.h"
#include "Platform/xaml/Translation.h"

namespace Norvik::AmporaClient {

HelpPage::HelpPage() : HelpPage(HelpPageMarkup, false) {}

// darkTwin_ is set in the initializer list because GetResourceText, called at the end of the body,
// already reads it.
HelpPage::HelpPage(std::string_view markup, bool darkTwin) : darkTwin_(darkTwin)
{
    // Must come first: the Named and Root calls below look for elements of the loaded markup.
    InitializeComponent(markup, "Resources", {});
    Platform::Xaml::AddShadowReceiver(Named("SharedShadow"), Named("BackgroundGrid"));
    Platform::Xaml::AddTranslation(*Named("Rectangle"), {0, 0, 32});
    viewModel_ = ViewModel::HelpPageViewModel::Create();
    Root()->DataContext(viewModel_);
    GetResourceText();
}

void HelpPage::GetResourceText()
{
    const auto& resources = Helpers::ResourceHandler::Instance();
    // Set on the root, so the elements below it inherit the reading direction of the language.
    Root()->FlowDirection(resources.GetLayoutDirection());
    struct Entry {
        const char* element;
        const char* light;
        const char* dark; // null: the dark markup's own text
    };
    // Element names and resource keys look alike but are separate: the element txtApplyCancel
    // shows the key txtApplyCancelHelp, while the key txtApplyCancel goes to HelpApplyCancel. The
    // themes can differ too: MinimizeMyBatteryHelp takes txtMinimizeMyBatteryHealthHelp in light
    // and txtMinimizeMyBatteryHelp in dark.
    static constexpr Entry entries[] = {
        {"txtHelpMenu", "txtHelpMenu", "txtHelpMenu"},
        {"HelpICS", "NorvikIntelligentChargingText", "NorvikIntelligentChargingText"},
        {"ICSHelp", "helpICS", "helpICS"},
        {"MaximizeMyBattery", "toggle_battery_health_management", "toggle_battery_health_management"},
        {"MaximizeMyBatteryHelp", "txtMaximizeMyBatteryHealthManagementHelp", "txtMaximizeMyBatteryHealthManagementHelp"},
        {"LetNorvikManageMyBattery", "txtLetNorvikManageMyBatteryHealth", nullptr},
        {"LetNorvikManageMyBatteryHelp", "txtLetNorvikManageMyBatteryHealthHelp", nullptr},
        {"MinimizeMyBattery", "txtMinimizeMyBatteryHealthManagement", "txtMinimizeMyBatteryHealthManagement"},
        {"MinimizeMyBatteryHelp", "txtMinimizeMyBatteryHealthHelp", "txtMinimizeMyBatteryHelp"},
        {"SetBatteryScheduleHelp", "txtSetBatterySchedule", "txtSetBatterySchedule"},
        {"HelpBatterySchedule", "txtBatteryScheduleHelp", "txtBatteryScheduleHelp"},
        {"StartEndTime", "txtStartEndTime", "txtStartEndTime"},
        {"StartEndTimeHelp", "txtStartEndTimeHelp", "txtStartEndTimeHelp"},
        {"chargingScheduleHelp", "txtchargingSchedule", "txtchargingSchedule"},
        {"txtchargingScheduleHelp", "txtThresholdDescriptionHelp", "txtThresholdDescriptionHelp"},
        {"HelpApplyCancel", "txtApplyCancel", "txtApplyCancel"},
        {"txtApplyCancel", "txtApplyCancelHelp", "txtApplyCancelHelp"},
        {"RestoreDefautlHelp", "RestoreDefautlHelp", "RestoreDefautlHelp"},
        {"txtHelpRestore", "txtHelpRestore", "txtHelpRestore"},
        {"SystemControlHelp", "txtSystemControlHelpTitle", "txtSystemControlHelpTitle"},
        {"txtHelpSystemControl", "txtSystemControlHelp", "txtSystemControlHelp"},
    };
    for (const auto& entry : entries)
        if (const char* key = darkTwin_ ? entry.dark : entry.light)
            Named(entry.element)->Text(resources.ResourceText(key));
}

} // namespace Norvik::AmporaClient
