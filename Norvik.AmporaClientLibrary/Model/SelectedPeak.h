// One weekday row of the schedule editor: its start and end choices in the
// hours-dot-minutes encoding (17.3 is 17:30, -1 nothing chosen), the time
// texts derived from them, the window length and the row's validation
// messages. Every row raises the class-level InputSelected when its messages
// change; all live editors hear every row.
#pragma once

#include "Norvik.AmporaClientLibrary/Model/EventArgs.h"
#include "Norvik.AmporaClientLibrary/Model/NotifyingProperty.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/core/EventSource.h"
#include "Platform/xaml/ObservableVector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Norvik::AmporaClientLibrary::Model {

class SelectedPeak : public ViewModel::CommonViewModel {
public:
    using TimeChoices = Platform::Xaml::ObservableVector<std::string>;
    using InputSelectedHandler = std::function<void(const SelectedPeak& sender, const ValidationEventArgs&)>;

    SelectedPeak();

    NORVIK_NOTIFYING_PROPERTY(std::string, PeakDay)
    NORVIK_NOTIFYING_PROPERTY(std::string, PeakInterval)
    NORVIK_NOTIFYING_PROPERTY(std::int32_t, Id)
    NORVIK_NOTIFYING_PROPERTY(std::string, AutomationStartName)
    NORVIK_NOTIFYING_PROPERTY(std::string, AutomationEndName)
    NORVIK_NOTIFYING_PROPERTY(std::string, HoursText)
    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<TimeChoices>, TimesCollection)
    NORVIK_NOTIFYING_PROPERTY(bool, StartErrorVisibility)
    NORVIK_NOTIFYING_PROPERTY(bool, EndErrorVisibility)

    const std::optional<std::string>& PeakStartTime() const { return peakStartTime_; }
    void PeakStartTime(std::optional<std::string> value);
    const std::optional<std::string>& PeakEndTime() const { return peakEndTime_; }
    void PeakEndTime(std::optional<std::string> value);

    const std::optional<std::string>& ValidationStartErrorMessage() const { return validationStartErrorMessage_; }
    void ValidationStartErrorMessage(std::optional<std::string> value);
    const std::optional<std::string>& ValidationEndErrorMessage() const { return validationEndErrorMessage_; }
    void ValidationEndErrorMessage(std::optional<std::string> value);

    double SelectedStartTimeValue() const { return selectedStartTimeValue_; }
    void SelectedStartTimeValue(double value);
    double SelectedEndTimeValue() const { return selectedEndTimeValue_; }
    void SelectedEndTimeValue(double value);

    // A text that cannot be read as a time of day throws std::invalid_argument.
    void SetPeakInterval();
    void SetApplyButtonIsEnabled();
    void DisplayErrorValidations();

    static std::string ConvertDoubleTimeToString(double value);
    static bool IsAnyDigit(const std::optional<std::string>& text);

    void OnInputSelected(const ValidationEventArgs& e) const;
    [[nodiscard]] static Platform::EventToken AddInputSelected(InputSelectedHandler handler);

private:
    std::optional<std::string> peakStartTime_;
    std::optional<std::string> peakEndTime_;
    std::optional<std::string> validationStartErrorMessage_;
    std::optional<std::string> validationEndErrorMessage_;
    double selectedStartTimeValue_ = 0;
    double selectedEndTimeValue_ = 0;
};

} // namespace Norvik::AmporaClientLibrary::Model
