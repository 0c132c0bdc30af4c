// Canvas positions: a child's attached Canvas.Left and Canvas.Top (0 when unset).
#pragma once

#include "Platform/xaml/Element.h"

namespace Platform::Xaml::Canvas {

inline double GetLeft(const Element& element) { return element.NumberOr("Canvas.Left", 0); }
inline double GetTop(const Element& element) { return element.NumberOr("Canvas.Top", 0); }
inline void SetLeft(Element& element, double left) { element.SetProperty("Canvas.Left", left); }
inline void SetTop(Element& element, double top) { element.SetProperty("Canvas.Top", top); }

} // namespace Platform::Xaml::Canvas
