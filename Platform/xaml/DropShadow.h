// A composition drop shadow behind an element (DropShadow on a SpriteVisual
// set as the element's child visual). The stand-in draws nothing itself: it
// records the shadow on the element, as "ChildVisual.*" properties that tests
// read back through ElementChildVisual and the browser form shades from.
#pragma once

#include "Platform/xaml/Color.h"
#include "Platform/xaml/Element.h"

#include <memory>
#include <optional>
#include <string>

namespace Platform::Xaml {

struct DropShadow {
    Xaml::Color Color = Colors::Black;
    float BlurRadius = 9.0f;
    float Opacity = 1.0f;
    // The element whose alpha mask shapes the shadow (its x:Name); none for a plain rectangle.
    std::string Mask;
    friend bool operator==(const DropShadow&, const DropShadow&) = default;
};

struct SpriteVisual {
    float Width = 0, Height = 0;
    std::optional<DropShadow> Shadow;
    friend bool operator==(const SpriteVisual&, const SpriteVisual&) = default;
};

// The visual shown behind `element`'s content; replaces one set before.
void SetElementChildVisual(Element& element, const SpriteVisual& visual);
// None when no visual was set.
std::optional<SpriteVisual> ElementChildVisual(const Element& element);

} // namespace Platform::Xaml
