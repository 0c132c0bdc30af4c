/*
 * Writes a sprite visual into an element's "ChildVisual.*" properties and reads it back. The
 * sizes, the colour and the shadow's numbers are stored as text. On reading, ChildVisual.Width
 * tells whether there is a visual at all, and ChildVisual.Shadow.Color whether it has a shadow.
 */
#include "Platform/xaml/DropShadow.h"

namespace Platform::Xaml {

void SetElementChildVisual(Element& element, const SpriteVisual& visual)
{
    element.SetProperty("ChildVisual.Width", PropertyText(PropertyValue{static_cast<double>(visual.Width)}));
    element.SetProperty("ChildVisual.Height", PropertyText(PropertyValue{static_cast<double>(visual.Height)}));
    if (!visual.Shadow) {
        // Otherwise the shadow of a visual set earlier would be read back as part of this one.
        for (const char* property : {"ChildVisual.Shadow.Color", "ChildVisual.Shadow.BlurRadius",
                                     "ChildVisual.Shadow.Opacity", "ChildVisual.Shadow.Mask"})
            element.ClearProperty(property);
        return;
    }
    const DropShadow& shadow = *visual.Shadow;
    element.SetProperty("ChildVisual.Shadow.Color", PropertyText(PropertyValue{SolidColorBrush{shadow.Color}}));
    element.SetProperty("ChildVisual.Shadow.BlurRadius", PropertyText(PropertyValue{static_cast<double>(shadow.BlurRadius)}));
    element.SetProperty("ChildVisual.Shadow.Opacity", PropertyText(PropertyValue{static_cast<double>(shadow.Opacity)}));
    element.SetProperty("ChildVisual.Shadow.Mask", shadow.Mask);
}

std::optional<SpriteVisual> ElementChildVisual(const Element& element)
{
    if (!element.Property("ChildVisual.Width"))
        return std::nullopt;
    // Each value goes through its text and is parsed under the name "Width", so that it is read as
    // a number whichever property it came from. A missing or unreadable one gives 0.
    auto number = [&](const char* property) {
        const auto* value = element.Property(property);
        const auto parsed = value ? ParsePropertyText("Width", PropertyText(*value)) : std::nullopt;
        return parsed ? static_cast<float>(std::get<double>(*parsed)) : 0.0f;
    };
    SpriteVisual visual;
    visual.Width = number("ChildVisual.Width");
    visual.Height = number("ChildVisual.Height");
    if (element.Property("ChildVisual.Shadow.Color")) {
        DropShadow shadow;
        // An unreadable colour gives a black shadow, not a missing one.
        shadow.Color = ParseMarkupColor(element.StringOr("ChildVisual.Shadow.Color", "")).value_or(Colors::Black);
        shadow.BlurRadius = number("ChildVisual.Shadow.BlurRadius");
        shadow.Opacity = number("ChildVisual.Shadow.Opacity");
        shadow.Mask = element.StringOr("ChildVisual.Shadow.Mask", "");
        visual.Shadow = shadow;
    }
    return visual;
}

} // namespace Platform::Xaml
