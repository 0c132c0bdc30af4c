/*
 * Adds threshold choices, a border, a back button picture and bound commands to the client
 * library's schedule editor, which itself reads, applies and restores the values. The constructor
 * only registers the commands; Create does the rest once a shared_ptr owns the object, because
 * Self and weak_from_this depend on that. The settings object is made before the styling that asks
 * it, and the first read starts last and runs detached. Both reads go through
 * GetCurrentPeakShiftAndThresholdValues.
 */
#include "Norvik.AmporaClient/HelperViewModels/SetBatteryHelperViewModel.h"

#include "Norvik.AmporaClient/Helpers/ComboBoxPercentageConverter.h"
#include "Norvik.AmporaClient/Helpers/DelegateCommand.h"
#include "Norvik.AmporaClient/Helpers/HighContrastFollower.h"
#include "Norvik.AmporaClient/Helpers/ThemeResources.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"
#include "Platform/async/FireAndForget.h"

#include <exception>

namespace Norvik::AmporaClient::HelperViewModels {
namespace {

using Loading = ViewModel::CommonViewModel;

constexpr const char* BackIcon = "/Image/BackButtonIcon.png";
// For a dark page.
constexpr const char* BackIconWhite = "/Image/BackButtonIcon_white.png";

} // namespace

std::shared_ptr<SetBatteryHelperViewModel> SetBatteryHelperViewModel::Create()
{
    std::shared_ptr<SetBatteryHelperViewModel> viewModel(new SetBatteryHelperViewModel());
    // The high-contrast hook holds the view model weakly, so it is made once the view model is shared.
    viewModel->GenerateAccessibilitySettings();
    // Needs the settings object made just before: without it the border would be set to 0 and the
    // back button would get no picture.
    viewModel->LoadHighContrastSettings();
    viewModel->AddSliderValuesCollection();
    Platform::FireAndForget(viewModel->UpdatePeakListAndBatteryThreshold(), "Reading the battery schedule");
    return viewModel;
}

SetBatteryHelperViewModel::SetBatteryHelperViewModel()
{
    // The view model comes in as a parameter; with no capture, the lambda converts to the plain
    // function pointer AddCommand takes.
    AddCommand("ApplyCommand", [](SetBatteryHelperViewModel& self) {
        self.ApplyChargeSchedulerAndBatteryThresholdChanges();
    });
    AddCommand("CancelCommand", [](SetBatteryHelperViewModel& self) {
        Platform::FireAndForget(self.CancelPeakShiftChanges(), "Reading the battery schedule again");
    });
    AddCommand("RestoreDefaultsCommand", [](SetBatteryHelperViewModel& self) {
        self.RestoreDefaultsForChargeSchedulerAndBatteryThresholdChanges();
    });
}

SetBatteryHelperViewModel::~SetBatteryHelperViewModel() { highContrastChanged_.Reset(); }

std::shared_ptr<SetBatteryHelperViewModel> SetBatteryHelperViewModel::Self()
{
    // Throws std::bad_weak_ptr while no shared_ptr owns the object, so it must not be called from
    // the constructor.
    return std::static_pointer_cast<SetBatteryHelperViewModel>(shared_from_this());
}

void SetBatteryHelperViewModel::AddCommand(const char* name, void (*run)(SetBatteryHelperViewModel&))
{
    // A new command on every read, holding the view model weakly.
    AddBindableProperty(name, [this, run] {
        // Self() runs when the property is read, not when it is registered, which is what lets the
        // constructor call AddCommand.
        return Platform::Xaml::ToBound(std::make_shared<Helpers::DelegateCommand>(
            std::weak_ptr<SetBatteryHelperViewModel>(Self()), [run](SetBatteryHelperViewModel& self) { run(self); }));
    });
}

void SetBatteryHelperViewModel::GenerateAccessibilitySettings()
{
    _accessibilitySettings = std::make_unique<Platform::Xaml::AccessibilitySettings>();
    highContrastChanged_ = Helpers::FollowHighContrast(*_accessibilitySettings, weak_from_this(),
                                                       &SetBatteryHelperViewModel::AccessibilitySettings_HighContrastChanged);
}

void SetBatteryHelperViewModel::AccessibilitySettings_HighContrastChanged() { LoadHighContrastSettings(); }

void SetBatteryHelperViewModel::LoadHighContrastSettings()
{
    // Written before the null check, so the border has a value even without a settings object;
    // high contrast then raises it to 2.
    GridBorderThickness(Platform::Xaml::Thickness::Uniform(0));
    if (!_accessibilitySettings)
        return;
    if (_accessibilitySettings->HighContrast())
        GridBorderThickness(Platform::Xaml::Thickness::Uniform(2));
    BackButtonImagePath(Helpers::DarkPages(_accessibilitySettings.get()) ? BackIconWhite : BackIcon);
}

void SetBatteryHelperViewModel::AddSliderValuesCollection()
{
    // A new collection on each call, so a repeated call doesn't append duplicates. The loop adds
    // 17 entries: 15, 20 and so on up to 95.
    PercentageNumbersCollection(std::make_shared<Texts>());
    for (int number = 15; number <= 95; number += 5)
        PercentageNumbersCollection()->Append(*Helpers::ComboBoxPercentageConverter::ConvertText(std::to_string(number)));
}

Platform::Task<void> SetBatteryHelperViewModel::UpdatePeakListAndBatteryThreshold()
{
    auto self = Self();
    Loading::LoadingBarActivatedOnlyFirstTextVisible = false;
    Loading::LoadingBarActivated.Raise();
    std::exception_ptr failed;
    try {
        co_await GetCurrentPeakShiftAndThresholdValues();
    } catch (...) {
        failed = std::current_exception();
    }
    // The loading dialog closes on every path.
    Loading::LoadingBarDeactivated.Raise();
    // The error was parked so that one deactivation serves both outcomes. It still reaches whoever
    // awaits the task, which for the first read is FireAndForget.
    if (failed)
        std::rethrow_exception(failed);
}

Platform::Task<void> SetBatteryHelperViewModel::CancelPeakShiftChanges()
{
    auto self = Self();
    co_await GetCurrentPeakShiftAndThresholdValues();
}

} // namespace Norvik::AmporaClient::HelperViewModels
