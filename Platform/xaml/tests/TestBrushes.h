// Brushes the markup tests compare resources against.
#pragma once

#include "Platform/xaml/Color.h"

namespace Platform::Xaml::Testing {

constexpr SolidColorBrush White{{255, 255, 255, 255}};
constexpr SolidColorBrush Black{{255, 0, 0, 0}};
constexpr SolidColorBrush Grey{{255, 0x33, 0x33, 0x33}};
constexpr SolidColorBrush Yellow{{255, 255, 255, 0}};
constexpr SolidColorBrush Red{{255, 255, 0, 0}};

} // namespace Platform::Xaml::Testing
