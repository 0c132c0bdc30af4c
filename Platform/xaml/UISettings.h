// The system's UI colours (UISettings.GetColorValue): a light system's
// background is white and its foreground black, a dark one's the reverse;
// a test sets any colour, as a high-contrast scheme does.
#pragma once

#include "Platform/xaml/Color.h"

namespace Platform::Xaml {

enum class UIColorType { Background, Foreground, AccentDark3, AccentDark2, AccentDark1, Accent, AccentLight1, AccentLight2, AccentLight3 };

class UISettings {
public:
    Color GetColorValue(UIColorType type) const;
};

void SetUIColorForTest(UIColorType type, Color color);
// Sets the background and foreground of a light or dark system.
void SetSystemDarkForTest(bool dark);

} // namespace Platform::Xaml
