// A slider (Slider): Minimum (0), Maximum (100), StepFrequency (1) and Value
// (0), all numbers in the bag. Value is always held within [Minimum,
// Maximum]; a maximum below the minimum is raised to it. ValueChanged follows
// every change of Value, the code's too. The user's value (UserSet "Value")
// snaps to the nearest step from Minimum, as dragging does. Its automation
// peer offers the range value pattern.
#pragma once

#include "Platform/xaml/Automation.h"
#include "Platform/xaml/Element.h"

namespace Platform::Xaml {

struct RangeBaseValueChangedEventArgs : RoutedEventArgs {
    double OldValue = 0;
    double NewValue = 0;
};

class Slider : public Element {
public:
    explicit Slider(std::string name = {});

    double Minimum() const { return NumberOr("Minimum", 0); }
    void Minimum(double value) { SetProperty("Minimum", value); }
    double Maximum() const { return NumberOr("Maximum", 100); }
    void Maximum(double value) { SetProperty("Maximum", value); }
    double StepFrequency() const { return NumberOr("StepFrequency", 1); }
    void StepFrequency(double value) { SetProperty("StepFrequency", value); }
    double Value() const { return NumberOr("Value", 0); }
    void Value(double value) { SetProperty("Value", value); }

    EventSource<Element&, const RangeBaseValueChangedEventArgs&> ValueChanged;

    bool UserSet(std::string_view property, const PropertyValue& value) override;

protected:
    std::shared_ptr<AutomationPeer> OnCreateAutomationPeer() override;
    PropertyValue CoerceProperty(std::string_view property, PropertyValue value) const override;
    void OnPropertyChanged(std::string_view property) override;

private:
    double lastValue_ = 0;
};

// The platform's peer of a slider: its range value.
class SliderAutomationPeer : public AutomationPeer {
public:
    explicit SliderAutomationPeer(const std::shared_ptr<Slider>& owner);

    double RangeValue() const override;
    void SetRangeValue(double value) override;
    double Minimum() const override;
    double Maximum() const override;
    double SmallChange() const override;
    double LargeChange() const override;
    bool IsReadOnly() const override;

protected:
    AutomationPeer* GetPatternCore(PatternInterface pattern) override;
    std::shared_ptr<Slider> OwnerSlider() const { return std::static_pointer_cast<Slider>(Owner()); }
};

} // namespace Platform::Xaml
