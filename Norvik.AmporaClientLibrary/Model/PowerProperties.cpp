/*
 * Implements the setters whose change has to reach other bound properties. Each stores its field
 * first, so follow-up rules and handlers already read the new value. Day toggles all pass through
 * SetDay into OnChanged, which derives the week flag and the add button from them.
 */
#include "Norvik.AmporaClientLibrary/Model/PowerProperties.h"

#include "Platform/core/ProcessReset.h"

#include <algorithm>

namespace Norvik::AmporaClientLibrary::Model {

namespace {

Platform::EventSource<const PowerProperties&, const EmptyEventArgs&>& QEVEnabledEvent()
{
    static Platform::EventSource<const PowerProperties&, const EmptyEventArgs&> event;
    // A static initialiser runs once, so the reset that drops the handlers is registered a single
    // time, on first use.
    static const bool registered = (Platform::RegisterProcessReset([] { QEVEnabledEvent().Clear(); }), true);
    (void)registered;
    return event;
}

} // namespace

PowerProperties::PowerProperties()
{
    AddBindableProperty("IsManagedMode", [this] { return Platform::Xaml::ToBound(isManagedMode_); });
    ThresholdTextValue_ = "15 %";
}

void PowerProperties::IsPowerManaged(bool value)
{
    isPowerManaged_ = value;
    IsThresholdEnabled(value);
    OnPropertyChanged("IsPowerManaged");
}

void PowerProperties::SetDay(std::size_t index, const char* name, bool value)
{
    days_[index] = value;
    OnPropertyChanged(name);
    OnChanged(value);
}

void PowerProperties::StartTime(TimeSpan value)
{
    startTime_ = value;
    OnPropertyChanged("StartTime");
    ErrorPowerSetting(std::string());
}

void PowerProperties::EndTime(TimeSpan value)
{
    endTime_ = value;
    OnPropertyChanged("EndTime");
    ErrorPowerSetting(std::string());
}

void PowerProperties::IsManagedMode(bool value)
{
    isManagedMode_ = value;
    IsUnManagedVisibility(!value);
    // Raised on each set to true, even when it already was, and before the property's own
    // notification.
    if (value) {
        OnQEVEnabled(EmptyEventArgs{});
    }
    OnPropertyChanged("IsManagedMode");
}

void PowerProperties::OnChanged(bool isOn)
{
    // One day switched off means the whole week no longer applies.
    if (!isOn && ApplyForWeek()) {
        ApplyForWeek(false);
    }
    if (isOn && !IsAddButtonEnabled()) {
        IsAddButtonEnabled(true);
    }
    // Runs last and reads the stored toggles: switching off the only active day disables the
    // button, while with Monday still on it stays enabled.
    if (std::none_of(days_.begin(), days_.end(), [](bool on) { return on; })) {
        IsAddButtonEnabled(false);
    }
}

void PowerProperties::OnQEVEnabled(const EmptyEventArgs& e) const
{
    QEVEnabledEvent().Raise(*this, e);
}

Platform::EventToken PowerProperties::AddQEVEnabled(std::function<void(const PowerProperties&, const EmptyEventArgs&)> handler)
{
    return QEVEnabledEvent().Add(std::move(handler));
}

} // namespace Norvik::AmporaClientLibrary::Model
