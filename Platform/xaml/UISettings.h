// The system's UI settings (UISettings): its colours (GetColorValue: a light
// system's background is white and its foreground black, a dark one's the
// reverse; a test sets any colour, as a high-contrast scheme does) and the
// text scale factor (1.0 to 2.25) with its change event, which the system
// raises on a worker thread on every live settings object. A settings
// object's handlers go with it.
#pragma once

#include "Platform/core/EventSource.h"
#include "Platform/xaml/Color.h"

#include <memory>

namespace Platform::Xaml {

enum class UIColorType { Background, Foreground, AccentDark3, AccentDark2, AccentDark1, Accent, AccentLight1, AccentLight2, AccentLight3 };

class UISettings {
public:
    UISettings();
    ~UISettings();
    UISettings(const UISettings&) = delete;
    UISettings& operator=(const UISettings&) = delete;

    Color GetColorValue(UIColorType type) const;
    double TextScaleFactor() const;

    EventSource<UISettings&>& TextScaleFactorChanged();

    struct Listener;

private:
    std::shared_ptr<Listener> listener_;
};

void SetUIColorForTest(UIColorType type, Color color);
// Sets the background and foreground of a light or dark system.
void SetSystemDarkForTest(bool dark);
// Clamped to the system's range; raises the change on a worker thread and
// returns once every handler has run there.
void SetTextScaleFactorForTest(double factor);

} // namespace Platform::Xaml
