// The system's accessibility settings: high contrast on or off, its scheme
// name, and a change event raised on every live settings object when a test
// switches high contrast. A settings object's handlers go with it.
#pragma once

#include "Platform/core/EventSource.h"

#include <memory>
#include <string>

namespace Platform::Xaml {

class AccessibilitySettings {
public:
    AccessibilitySettings();
    ~AccessibilitySettings();
    AccessibilitySettings(const AccessibilitySettings&) = delete;
    AccessibilitySettings& operator=(const AccessibilitySettings&) = delete;

    bool HighContrast() const;
    std::string HighContrastScheme() const;

    EventSource<AccessibilitySettings&>& HighContrastChanged();

    struct Listener;

private:
    std::shared_ptr<Listener> listener_;
};

// Off with scheme "High Contrast Black" at start.
void SetHighContrastForTest(bool on, std::string scheme = "High Contrast Black");
// The state itself, without a settings object.
bool SystemHighContrast();
std::string SystemHighContrastScheme();

enum class ApplicationTheme { Light, Dark };

// Reports changes of the application's theme (light or dark).
class ThemeListener {
public:
    ThemeListener();
    ~ThemeListener();
    ThemeListener(const ThemeListener&) = delete;
    ThemeListener& operator=(const ThemeListener&) = delete;

    ApplicationTheme CurrentTheme() const;
    EventSource<ThemeListener&>& ThemeChanged();

    struct Listener;

private:
    std::shared_ptr<Listener> listener_;
};

// Light at start; a change raises ThemeChanged on every live listener.
void SetApplicationThemeForTest(ApplicationTheme theme);
ApplicationTheme SystemApplicationTheme();

} // namespace Platform::Xaml
