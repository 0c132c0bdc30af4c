/*
 * Resolves keys by a recursive search through a dictionary, its merged dictionaries and one theme
 * dictionary. The typed getters all go through Lookup and then check which kind of value was
 * found. Lookup returns a pointer into the dictionary that holds the entry, while the typed
 * getters return copies or shared pointers.
 */
#include "Platform/xaml/ResourceDictionary.h"

#include "Platform/xaml/MarkupError.h"

namespace Platform::Xaml {
namespace {

// Far deeper than any real dictionary nests; a cycle built in code stops here.
constexpr int MaxLookupDepth = 16;

} // namespace

void ResourceDictionary::AddMerged(std::shared_ptr<const ResourceDictionary> dictionary)
{
    // Null and the dictionary itself are ignored. A longer cycle, such as two dictionaries merging
    // each other, gets in and is ended by the depth limit in Find.
    if (dictionary && dictionary.get() != this)
        merged_.push_back(std::move(dictionary));
}

void ResourceDictionary::AddTheme(std::string themeKey, std::shared_ptr<const ResourceDictionary> dictionary)
{
    if (dictionary && dictionary.get() != this)
        themes_.insert_or_assign(std::move(themeKey), std::move(dictionary));
}

const ResourceValue* ResourceDictionary::Find(std::string_view key, const ThemeSelection& theme, int depth) const
{
    if (depth > MaxLookupDepth)
        return nullptr;
    if (auto found = entries_.find(key); found != entries_.end())
        return &found->second;
    // Each merged dictionary is searched whole, its own merged and theme dictionaries included,
    // before the next one is tried.
    for (auto it = merged_.rbegin(); it != merged_.rend(); ++it)
        if (auto* value = (*it)->Find(key, theme, depth + 1))
            return value;
    const ResourceDictionary* themed = nullptr;
    auto named = [&](std::string_view name) {
        auto found = themes_.find(name);
        return found == themes_.end() ? nullptr : found->second.get();
    };
    if (theme.HighContrast) {
        std::string scheme = theme.Scheme;
        std::erase(scheme, ' ');
        if (!scheme.empty())
            themed = named(scheme);
        if (!themed)
            themed = named("HighContrast");
    }
    if (!themed)
        themed = named(theme.Theme == ApplicationTheme::Dark ? "Dark" : "Light");
    // Only one theme dictionary is chosen, by presence and not by content: if "Dark" exists but
    // lacks the key, "Default" is not searched for it.
    if (!themed)
        themed = named("Default");
    return themed ? themed->Find(key, theme, depth + 1) : nullptr;
}

const ResourceValue* ResourceDictionary::Lookup(std::string_view key, const ThemeSelection& theme) const
{
    return Find(key, theme, 0);
}

std::optional<SolidColorBrush> ResourceDictionary::TryBrush(std::string_view key) const
{
    auto* value = Lookup(key);
    if (!value)
        return std::nullopt;
    if (auto* brush = std::get_if<SolidColorBrush>(value))
        return *brush;
    if (auto* color = std::get_if<Color>(value))
        return SolidColorBrush{*color};
    return std::nullopt;
}

std::shared_ptr<const Xaml::Style> ResourceDictionary::StyleOf(std::string_view key) const
{
    auto* value = Lookup(key);
    auto* style = value ? std::get_if<std::shared_ptr<const Xaml::Style>>(value) : nullptr;
    // Null both for a missing key and for a key that holds another kind of value.
    return style ? *style : nullptr;
}

SolidColorBrush ResourceDictionary::BrushOf(std::string_view key) const
{
    auto brush = TryBrush(key);
    if (!brush)
        throw MarkupError("no brush " + std::string(key));
    return *brush;
}

void ResourceDictionary::AddStyle(std::string key)
{
    auto style = std::make_shared<Xaml::Style>();
    // Copied here because the key is moved away in the next statement.
    style->Key = key;
    Add(std::move(key), std::shared_ptr<const Xaml::Style>(std::move(style)));
}

} // namespace Platform::Xaml
