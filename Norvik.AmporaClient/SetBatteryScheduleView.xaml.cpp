#include "Norvik.AmporaClient/SetBatteryScheduleView.xaml.h"

#include "Norvik.AmporaClient/Helpers/ComboBoxAmPmConverter.h"
#include "Norvik.AmporaClient/Helpers/ComboBoxCollectionAmPmConverter.h"
#include "Norvik.AmporaClient/Helpers/ComboBoxPercentageConverter.h"
#include "Norvik.AmporaClient/Helpers/DayOfWeekLocalisationConverter.h"
#include "Norvik.AmporaClient/Helpers/FontWeightConverter.h"
#include "Norvik.AmporaClient/Helpers/HoursTextLocalisationConverter.h"
#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Norvik.AmporaClient/Helpers/ValidationMessagesConverter.h"
#include "Norvik.AmporaClient/UserControlTemplates/AccessibleSlider.h"
#include "Norvik.AmporaClientLibrary/Helpers/SupportPageLink.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/xaml/ComboBox.h"

#include <exception>

namespace Norvik::AmporaClient {
namespace {

using Platform::Xaml::MakeConverter;

const Platform::Xaml::ConverterTypes& Converters()
{
    static const Platform::Xaml::ConverterTypes converters{
        {"local:ComboBoxPercentageConverter", MakeConverter<Helpers::ComboBoxPercentageConverter>()},
        {"local:ComboBoxAmPmConverter", MakeConverter<Helpers::ComboBoxAmPmConverter>()},
        {"local:FontWeightConverter", MakeConverter<Helpers::FontWeightConverter>()},
        {"local:DayOfWeekLocalisationConverter", MakeConverter<Helpers::DayOfWeekLocalisationConverter>()},
        {"local:ComboBoxCollectionAmPmConverter", MakeConverter<Helpers::ComboBoxCollectionAmPmConverter>()},
        {"local:HoursTextLocalisationConverter", MakeConverter<Helpers::HoursTextLocalisationConverter>()},
        {"local:ValidationMessagesConverter", MakeConverter<Helpers::ValidationMessagesConverter>()},
    };
    return converters;
}

} // namespace

SetBatteryScheduleView::SetBatteryScheduleView()
    : SetBatteryScheduleView(SetBatteryScheduleViewMarkup, SetBatteryScheduleView::BackButtonPressed)
{
}

SetBatteryScheduleView::SetBatteryScheduleView(std::string_view markup, const Helpers::PageSignal& backButtonPressed)
    : backButtonPressed_(backButtonPressed)
{
    InitializeComponent(markup, "Resources",
                        {{"OnBackButtonClick", Handler(&SetBatteryScheduleView::OnBackButtonClick)},
                         {"ComboBox_DropDownOpened", Handler(&SetBatteryScheduleView::ComboBox_DropDownOpened)},
                         {"All_Controls_Grid_Loaded", Handler(&SetBatteryScheduleView::All_Controls_Grid_Loaded)}},
                        {{"local:AccessibleSlider",
                          [](const std::string& name) {
                              return std::make_shared<UserControlTemplates::AccessibleSlider>(name);
                          }}},
                        Converters());
    viewModel_ = HelperViewModels::SetBatteryHelperViewModel::Create();
    Root()->DataContext(viewModel_);
    GetResourceText();
    Named("ZUZ_Link")->SetProperty("NavigateUri", AmporaClientLibrary::Helpers::SupportPageLink::NorvikSupportPageLink());
}

SetBatteryScheduleView::~SetBatteryScheduleView()
{
    if (message_)
        message_->Hide();
}

void SetBatteryScheduleView::GetResourceText()
{
    const auto& resources = Helpers::ResourceHandler::Instance();
    struct Text {
        const char* element;
        const char* property;
        const char* key;
        const char* fallback;
    };
    static constexpr Text texts[] = {
        {"tb_BackButton", "Text", "txt_Back_to_BatteryChargeManager", "Back to Battery Charge Manager"},
        {"SliderText", "Text", "txtchargingSchedule", "When plugged in, start charging when battery reaches"},
        {"tb_Info", "Text", "txtAboutSetYourBatterySchedule",
         "Set specific times for your notebook to use its internal battery even when plugged in. Useful for regions "
         "that have consistent rolling blackouts"},
        {"tb_Day", "Text", "txt_Day_of_Week", "Day of the Week"},
        {"RestoreDeafult", "Content", "RestoreDefautlHelp", "Restore Default"},
        {"CancelButton", "Content", "txtCancel", "Cancel"},
        {"ApplyButton", "Content", "txtApplyOnly", "Apply"},
    };
    for (const auto& text : texts)
        Named(text.element)->SetProperty(text.property, resources.ResourceText(text.key, text.fallback));
    Root()->FlowDirection(resources.GetLayoutDirection());
}

void SetBatteryScheduleView::OnBackButtonClick(Platform::Xaml::Element&, const Platform::Xaml::RoutedEventArgs&)
{
    backButtonPressed_.Raise();
}

void SetBatteryScheduleView::ComboBox_DropDownOpened(Platform::Xaml::Element& sender,
                                                     const Platform::Xaml::RoutedEventArgs&)
{
    try {
        auto* combo = dynamic_cast<Platform::Xaml::ComboBox*>(&sender);
        if (!combo)
            throw std::invalid_argument("the drop-down opened on what is no combo box");
        combo->IsDropDownOpen(true);
    } catch (const std::exception& error) {
        Platform::FireAndForget(ShowMessage(error.what()), "Showing the schedule page's message");
    }
}

void SetBatteryScheduleView::All_Controls_Grid_Loaded(Platform::Xaml::Element&, const Platform::Xaml::RoutedEventArgs&)
{
    // The composition drop shadow behind Host has no stand-in yet; the panel shows without it.
}

Platform::Task<void> SetBatteryScheduleView::ShowMessage(std::string message)
{
    auto dialog = std::make_shared<Platform::Xaml::ContentDialog>();
    auto root = std::make_shared<Platform::Xaml::Element>("ContentDialog");
    root->SetProperty("Content", std::move(message));
    root->SetProperty("CloseButtonText", std::string("Close"));
    dialog->Root(std::move(root));
    message_ = dialog;
    co_await dialog->ShowAsync();
}

} // namespace Norvik::AmporaClient
