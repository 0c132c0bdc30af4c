/*
 * Keeps one schedule row consistent while its start and end are edited. A picker's number is
 * stored, turned into a time text, and the two texts give the interval; the numbers are then
 * compared to choose the error messages. Each message setter reports through a process-wide event
 * whether the row is valid, so one edit raises it twice and the second report reflects the final
 * messages.
 */
#include "Norvik.AmporaClientLibrary/Model/SelectedPeak.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/DateTimeFormat.h"
#include "Platform/winrt/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Norvik::AmporaClientLibrary::Model {

namespace {

// Marks a time that is not chosen. Comparing with == is reliable, as -1 has an exact double form.
constexpr double kMissing = -1;

Platform::EventSource<const SelectedPeak&, const ValidationEventArgs&>& InputSelectedEvent()
{
    static Platform::EventSource<const SelectedPeak&, const ValidationEventArgs&> event;
    // Ties the handler list to the process reset once, on first use.
    static const bool registered = (Platform::RegisterProcessReset([] { InputSelectedEvent().Clear(); }), true);
    (void)registered;
    return event;
}

// A text the row may not have yet reads as nothing.
Platform::Xaml::BoundValue OptionalText(const std::optional<std::string>& text)
{
    return text ? Platform::Xaml::BoundValue{*text} : Platform::Xaml::BoundValue{};
}

// Throws on text that does not parse. SetPeakInterval compares whole points in time, so both of
// its texts must resolve to the same date.
Platform::LocalDateTime TimeOfToday(const std::string& text)
{
    const auto parsed = Platform::ParseDateTime(text);
    if (!parsed) {
        throw std::invalid_argument("not a time of day: \"" + text + "\"");
    }
    return *parsed;
}

} // namespace

SelectedPeak::SelectedPeak()
{
    // The hand-written properties, for the page's bindings; the times take what the pickers give back.
    const auto time = [this](const char* name, double (SelectedPeak::*get)() const, void (SelectedPeak::*set)(double)) {
        // The member pointers are captured by value because the bindings outlive this helper and
        // its parameters.
        AddBindableProperty(
            name, [this, get] { return Platform::Xaml::ToBound((this->*get)()); },
            [this, set](const Platform::Xaml::BoundValue& value) {
                // A value that is not a number is turned down and the time stays unchanged.
                auto number = Platform::Xaml::FromBound<double>(value);
                if (!number)
                    return false;
                (this->*set)(*number);
                return true;
            });
    };
    time("SelectedStartTimeValue", &SelectedPeak::SelectedStartTimeValue, &SelectedPeak::SelectedStartTimeValue);
    time("SelectedEndTimeValue", &SelectedPeak::SelectedEndTimeValue, &SelectedPeak::SelectedEndTimeValue);
    // The texts are registered with a getter only; they change through the setters of this class.
    AddBindableProperty("PeakStartTime", [this] { return OptionalText(peakStartTime_); });
    AddBindableProperty("PeakEndTime", [this] { return OptionalText(peakEndTime_); });
    AddBindableProperty("ValidationStartErrorMessage", [this] { return OptionalText(validationStartErrorMessage_); });
    AddBindableProperty("ValidationEndErrorMessage", [this] { return OptionalText(validationEndErrorMessage_); });
}

void SelectedPeak::PeakStartTime(std::optional<std::string> value)
{
    peakStartTime_ = std::move(value);
    OnPropertyChanged("PeakStartTime");
    SetPeakInterval();
}

void SelectedPeak::PeakEndTime(std::optional<std::string> value)
{
    peakEndTime_ = std::move(value);
    OnPropertyChanged("PeakEndTime");
    SetPeakInterval();
}

void SelectedPeak::ValidationStartErrorMessage(std::optional<std::string> value)
{
    validationStartErrorMessage_ = std::move(value);
    OnPropertyChanged("ValidationStartErrorMessage");
    // Must follow the store, because validity is worked out from both message fields.
    SetApplyButtonIsEnabled();
    SetPeakInterval();
}

void SelectedPeak::ValidationEndErrorMessage(std::optional<std::string> value)
{
    validationEndErrorMessage_ = std::move(value);
    OnPropertyChanged("ValidationEndErrorMessage");
    SetApplyButtonIsEnabled();
    SetPeakInterval();
}

void SelectedPeak::SelectedStartTimeValue(double value)
{
    selectedStartTimeValue_ = value;
    OnPropertyChanged("SelectedStartTimeValue");
    if (value != kMissing) {
        peakStartTime_ = ConvertDoubleTimeToString(value);
        OnPropertyChanged("PeakStartTime");
        SetPeakInterval();
    }
    DisplayErrorValidations();
}

void SelectedPeak::SelectedEndTimeValue(double value)
{
    selectedEndTimeValue_ = value;
    OnPropertyChanged("SelectedEndTimeValue");
    if (value != kMissing) {
        peakEndTime_ = ConvertDoubleTimeToString(value);
        OnPropertyChanged("PeakEndTime");
        SetPeakInterval();
    }
    DisplayErrorValidations();
}

void SelectedPeak::SetPeakInterval()
{
    // Filters out absent, empty and "--" texts. A text with a digit that is still no time passes
    // this check and makes TimeOfToday throw.
    if (!IsAnyDigit(peakStartTime_) || !IsAnyDigit(peakEndTime_)) {
        return;
    }
    const auto start = TimeOfToday(*peakStartTime_).ToTimePoint();
    const auto end = TimeOfToday(*peakEndTime_).ToTimePoint();
    // Equal or reversed times leave the interval as it was. 8:00 to 10:30 gives 2.5 hours.
    if (start < end) {
        const double hours = std::chrono::duration<double, std::ratio<3600>>(end - start).count();
        PeakInterval(Platform::FormatGeneral(hours));
    }
}

void SelectedPeak::DisplayErrorValidations()
{
    const double s = selectedStartTimeValue_;
    const double e = selectedEndTimeValue_;
    const bool startMissing = s == kMissing;
    const bool endMissing = e == kMissing;
    bool startVisible = false;
    bool endVisible = false;
    if (startMissing && !endMissing) {
        // The new message is set before the other is cleared. The other way round, both could be
        // empty for a moment and the event would report a valid row.
        ValidationStartErrorMessage(std::string("Start time missing"));
        ValidationEndErrorMessage(std::string());
        startVisible = true;
    } else if (!startMissing && endMissing) {
        ValidationEndErrorMessage(std::string("End time missing"));
        ValidationStartErrorMessage(std::string());
        endVisible = true;
    } else if (s > kMissing && e > kMissing && s >= e) {
        ValidationEndErrorMessage(std::string("End time must be after start time"));
        ValidationStartErrorMessage(std::string());
        endVisible = true;
    } else {
        // Also reached when both times are missing, which counts as no error. If an end message
        // was showing, the first call still reports invalid and the second reports valid.
        ValidationStartErrorMessage(std::string());
        ValidationEndErrorMessage(std::string());
    }
    StartErrorVisibility(startVisible);
    EndErrorVisibility(endVisible);
    if (!startMissing && !endMissing && s < e) {
        SetPeakInterval();
    }
}

void SelectedPeak::SetApplyButtonIsEnabled()
{
    try {
        // An absent message is not equal to an empty string, so the row counts as valid only once
        // both messages have been set to empty.
        const bool valid = validationStartErrorMessage_ == std::string() && validationEndErrorMessage_ == std::string();
        if (!valid) {
            PeakInterval("--");
        }
        OnInputSelected(ValidationEventArgs{valid});
    } catch (...) {
        // A failing handler ends the rule, as a failing row must not stop the editor.
    }
}

// Reads the digits after the point as minutes, not as a fraction of an hour: 17.3 is 17:30.
std::string SelectedPeak::ConvertDoubleTimeToString(double value)
{
    if (!std::isfinite(value)) {
        throw std::invalid_argument("not a time value");
    }
    // Fifteen significant digits, so 17.3 gives 30 minutes and not 29.
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    const std::string digits(text);
    // This format switches to an exponent for very small or very large values, such as 0.00001,
    // and the digit splitting below cannot read that form.
    if (digits.find_first_of("eE") != std::string::npos) {
        throw std::invalid_argument("not a time value");
    }
    const auto point = digits.find('.');
    // The sign is taken from the number because the hour text "-0" of -0.3 loses it when parsed.
    const bool negative = value < 0;
    const long long hours = std::llabs(std::stoll(digits.substr(0, point)));
    long long minutes = 0;
    if (point != std::string::npos) {
        std::string fraction = digits.substr(point + 1);
        // Pads or cuts to two digits: "3" becomes "30", "05" stays 5 minutes, and "305" becomes
        // "30".
        fraction.resize(2, '0');
        minutes = std::stoll(fraction);
    }
    long long total = hours * 60 + minutes;
    if (negative) {
        total = -total;
    }
    // Going through total minutes carries an excess into the hours: 17.75 is 1095 minutes and
    // gives "18:15". Hours wrap at a day, so 24.3 gives "0:30".
    const long long shownHours = (total / 60) % 24;
    const long long shownMinutes = total % 60;
    return std::to_string(shownHours) + ":" + std::to_string(shownMinutes);
}

// Looks for ASCII digits only; a cheap test for whether a text could hold a time, not a check of
// its form.
bool SelectedPeak::IsAnyDigit(const std::optional<std::string>& text)
{
    if (!text) {
        return false;
    }
    for (const char c : *text) {
        if (c >= '0' && c <= '9') {
            return true;
        }
    }
    return false;
}

void SelectedPeak::OnInputSelected(const ValidationEventArgs& e) const
{
    InputSelectedEvent().Raise(*this, e);
}

// Registers for all rows at once; the handler's first argument is the row that raised the event.
Platform::EventToken SelectedPeak::AddInputSelected(InputSelectedHandler handler)
{
    return InputSelectedEvent().Add(std::move(handler));
}

} // namespace Norvik::AmporaClientLibrary::Model
