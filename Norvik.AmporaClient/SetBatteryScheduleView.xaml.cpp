/*
 * Builds the battery schedule page from a markup and a back signal passed to it, so one body of
 * code can serve more than one look. The constructor loads the markup first, because every later
 * step looks elements up by name or sets properties on the root; it then attaches the view model,
 * fills in the texts and adds the depth effects. After that the page acts only through its
 * handlers: the back button raises the signal, an opened drop-down is confirmed on its combo box,
 * and loading the grid attaches a shadow sized to its host.
 */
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
#include "Platform/xaml/Application.h"
#include "Platform/xaml/ComboBox.h"
#include "Platform/xaml/DropShadow.h"
#include "Platform/xaml/MessageDialog.h"
#include "Platform/xaml/ThemeShadow.h"
#include "Platform/xaml/Translation.h"

#include <cmath>
#include <exception>

namespace Norvik::AmporaClient {
namespace {

using Platform::Xaml::MakeConverter;

// The keys are the tags under which the markup names its converters, so a converter used there has
// to be listed here under the same text.
const Platform::Xaml::ConverterTypes& Converters()
{
    // Built on the first call and shared by each page made afterwards, so a converter must not
    // keep anything that belongs to a single page.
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

// The signal is a static member, so it exists before the page and outlives it, which the reference
// kept by the other constructor relies on.
SetBatteryScheduleView::SetBatteryScheduleView()
    : SetBatteryScheduleView(SetBatteryScheduleViewMarkup, SetBatteryScheduleView::BackButtonPressed)
{
}

// Only a reference to the signal is kept. A derived page must pass one that outlives it, and a
// markup that holds all the element names used below.
SetBatteryScheduleView::SetBatteryScheduleView(std::string_view markup, const Helpers::PageSignal& backButtonPressed)
    : backButtonPressed_(backButtonPressed)
{
    // Handlers are matched by name: each text on the left has to equal the handler name written in
    // the markup.
    InitializeComponent(markup, "Resources",
                        {{"OnBackButtonClick", Handler(&SetBatteryScheduleView::OnBackButtonClick)},
                         {"ComboBox_DropDownOpened", Handler(&SetBatteryScheduleView::ComboBox_DropDownOpened)},
                         {"All_Controls_Grid_Loaded", Handler(&SetBatteryScheduleView::All_Controls_Grid_Loaded)}},
                        {{"local:AccessibleSlider",
                          [](const std::string& name) {
                              // The markup loader cannot know this control by itself, so it gets a
                              // factory that makes one under the name it passes.
                              return std::make_shared<UserControlTemplates::AccessibleSlider>(name);
                          }}},
                        Converters());
    // Comes after the markup is loaded, since the root that carries the data context is made
    // there. The bindings below the root then take their values from this view model.
    viewModel_ = HelperViewModels::SetBatteryHelperViewModel::Create();
    Root()->DataContext(viewModel_);
    GetResourceText();
    Platform::Xaml::AddShadowReceiver(Named("SharedShadow"), Named("Background_Grid"));
    Platform::Xaml::AddTranslation(*Named("All_Controls_Grid"), {0, 0, 32});
    // Set in code because the address comes from the library at run time and is not fixed in the
    // markup.
    Named("ZUZ_Link")->SetProperty("NavigateUri", AmporaClientLibrary::Helpers::SupportPageLink::NorvikSupportPageLink());
}

SetBatteryScheduleView::~SetBatteryScheduleView() = default;

// Walks a table of element, property, resource key and fallback. The property is part of the row
// because text blocks take "Text" while buttons take "Content".
void SetBatteryScheduleView::GetResourceText()
{
    const auto& resources = Helpers::ResourceHandler::Instance();
    struct Text {
        const char* element;
        const char* property;
        const char* key;
        const char* fallback;
    };
    // Element names and keys are matched as text, so they must stay letter for letter what the
    // markup and the resources use.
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
    // Set on the root so that the elements below inherit it and the whole page mirrors for a
    // right-to-left language.
    Root()->FlowDirection(resources.GetLayoutDirection());
}

void SetBatteryScheduleView::OnBackButtonClick(Platform::Xaml::Element&, const Platform::Xaml::RoutedEventArgs&)
{
    // Goes through the stored reference, so a derived page raises the signal it passed in and not
    // this class's own.
    backButtonPressed_.Raise();
}

void SetBatteryScheduleView::ComboBox_DropDownOpened(Platform::Xaml::Element& sender,
                                                     const Platform::Xaml::RoutedEventArgs&)
{
    // Nothing thrown here leaves the handler: an error derived from std::exception becomes a
    // message dialog.
    try {
        auto* combo = dynamic_cast<Platform::Xaml::ComboBox*>(&sender);
        if (!combo)
            throw std::invalid_argument("the drop-down opened on what is no combo box");
        combo->IsDropDownOpen(true);
    } catch (const std::exception& error) {
        // The text is copied into the string parameter before the catch block ends, so the dialog
        // does not depend on the exception object.
        Platform::FireAndForget(ShowMessage(error.what()), "Showing the schedule page's message");
    }
}

void SetBatteryScheduleView::All_Controls_Grid_Loaded(Platform::Xaml::Element&, const Platform::Xaml::RoutedEventArgs&)
{
    using namespace Platform::Xaml;
    // The page's resources first, then the application's, as a resource lookup climbs.
    std::optional<SolidColorBrush> foreground = Resources().TryBrush("ApplicationForegroundThemeBrush");
    // The nested lookup runs only when the page has no such brush, and a missing application
    // leaves the value empty, so black is used below.
    if (!foreground)
        if (const auto* app = Application::Current())
            foreground = app->Resources().TryBrush("ApplicationForegroundThemeBrush");
    const auto host = Named("Host");
    // In XAML a width that was never set is NaN. That, infinity, zero and negative values all
    // become 0, while 640.0 becomes 640.0f.
    auto size = [](double value) { return std::isfinite(value) && value > 0 ? static_cast<float>(value) : 0.0f; };
    SpriteVisual visual{size(host->Width()), size(host->Height()),
                        DropShadow{foreground.value_or(SolidColorBrush{Colors::Black}).Color, 16.0f, 2.0f, "Rectangle2"}};
    // The visual is built from the size the host has at this moment; nothing here updates it when
    // the host is resized later.
    SetElementChildVisual(*host, visual);
}

// Static and with its text taken by value, so the coroutine holds neither the page nor a reference
// to the caller's string while it waits.
Platform::Task<void> SetBatteryScheduleView::ShowMessage(std::string message)
{
    // The dialog keeps itself until closed; the page may go first.
    Platform::Xaml::MessageDialog dialog(std::move(message));
    co_await dialog.ShowAsync();
}

} // namespace Norvik::AmporaClient
