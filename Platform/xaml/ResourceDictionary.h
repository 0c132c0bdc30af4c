// A resource dictionary: brushes, colours, styles, data templates, value
// converters and plain values (thicknesses, numbers, texts) by key, with merged dictionaries and
// theme dictionaries ("Light", "Dark", "Default", "HighContrast"). A lookup
// looks in the dictionary's own keys, then its merged dictionaries (the last
// merged first), then the theme dictionary of the theme in force: the
// high-contrast one while high contrast is on and the dictionary has one (the
// scheme's own, "HighContrastWhite", before "HighContrast"),
// else the one of the requested theme, else "Default". A gradient brush is
// kept as the solid brush of its first stop.
#pragma once

#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Color.h"
#include "Platform/xaml/DataTemplate.h"
#include "Platform/xaml/Style.h"
#include "Platform/xaml/ValueConverter.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform::Xaml {

using ResourceValue = std::variant<SolidColorBrush, Color, std::shared_ptr<const Xaml::Style>,
                                   std::shared_ptr<const DataTemplate>, std::string,
                                   std::shared_ptr<const IValueConverter>>;

struct ThemeSelection {
    ApplicationTheme Theme = ApplicationTheme::Light;
    bool HighContrast = false;
    // The high-contrast scheme's name ("High Contrast White"); a theme
    // dictionary named after it without spaces ("HighContrastWhite") wins over "HighContrast".
    std::string Scheme;
};

// The running application's requested theme (the system's application theme
// without one) and the system's high-contrast state.
ThemeSelection CurrentThemeSelection();

class ResourceDictionary {
public:
    void Add(std::string key, ResourceValue value) { entries_.insert_or_assign(std::move(key), std::move(value)); }
    void AddMerged(std::shared_ptr<const ResourceDictionary> dictionary);
    void AddTheme(std::string themeKey, std::shared_ptr<const ResourceDictionary> dictionary);

    const ResourceValue* Lookup(std::string_view key, const ThemeSelection& theme) const;
    const ResourceValue* Lookup(std::string_view key) const { return Lookup(key, CurrentThemeSelection()); }
    // A brush, or a colour as its solid brush; none for anything else.
    std::optional<SolidColorBrush> TryBrush(std::string_view key) const;
    std::shared_ptr<const Xaml::Style> StyleOf(std::string_view key) const;
    bool Contains(std::string_view key) const { return Lookup(key) != nullptr; }

    bool HasStyle(std::string_view key) const { return StyleOf(key) != nullptr; }
    // Raises MarkupError for a key that holds no brush.
    SolidColorBrush BrushOf(std::string_view key) const;

    void AddStyle(std::string key);
    void AddBrush(std::string key, SolidColorBrush brush) { Add(std::move(key), brush); }

private:
    const ResourceValue* Find(std::string_view key, const ThemeSelection& theme, int depth) const;

    std::map<std::string, ResourceValue, std::less<>> entries_;
    std::vector<std::shared_ptr<const ResourceDictionary>> merged_;
    std::map<std::string, std::shared_ptr<const ResourceDictionary>, std::less<>> themes_;
};

// Reads a dictionary file ("ms-appx:///Themes/LightTheme.xaml", its root a
// <ResourceDictionary>); raises MarkupError when it cannot be used.
std::shared_ptr<ResourceDictionary> LoadResourceDictionary(std::string_view appxUri);

} // namespace Platform::Xaml
