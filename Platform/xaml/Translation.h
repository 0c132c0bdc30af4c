// An element's translation (UIElement.Translation): an offset in three
// dimensions, kept in the element's "Translation" property as "x,y,z"; a
// positive Z raises the element above a theme shadow's receivers.
#pragma once

#include "Platform/xaml/Element.h"

namespace Platform::Xaml {

struct Vector3 {
    double X = 0, Y = 0, Z = 0;
    friend bool operator==(const Vector3&, const Vector3&) = default;
};

// Zero when unset or not three finite numbers.
Vector3 TranslationOf(const Element& element);
void SetTranslation(Element& element, Vector3 value);
// Adds `offset` to the element's translation (one unset counts as zero).
void AddTranslation(Element& element, Vector3 offset);

} // namespace Platform::Xaml
