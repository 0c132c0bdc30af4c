/*
 * Keeps a slider's value between its bounds and reports changes. CoerceProperty works out the
 * number to keep, OnPropertyChanged refits the other numbers when a bound moves and raises
 * ValueChanged, and UserSet rounds user input to a step first. The automation peer asks for its
 * slider on every call and answers zero once it is gone.
 */
#include "Platform/xaml/Slider.h"

#include <algorithm>
#include <cmath>

namespace Platform::Xaml {

Slider::Slider(std::string name) : Element("Slider", std::move(name)) {}

PropertyValue Slider::CoerceProperty(std::string_view property, PropertyValue value) const
{
    auto* number = std::get_if<double>(&value);
    if (!number)
        return value;
    // NaN compares false with everything and would slip through the clamp below, so the current
    // number stands in for it.
    if (std::isnan(*number))
        return PropertyValue{property == "Maximum" ? Maximum() : property == "Minimum" ? Minimum() : Value()};
    // std::clamp needs its low bound not above its high one. With Minimum 10 and Maximum 5 the
    // inner max makes both 10.
    if (property == "Value")
        return PropertyValue{std::clamp(*number, Minimum(), std::max(Minimum(), Maximum()))};
    if (property == "Maximum")
        return PropertyValue{std::max(*number, Minimum())};
    return value;
}

void Slider::OnPropertyChanged(std::string_view property)
{
    if (property == "Minimum" || property == "Maximum") {
        // Must precede the clamp, which is undefined for crossed bounds. Raising Minimum to 120
        // over Maximum 100 and Value 40 moves Maximum to 120, then Value to 120.
        if (Maximum() < Minimum())
            Maximum(Minimum());
        const double held = std::clamp(Value(), Minimum(), Maximum());
        if (held != Value())
            Value(held);
        return;
    }
    if (property != "Value")
        return;
    const double now = Value();
    if (now == lastValue_)
        return;
    RangeBaseValueChangedEventArgs args;
    args.OldValue = lastValue_;
    args.NewValue = now;
    // Stored before the event, so a handler that sets Value again is compared with the new number.
    lastValue_ = now;
    ValueChanged.Raise(*this, args);
}

bool Slider::UserSet(std::string_view property, const PropertyValue& value)
{
    auto* number = std::get_if<double>(&value);
    if (property != "Value" || !number || !std::isfinite(*number) || !IsEnabled() || !IsShown())
        return false;
    double wanted = *number;
    // Steps count from Minimum, not zero: with Minimum 1 and step 5, 9 is 1.6 steps up, rounds to
    // 2 and gives 11. A step of zero or less leaves the number as it is.
    if (const double step = StepFrequency(); step > 0)
        wanted = Minimum() + std::round((wanted - Minimum()) / step) * step;
    // Holds the slider while handlers run, in case one drops the last other reference.
    auto keep = shared_from_this();
    RaiseForUser([&] { Value(wanted); });
    return true;
}

std::shared_ptr<AutomationPeer> Slider::OnCreateAutomationPeer()
{
    return std::make_shared<SliderAutomationPeer>(std::static_pointer_cast<Slider>(shared_from_this()));
}

SliderAutomationPeer::SliderAutomationPeer(const std::shared_ptr<Slider>& owner)
    : AutomationPeer(owner, AutomationControlType::Slider)
{
}

double SliderAutomationPeer::RangeValue() const
{
    auto slider = OwnerSlider();
    return slider ? slider->Value() : 0;
}

void SliderAutomationPeer::SetRangeValue(double value)
{
    // Unlike UserSet, this does not round to the step.
    if (auto slider = OwnerSlider(); slider && slider->IsEnabled() && std::isfinite(value))
        slider->Value(value);
}

double SliderAutomationPeer::Minimum() const
{
    auto slider = OwnerSlider();
    return slider ? slider->Minimum() : 0;
}

double SliderAutomationPeer::Maximum() const
{
    auto slider = OwnerSlider();
    return slider ? slider->Maximum() : 0;
}

double SliderAutomationPeer::SmallChange() const
{
    auto slider = OwnerSlider();
    return slider ? slider->NumberOr("SmallChange", 1) : 0;
}

double SliderAutomationPeer::LargeChange() const
{
    auto slider = OwnerSlider();
    return slider ? slider->NumberOr("LargeChange", 10) : 0;
}

bool SliderAutomationPeer::IsReadOnly() const
{
    auto slider = OwnerSlider();
    return !slider || !slider->IsEnabled();
}

AutomationPeer* SliderAutomationPeer::GetPatternCore(PatternInterface pattern)
{
    return pattern == PatternInterface::RangeValue ? this : AutomationPeer::GetPatternCore(pattern);
}

} // namespace Platform::Xaml
