// The schedule page's bound state: day toggles, warning text, managed-mode
// flags, the threshold text, the schedule error and the enable flags. The
// schedule view model derives from it.
#pragma once

#include "Norvik.AmporaClientLibrary/Model/EventArgs.h"
#include "Norvik.AmporaClientLibrary/Model/NotifyingProperty.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/core/EventSource.h"

#include <array>
#include <chrono>
#include <memory>
#include <string>

namespace Norvik::AmporaClientLibrary::Model {

// Four edge values, zero unless set; the value type of PercentageBorder.
struct Thickness {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Properties with written-out setters are those whose change has a follow-up elsewhere in the
// object. These setters do not compare with the old value, so setting the same value again
// notifies and runs the follow-up again.
class PowerProperties : public ViewModel::CommonViewModel {
public:
    using TimeSpan = std::chrono::minutes;

    // Writes the initial "15 %" straight into the field, so no change notification goes out for
    // it.
    PowerProperties();

    // Also stores the value into IsThresholdEnabled.
    bool IsPowerManaged() const { return isPowerManaged_; }
    // The threshold flag is updated before IsPowerManaged notifies, so a listener finds both in
    // agreement.
    void IsPowerManaged(bool value);

    // Each toggle runs OnChanged after it notified.
    bool IsSunOn() const { return days_[0]; }
    // The number is the day's slot in days_, Sunday 0 to Saturday 6; the text is the property name
    // listeners are told.
    void IsSunOn(bool value) { SetDay(0, "IsSunOn", value); }
    bool IsMonOn() const { return days_[1]; }
    void IsMonOn(bool value) { SetDay(1, "IsMonOn", value); }
    bool IsTueOn() const { return days_[2]; }
    void IsTueOn(bool value) { SetDay(2, "IsTueOn", value); }
    bool IsWedOn() const { return days_[3]; }
    void IsWedOn(bool value) { SetDay(3, "IsWedOn", value); }
    bool IsThuOn() const { return days_[4]; }
    void IsThuOn(bool value) { SetDay(4, "IsThuOn", value); }
    bool IsFriOn() const { return days_[5]; }
    void IsFriOn(bool value) { SetDay(5, "IsFriOn", value); }
    bool IsSatOn() const { return days_[6]; }
    void IsSatOn(bool value) { SetDay(6, "IsSatOn", value); }

    NORVIK_NOTIFYING_PROPERTY(bool, ApplyForWeek)
    NORVIK_NOTIFYING_PROPERTY(bool, IsThresholdEnabled)
    NORVIK_NOTIFYING_PROPERTY(std::string, ErrorPowerSetting)
    NORVIK_NOTIFYING_PROPERTY(std::string, MonPeakName)
    NORVIK_NOTIFYING_PROPERTY(std::string, TuePeakName)
    NORVIK_NOTIFYING_PROPERTY(std::string, WedPeakName)
    NORVIK_NOTIFYING_PROPERTY(std::string, ThuPeakName)
    NORVIK_NOTIFYING_PROPERTY(std::string, FriPeakName)
    NORVIK_NOTIFYING_PROPERTY(std::string, SatPeakName)
    NORVIK_NOTIFYING_PROPERTY(std::string, SunPeakName)
    NORVIK_NOTIFYING_PROPERTY(bool, IsRestoreDefaultEnabled)
    NORVIK_NOTIFYING_PROPERTY(bool, IsApplyCancelEnabled)
    NORVIK_NOTIFYING_PROPERTY(bool, IsAddButtonEnabled)
    NORVIK_NOTIFYING_PROPERTY(bool, NoPeakSelected)
    NORVIK_NOTIFYING_PROPERTY(bool, IsUnManagedVisibility)
    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<void>, BackGroundProperty)
    NORVIK_NOTIFYING_PROPERTY(std::string, PeakWarning)
    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<void>, LineOneToTwoPoints)
    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<void>, LineTwoToThreePoints)
    NORVIK_NOTIFYING_PROPERTY(Thickness, PercentageBorder)
    NORVIK_NOTIFYING_PROPERTY(bool, IsPeakWarningKrelUrlVisibility)
    NORVIK_NOTIFYING_PROPERTY(std::string, ThresholdTextValue)

    // Each also empties ErrorPowerSetting.
    TimeSpan StartTime() const { return startTime_; }
    // The order of start and end is not checked here; an earlier error text is dropped because it
    // may no longer fit the new time.
    void StartTime(TimeSpan value);
    TimeSpan EndTime() const { return endTime_; }
    void EndTime(TimeSpan value);

    bool IsManagedMode() const { return isManagedMode_; }
    // Also sets IsUnManagedVisibility to the opposite value, and true raises the QEVEnabled event.
    void IsManagedMode(bool value);

    // Expects days_ to hold the new toggle already, since it scans all seven to decide whether the
    // add button stays enabled.
    void OnChanged(bool isOn);
    void OnQEVEnabled(const EmptyEventArgs& e) const;
    // The handler list is shared by all instances, so a handler hears every object and tells them
    // apart by the first argument. A process reset clears the list.
    [[nodiscard]] static Platform::EventToken AddQEVEnabled(std::function<void(const PowerProperties&, const EmptyEventArgs&)> handler);

protected:
    // The index must be 0 to 6, as days_ is accessed without a range check.
    void SetDay(std::size_t index, const char* name, bool value);
    // A derived class that writes here directly skips both the notification and OnChanged.
    std::array<bool, 7> days_{};

private:
    bool isPowerManaged_ = false;
    bool isManagedMode_ = false;
    TimeSpan startTime_{0};
    TimeSpan endTime_{0};
};

} // namespace Norvik::AmporaClientLibrary::Model
