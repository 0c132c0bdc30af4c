/*
 * Reads a package's markup file with pugixml and makes an element tree, a resource dictionary or
 * an application's resources from it. Each load fills a Context with the document, the names it
 * may use and a dictionary, and a Reader walks the nodes over it. Resources are read before
 * elements, because attributes look their keys up at once and fail on a missing one. Data
 * templates keep a copy of the Context and build from the same document later. What lives on in
 * the tree, such as theme followers and templates, refers to the file's resources weakly, so the
 * tree's root has to hold them. Input the reader cannot take raises MarkupError with the file's
 * address.
 */
#include "Platform/xaml/Markup.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/PackageContent.h"
#include "Platform/winrt/ResourceLoader.h"
#include "Platform/xaml/Application.h"
#include "Platform/xaml/ComboBox.h"
#include "Platform/xaml/Frame.h"
#include "Platform/xaml/Image.h"
#include "Platform/xaml/ListView.h"
#include "Platform/xaml/ProgressRing.h"
#include "Platform/xaml/Slider.h"
#include "Platform/xaml/SplitView.h"
#include "Platform/xaml/TeachingTip.h"
#include "Platform/xaml/ThemeRefresh.h"
#include "Platform/xaml/ThemeShadow.h"
#include "Platform/xaml/ToolTip.h"
#include "Platform/xml/XmlNesting.h"

#include <pugixml.hpp>

#include <optional>

namespace Platform::Xaml {
namespace {

// Dictionaries that name further dictionaries by Source; more is a cycle.
constexpr int MaxDictionarySources = 8;
// Files one load reads by Source in all: a file naming itself many times must not read without end.
constexpr int MaxDictionaryFiles = 64;

// The result is a view into the caller's text, and an empty one when there is nothing but white
// space.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The key of "{Kind Key}", for a kind of markup extension.
std::optional<std::string> Extension(std::string_view value, std::string_view kind)
{
    // For kind "StaticResource" the opening is 16 characters long, so "{StaticResource Accent}"
    // with its 23 gives the 6 from position 16: "Accent".
    const std::string open = "{" + std::string(kind) + " ";
    // At least one character must stand between the opening and the brace; this also keeps the
    // length computed below from wrapping around.
    if (value.size() > open.size() + 1 && value.starts_with(open) && value.back() == '}') {
        std::string_view inner = Trim(value.substr(open.size(), value.size() - open.size() - 1));
        if (inner.empty())
            return std::nullopt;
        return std::string(inner);
    }
    return std::nullopt;
}

std::optional<std::string> ResourceKey(std::string_view value)
{
    // Either extension gives its key alike. A caller that has to tell them apart asks Extension
    // for "ThemeResource" again.
    if (auto key = Extension(value, "StaticResource"))
        return key;
    return Extension(value, "ThemeResource");
}

// A key looked up again where the reader found it: the file's resources (held
// by its tree, so weakly here), then the running application's.
std::optional<ResourceValue> LookUpAgain(const std::weak_ptr<const ResourceDictionary>& file, std::string_view key,
                                         const ThemeSelection& theme)
{
    // The value is copied out while the lock still holds the dictionary; a pointer could outlive
    // it.
    if (auto resources = file.lock())
        if (auto* value = resources->Lookup(key, theme))
            return *value;
    if (auto* app = Application::Current())
        if (auto* value = app->Resources().Lookup(key, theme))
            return *value;
    return std::nullopt;
}

// A resource as the value of one property: a brush for a brush, plain values
// read by the property's kind; none when it does not fit.
std::optional<PropertyValue> ResourceValueFor(std::string_view property, const ResourceValue& resource)
{
    const auto kind = KindOf(property);
    // A brush property takes a brush or a colour and nothing else: a text resource does not fit
    // it, even one that spells a colour.
    if (kind == PropertyKind::Brush) {
        if (auto* brush = std::get_if<SolidColorBrush>(&resource))
            return *brush;
        if (auto* color = std::get_if<Color>(&resource))
            return SolidColorBrush{*color};
        return std::nullopt;
    }
    // Numbers, thicknesses and the like are kept as text by ReadEntry and get their meaning only
    // here, so one "12" can serve different properties.
    if (auto* text = std::get_if<std::string>(&resource))
        return ParsePropertyText(property, *text);
    // The other direction: a text property given a brush or a colour takes its written form.
    if (kind == PropertyKind::Text) {
        if (auto* brush = std::get_if<SolidColorBrush>(&resource))
            return PropertyText(PropertyValue{*brush});
        if (auto* color = std::get_if<Color>(&resource))
            return PropertyText(PropertyValue{SolidColorBrush{*color}});
    }
    return std::nullopt;
}

std::string MisfitText(std::string_view property, const std::string& key)
{
    return KindOf(property) == PropertyKind::Brush ? "no brush " + key
                                                   : "resource " + key + " does not fit " + std::string(property);
}

// A list's item template and container style are read once, even from a
// {ThemeResource}: taking them again would build the list's items anew.
bool FollowsTheme(std::string_view property) { return property != "ItemTemplate" && property != "ItemContainerStyle"; }

// Sets a property, or the element's style, from a resource; what does not fit, else none.
std::optional<std::string> SetFromResource(Element& element, std::string_view name, const ResourceValue& resource,
                                           const std::string& key)
{
    if (name == "Style") {
        auto* style = std::get_if<std::shared_ptr<const Style>>(&resource);
        if (!style)
            return "no style " + key;
        // On a theme change the key often leads to the very same style; applying it again is left
        // out.
        if (element.StyleObject() == *style)
            return std::nullopt;
        element.Style(*style);
        // A style known only by its key keeps that key.
        if ((*style)->Key.empty())
            element.SetProperty("Style", key);
        return std::nullopt;
    }
    // These two are members of ListView rather than stored properties, so they need the list
    // itself and an object of the right type.
    if (name == "ItemTemplate" || name == "ItemContainerStyle") {
        auto* list = dynamic_cast<ListView*>(&element);
        if (!list)
            return std::string(name) + " on what is no list";
        if (name == "ItemTemplate") {
            auto* templ = std::get_if<std::shared_ptr<const DataTemplate>>(&resource);
            if (!templ)
                return "no data template " + key;
            list->ItemTemplate(*templ);
        } else {
            auto* style = std::get_if<std::shared_ptr<const Style>>(&resource);
            if (!style)
                return "no style " + key;
            list->ItemContainerStyle(*style);
        }
        return std::nullopt;
    }
    auto value = ResourceValueFor(name, resource);
    if (!value)
        return MisfitText(name, key);
    element.SetProperty(name, std::move(*value));
    return std::nullopt;
}

// "x:String" gives "String"; a name without a prefix comes back whole.
std::string_view LocalName(std::string_view name)
{
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Joins only the node's own text and CDATA. For "Hello <Bold>big</Bold> world" that is the text on
// both sides of Bold, without "big".
std::string InnerText(pugi::xml_node node)
{
    std::string text;
    for (auto child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

std::string AppxAddress(std::string_view source)
{
    if (source.size() >= 8 && EqualsIgnoreCase(source.substr(0, 8), "ms-appx:"))
        return std::string(source);
    while (!source.empty() && source.front() == '/')
        source.remove_prefix(1);
    return "ms-appx:///" + std::string(source);
}

// Never returns null: a bad address, a file that does not load, too much nesting and a missing
// root each raise MarkupError, so callers can use the root element at once.
std::shared_ptr<pugi::xml_document> LoadDocument(const std::string& uri)
{
    auto path = WinRT::PackageContentPath(uri);
    if (!path)
        throw MarkupError("not a package address: " + uri);
    auto document = std::make_shared<pugi::xml_document>();
    if (auto result = document->load_file(path->c_str()); !result)
        throw MarkupError(uri + ": " + result.description());
    // The reader calls itself for each level of elements, so the depth is limited before any walk
    // starts; otherwise a deeply nested file could use up the stack.
    if (!XmlNestingWithin(*document))
        throw MarkupError(uri + ": nested too deeply");
    if (!document->document_element())
        throw MarkupError(uri + ": no root element");
    return document;
}

// Null for a name that is not built in, which Make turns into a plain Element. The whole name is
// compared, prefix included.
std::shared_ptr<Element> MakeBuiltIn(std::string_view type, const std::string& name)
{
    if (type == "ListView")
        return std::make_shared<ListView>(name);
    if (type == "ListViewItem")
        return std::make_shared<ListViewItem>(name);
    if (type == "Slider")
        return std::make_shared<Slider>(name);
    if (type == "SplitView")
        return std::make_shared<SplitView>(name);
    if (type == "Frame")
        return std::make_shared<Frame>(name);
    if (type == "ProgressRing")
        return std::make_shared<ProgressRing>(name);
    if (type == "Image")
        return std::make_shared<Image>(name);
    if (type == "ComboBox")
        return std::make_shared<ComboBox>(name);
    if (type == "TeachingTip")
        return std::make_shared<TeachingTip>(name);
    if (type == "ThemeShadow")
        return std::make_shared<ThemeShadow>(name);
    if (type == "ToolTip")
        return std::make_shared<ToolTip>(name);
    return nullptr;
}

// What a page's markup is read with; kept by its data templates, which build from it later.
struct Context {
    std::string uri;
    // The nodes the reader passes around are mere handles into this document. A template's copy of
    // the context shares it, which keeps the template's content node valid after the load.
    std::shared_ptr<pugi::xml_document> document;
    // Set by LoadMarkup alone. Without it an x:Uid has no effect.
    std::optional<WinRT::ResourceLoader> strings;
    MarkupHandlers handlers;
    ElementTypes types;
    ConverterTypes converters;
    // Where the file's resources gather while it is read. Null in a template's copy, which goes by
    // ownerResources instead.
    std::shared_ptr<ResourceDictionary> resources = std::make_shared<ResourceDictionary>();
    // A data template's: the resources of the markup it came from, held by that
    // markup's tree (a template holding them would hold itself).
    std::weak_ptr<ResourceDictionary> ownerResources;
    // How many Source steps lead from the file first loaded, which is at 0, to this one.
    int sourceDepth = 0;
    // The theme resources are read under; the one in force when none is given.
    std::optional<ThemeSelection> theme;
    // Shared by the contexts of one load, so that files read at different depths add up to one
    // count.
    std::shared_ptr<int> filesRead = std::make_shared<int>(0);

    // For a template this is null once the tree that holds the resources is gone, so callers check
    // it.
    std::shared_ptr<ResourceDictionary> Resources() const { return resources ? resources : ownerResources.lock(); }
};

// Turns the nodes of one document into resources and elements. It has no state but the context, so
// a template can make a fresh one over its own copy for each build. The methods are const although
// reading fills the dictionary and the file count, as both are reached through pointers.
class Reader {
public:
    explicit Reader(std::shared_ptr<Context> context) : context_(std::move(context)) {}

    [[noreturn]] void Fail(const std::string& what) const { throw MarkupError(context_->uri + ": " + what); }

    // Resources -----------------------------------------------------------

    const ResourceValue* FindResource(std::string_view key, const ResourceDictionary* building = nullptr) const
    {
        // The theme of the context wins over the one in force. LoadApplicationMarkup relies on
        // this to read under the theme the application asks for.
        const ThemeSelection theme = context_->theme.value_or(CurrentThemeSelection());
        // The dictionary being filled comes first because it may not be attached to the file's
        // resources yet; this is how an entry reaches the ones above it.
        if (building)
            if (auto* value = building->Lookup(key, theme))
                return value;
        if (auto resources = context_->Resources())
            if (auto* value = resources->Lookup(key, theme))
                return value;
        if (auto* app = Application::Current())
            return app->Resources().Lookup(key, theme);
        return nullptr;
    }

    std::weak_ptr<const ResourceDictionary> FileResources() const { return context_->Resources(); }

    // Looks a bound style key up where FindResource would, when the binding sets it.
    Element::StyleResolver StyleResolver() const
    {
        // The function outlives the reader, so it takes the weak reference and the theme by value.
        // With no theme given it asks for the one in force at each call, not the one of the load.
        return [file = FileResources(), theme = context_->theme](std::string_view key) -> std::shared_ptr<const Style> {
            auto value = LookUpAgain(file, key, theme.value_or(CurrentThemeSelection()));
            auto* style = value ? std::get_if<std::shared_ptr<const Style>>(&*value) : nullptr;
            return style ? *style : nullptr;
        };
    }

    PropertyValue ResourceAsProperty(std::string_view property, const ResourceValue& resource,
                                     const std::string& key) const
    {
        if (auto value = ResourceValueFor(property, resource))
            return std::move(*value);
        // Fail does not return, so no value is needed past this point.
        Fail(MisfitText(property, key));
    }

    // How a {ThemeResource} setter reads its value under the theme in force.
    std::function<std::optional<PropertyValue>()> ThemedSetter(std::string property, std::string key) const
    {
        // Goes by the theme in force when it is called and ignores the context's. An absent key or
        // a value that does not fit gives none instead of an error, as loading is over by then.
        return [file = FileResources(), property = std::move(property), key = std::move(key)] {
            auto resource = LookUpAgain(file, key, CurrentThemeSelection());
            return resource ? ResourceValueFor(property, *resource) : std::nullopt;
        };
    }

    std::shared_ptr<const Style> ReadStyle(pugi::xml_node node, const ResourceDictionary& building) const
    {
        auto style = std::make_shared<Style>();
        style->Key = node.attribute("x:Key").value();
        style->TargetType = node.attribute("TargetType").value();
        // The base has to be a resource reference to a style that can be found already: one higher
        // up in this dictionary, in the file's resources or in the application's. A bare name
        // fails like a missing style.
        if (std::string_view basedOn = node.attribute("BasedOn").value(); !basedOn.empty()) {
            auto key = ResourceKey(basedOn);
            auto* value = key ? FindResource(*key, &building) : nullptr;
            auto* base = value ? std::get_if<std::shared_ptr<const Style>>(value) : nullptr;
            if (!base)
                Fail("no style " + std::string(basedOn));
            // The base's setters are copied, not referred to, and stand before this style's own.
            // Its themed setters come along and may be replaced or removed below.
            style->Setters = (*base)->Setters;
            style->ThemedSetters = (*base)->ThemedSetters;
        }
        auto readSetters = [&](pugi::xml_node holder) {
            for (auto setter : holder.children("Setter")) {
                const std::string property = setter.attribute("Property").value();
                std::string_view value = setter.attribute("Value").value();
                if (property.empty() || !setter.attribute("Value"))
                    continue; // a complex value (a template) is not the stand-in's
                if (auto key = ResourceKey(value)) {
                    auto* resource = FindResource(*key, &building);
                    if (!resource)
                        Fail("no resource " + *key);
                    // Holds the value under the present theme; a themed setter is kept beside it
                    // for reading the key again.
                    style->Setters.emplace_back(property, ResourceAsProperty(property, *resource, *key));
                    // The last setter of a property decides whether it follows the theme. If the
                    // base has Background from a {ThemeResource} and this style sets it from a
                    // {StaticResource}, the inherited entry must go, or a theme change would bring
                    // the base's brush back.
                    if (Extension(value, "ThemeResource"))
                        style->ThemedSetters.insert_or_assign(property, ThemedSetter(property, *key));
                    else
                        style->ThemedSetters.erase(property);
                } else if (auto parsed = ParsePropertyText(property, value)) {
                    style->Setters.emplace_back(property, std::move(*parsed));
                    // Plain text is fixed as well, so an inherited themed entry for the property
                    // is dropped.
                    style->ThemedSetters.erase(property);
                } else if (!(KindOf(property) == PropertyKind::Number && IsAutoText(value))) {
                    // An automatic size for a number property is let through without a setter;
                    // other text the property cannot take stops the load.
                    Fail("setter " + property + " cannot take " + std::string(value));
                }
            }
        };
        // Setters may stand directly in the style or in its Style.Setters element. A missing
        // element is an empty node in pugixml, over which the loop does nothing.
        readSetters(node);
        readSetters(node.child("Style.Setters"));
        return style;
    }

    std::shared_ptr<const DataTemplate> ReadTemplate(pugi::xml_node node) const
    {
        // Only the first child element counts as the template's content.
        pugi::xml_node content;
        for (auto child : node.children())
            if (child.type() == pugi::node_element) {
                content = child;
                break;
            }
        if (!content)
            return std::make_shared<DataTemplate>(nullptr);
        // The copy carries the handlers, types, converters and strings as well, as the template
        // builds after the load has returned and its reader is gone.
        auto held = std::make_shared<Context>(*context_);
        held->ownerResources = context_->Resources();
        // The copy must let go of the strong reference: the dictionary holds the template, the
        // template this context, and with the resources in it the ring would never be freed.
        held->resources.reset();
        // Each call builds new elements from the same node. An unknown handler or key inside a
        // template therefore shows when it is built, not when the file is loaded.
        return std::make_shared<DataTemplate>([context = std::move(held), content] {
            return Reader(context).Build(content);
        });
    }

    std::shared_ptr<ResourceDictionary> ReadSource(std::string_view source) const
    {
        // The first file is at depth 0, so files down to depth 8 are read and a ninth step fails.
        // This ends a ring of files that name each other.
        if (context_->sourceDepth + 1 > MaxDictionarySources)
            Fail("dictionaries name each other too deeply");
        // The depth alone does not bound the work: a file that names itself twice would be read 2
        // + 4 + ... + 256 = 510 times within 8 steps. The count lets 64 sourced files through and
        // stops at the 65th, before loading it.
        if (++*context_->filesRead > MaxDictionaryFiles)
            Fail("dictionaries name too many files");
        // The named file gets its own context, so its entries see its own resources and then the
        // application's, not those of the file naming it. Only the file count and the theme are
        // handed on.
        auto inner = std::make_shared<Context>();
        inner->filesRead = context_->filesRead;
        inner->uri = AppxAddress(source);
        inner->document = LoadDocument(inner->uri);
        inner->sourceDepth = context_->sourceDepth + 1;
        inner->theme = context_->theme;
        // A reader over the inner context makes errors name the inner file.
        Reader reader(inner);
        auto root = inner->document->document_element();
        if (LocalName(root.name()) != "ResourceDictionary")
            reader.Fail("not a resource dictionary");
        reader.ReadDictionary(root, *inner->resources);
        return inner->resources;
    }

    // One <ResourceDictionary> element: its Source, merged and theme dictionaries, and entries.
    void ReadDictionary(pugi::xml_node node, ResourceDictionary& into) const
    {
        // The sourced file goes in ahead of the entries below, which may refer to its keys.
        if (std::string_view source = node.attribute("Source").value(); !source.empty())
            into.AddMerged(ReadSource(source));
        for (auto child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            std::string_view name = child.name();
            if (name == "ResourceDictionary.MergedDictionaries") {
                for (auto merged : child.children("ResourceDictionary")) {
                    // Filled first and added afterwards: while it is read, its entries look keys
                    // up in itself and then in the file's resources, which hold what came before.
                    auto dictionary = std::make_shared<ResourceDictionary>();
                    ReadDictionary(merged, *dictionary);
                    into.AddMerged(std::move(dictionary));
                }
            } else if (name == "ResourceDictionary.ThemeDictionaries") {
                for (auto themed : child.children("ResourceDictionary")) {
                    // The key is the name of the theme the dictionary serves, so one without it
                    // could never be chosen.
                    const std::string key = themed.attribute("x:Key").value();
                    if (key.empty())
                        Fail("a theme dictionary has no key");
                    auto dictionary = std::make_shared<ResourceDictionary>();
                    ReadDictionary(themed, *dictionary);
                    into.AddTheme(key, std::move(dictionary));
                }
            } else {
                ReadEntry(child, into);
            }
        }
    }

    void ReadEntry(pugi::xml_node entry, ResourceDictionary& into) const
    {
        const std::string_view kind = entry.name();
        // x:Name serves as the key when x:Key is absent or empty.
        std::string key = entry.attribute("x:Key").value();
        if (key.empty())
            key = entry.attribute("x:Name").value();
        if (key.empty())
            return; // implicit styles are not the stand-in's
        if (kind == "Style") {
            // Passing the dictionary lets BasedOn and the setters use entries above this one;
            // those further down are not there yet.
            into.Add(key, ReadStyle(entry, into));
        } else if (kind == "SolidColorBrush") {
            std::string_view text = entry.attribute("Color").value();
            if (text.empty())
                text = Trim(InnerText(entry));
            std::optional<Color> color;
            if (auto colorKey = ResourceKey(text)) {
                // A brush of a named colour (or of another brush's colour) read before it.
                if (auto* resource = FindResource(*colorKey, &into)) {
                    if (auto* named = std::get_if<Color>(resource))
                        color = *named;
                    else if (auto* brush = std::get_if<SolidColorBrush>(resource))
                        color = brush->Color;
                }
            } else {
                color = ParseMarkupColor(text);
            }
            if (!color)
                Fail("brush " + key + " has no colour");
            into.Add(key, SolidColorBrush{*color});
        } else if (kind == "LinearGradientBrush" || kind == "RadialGradientBrush") {
            // A gradient is reduced to one solid brush of the first stop found beneath it. That
            // stop has to give its colour as text; a resource reference there is not looked up.
            pugi::xml_node stop = entry.find_node([](pugi::xml_node n) { return std::string_view(n.name()) == "GradientStop"; });
            auto color = stop ? ParseMarkupColor(stop.attribute("Color").value()) : std::nullopt;
            if (!color)
                Fail("brush " + key + " has no colour");
            into.Add(key, SolidColorBrush{*color});
        } else if (kind == "Color") {
            auto color = ParseMarkupColor(Trim(InnerText(entry)));
            if (!color)
                Fail("colour " + key + " is not a colour");
            into.Add(key, *color);
        } else if (kind == "DataTemplate") {
            into.Add(key, ReadTemplate(entry));
        } else if (kind == "ResourceDictionary") {
            // The entries are merged in and found by their own keys; the key of the dictionary
            // itself is not stored.
            auto dictionary = std::make_shared<ResourceDictionary>();
            ReadDictionary(entry, *dictionary);
            into.AddMerged(std::move(dictionary));
        } else if (kind == "Thickness" || kind == "x:Double" || kind == "x:String" || kind == "x:Boolean" ||
                   kind == "x:Int32" || kind == "CornerRadius" || kind == "FontFamily") {
            // Kept as trimmed text for ResourceValueFor, as the kind that matters is that of the
            // property the resource is later used for.
            into.Add(key, std::string(Trim(InnerText(entry))));
        } else if (auto converter = MakeConverter(kind)) {
            into.Add(key, std::move(converter));
        }
        // Anything else (other objects) is not the stand-in's.
    }

    // The entries of one "<Type.Resources>": a single <ResourceDictionary> or entries directly.
    void ReadResources(pugi::xml_node holder, ResourceDictionary& into) const
    {
        for (auto child : holder.children()) {
            if (child.type() != pugi::node_element)
                continue;
            // A dictionary without a key is the holder's content and is read straight into the
            // target. One with a key goes through ReadEntry like other entries.
            if (std::string_view(child.name()) == "ResourceDictionary" && !child.attribute("x:Key"))
                ReadDictionary(child, into);
            else
                ReadEntry(child, into);
        }
    }

    void CollectResources(pugi::xml_node top) const
    {
        std::vector<pugi::xml_node> holders;
        // The query below selects descendants only, so the top node is checked by itself.
        if (std::string_view(top.name()).ends_with(".Resources"))
            holders.push_back(top);
        // Holders at any depth, those inside data templates too, fill the one dictionary of the
        // file. A key given in an inner element's resources can thus be used across the whole
        // file.
        for (auto found : top.select_nodes(".//*"))
            if (std::string_view(found.node().name()).ends_with(".Resources"))
                holders.push_back(found.node());
        for (auto holder : holders)
            ReadResources(holder, *context_->resources);
    }

    // A converter of the page's classes, by its markup name with or without prefix.
    std::shared_ptr<const IValueConverter> MakeConverter(std::string_view kind) const
    {
        auto& converters = context_->converters;
        // The name as written is tried first, then without its prefix, so a caller may register
        // "local:Negate" or just "Negate".
        auto found = converters.find(kind);
        if (found == converters.end())
            found = converters.find(LocalName(kind));
        // No entry, or an empty function, means the kind is no converter and ReadEntry passes over
        // it. A function that is there but makes nothing is an error.
        if (found == converters.end() || !found->second)
            return nullptr;
        auto converter = found->second();
        if (!converter)
            Fail("converter " + std::string(kind) + " was not made");
        return converter;
    }

    // Elements --------------------------------------------------------------

    std::shared_ptr<Element> Make(std::string_view type, const std::string& name) const
    {
        // The caller's types come before the built-in ones, so a page can put its own class in the
        // place of "ListView". The exact name is tried before the one without prefix.
        auto& types = context_->types;
        if (auto found = types.find(type); found != types.end() && found->second)
            return found->second(name);
        if (auto found = types.find(LocalName(type)); found != types.end() && found->second)
            return found->second(name);
        if (auto element = MakeBuiltIn(type, name))
            return element;
        // An unknown type is no error: it becomes a plain element that keeps the full markup name
        // as its type.
        return std::make_shared<Element>(std::string(type), name);
    }

    std::shared_ptr<Element> Build(pugi::xml_node node) const
    {
        auto element = Make(node.name(), node.attribute("x:Name").value());
        if (!element)
            Fail("no element made for " + std::string(node.name()));
        // The order below decides which value stays: attributes first, then the strings of x:Uid
        // over them, then inner text where no Text is set, and children last.
        for (auto attribute : node.attributes())
            Apply(*element, attribute.name(), attribute.value());
        if (std::string uid = node.attribute("x:Uid").value(); !uid.empty() && context_->strings) {
            // An x:Uid of "Save" asks for "Save/Text", "Save/Content" and "Save/Header". A string
            // that is found replaces the attribute; an empty one leaves it alone.
            for (const char* property : {"Text", "Content", "Header"})
                if (auto text = context_->strings->GetString(uid + "/" + property); !text.empty())
                    element->SetProperty(property, text);
        }
        if (auto text = std::string(Trim(InnerText(node))); !text.empty()) {
            const std::string_view type = element->Type();
            if (type == "Run" || type == "TextBlock") {
                // A Text from an attribute or from the strings wins over text between the tags.
                if (!element->Property("Text"))
                    element->Text(text);
            } else if (type == "Paragraph" || type == "Span" || type == "Hyperlink" || type == "Bold" ||
                       type == "Italic") {
                // These types show text through runs. The run takes the node's whole text and goes
                // in before the child elements, even where the markup has text after them.
                auto run = std::make_shared<Element>("Run");
                run->Text(text);
                element->AddChild(std::move(run));
            }
        }
        // Null for what is no list; also set for a class derived from ListView.
        auto* list = dynamic_cast<ListView*>(element.get());
        for (auto child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string_view name = child.name();
            // A dot marks a property element: "ListView.ItemTemplate" sets "ItemTemplate" on this
            // element instead of adding a child. The part before the dot is not compared with the
            // element's type.
            if (const auto dot = name.find('.'); dot != std::string_view::npos) {
                BuildPropertyElement(*element, list, child, name.substr(dot + 1));
                continue;
            }
            auto built = Build(child);
            // The list finds its containers by casting its children to ListViewItem, so another
            // child is wrapped in one; otherwise it could not be selected or clicked.
            if (list && built->Type() != "ListViewItem") {
                auto container = std::make_shared<ListViewItem>();
                container->AddChild(std::move(built));
                built = std::move(container);
            }
            element->AddChild(std::move(built));
        }
        return element;
    }

    void BuildPropertyElement(Element& element, ListView* list, pugi::xml_node node, std::string_view property) const
    {
        auto firstElement = [](pugi::xml_node holder) {
            for (auto child : holder.children())
                if (child.type() == pugi::node_element)
                    return child;
            // The empty node has an empty name, so the name checks below also catch a holder with
            // nothing in it.
            return pugi::xml_node();
        };
        if (property == "ItemTemplate") {
            if (!list)
                Fail("an item template outside a list");
            auto templ = firstElement(node);
            if (std::string_view(templ.name()) != "DataTemplate")
                Fail("an item template is no DataTemplate");
            list->ItemTemplate(ReadTemplate(templ));
        } else if (property == "ItemContainerStyle") {
            if (!list)
                Fail("an item container style outside a list");
            auto style = firstElement(node);
            if (std::string_view(style.name()) != "Style")
                Fail("an item container style is no Style");
            auto resources = context_->Resources();
            // An inline style looks its keys up as one in the file's resources would. The empty
            // dictionary serves a template whose owner's resources are gone; keys can then come
            // from the application alone.
            list->ItemContainerStyle(ReadStyle(style, resources ? *resources : ResourceDictionary()));
        } else if (property == "ToolTip") {
            // The tip becomes the element's child: it is found by name and reads the element's data context.
            auto content = firstElement(node);
            if (!content)
                Fail("an empty tooltip");
            auto built = Build(content);
            // Content other than a ToolTip, such as a TextBlock, is wrapped, so the child added is
            // a tip either way.
            if (built->Type() != "ToolTip") {
                auto tip = std::make_shared<ToolTip>();
                tip->AddChild(std::move(built));
                built = std::move(tip);
            }
            element.AddChild(std::move(built));
        } else if (property == "Behaviors") {
            ReadEventTriggers(element, node);
        } else if (property == "Pane" || property == "Content") {
            // The part gets a type such as "SplitView.Pane", which keeps the children of the pane
            // apart from those of the content.
            auto part = std::make_shared<Element>(element.Type() + "." + std::string(property));
            for (auto child : node.children())
                if (child.type() == pugi::node_element)
                    part->AddChild(Build(child));
            element.AddChild(std::move(part));
        }
        // Resources were read first; other property elements are not the stand-in's.
    }

    // <Interaction.Behaviors> of <EventTriggerBehavior EventName="E"> holding
    // <InvokeCommandAction Command="{Binding C}" CommandParameter="..."/>: on E
    // the element runs the bound command. Each action's values are the
    // element's "TriggerN.Command" and "TriggerN.CommandParameter".
    void ReadEventTriggers(Element& element, pugi::xml_node behaviors) const
    {
        // Counts across the triggers of this element and not within each, so that no two actions
        // share a name: two actions under the first trigger are Trigger0 and Trigger1, and one
        // under the next is Trigger2.
        int actions = 0;
        for (auto trigger : behaviors.children()) {
            if (trigger.type() != pugi::node_element)
                continue;
            if (LocalName(trigger.name()) != "EventTriggerBehavior")
                Fail("not a behaviour this reader knows: " + std::string(trigger.name()));
            const std::string eventName = trigger.attribute("EventName").value();
            auto* event = element.EventNamed(eventName);
            if (!event)
                Fail("no event " + eventName + " to trigger on");
            for (auto action : trigger.children()) {
                if (action.type() != pugi::node_element)
                    continue;
                if (LocalName(action.name()) != "InvokeCommandAction")
                    Fail("not an action this reader knows: " + std::string(action.name()));
                const std::string prefix = "Trigger" + std::to_string(actions++);
                // A command is an object of the data context, so plain text cannot name one and is
                // refused.
                auto command = ParseBinding(action.attribute("Command").value());
                if (!command)
                    Fail("an action's command is no binding");
                element.SetBinding(prefix + ".Command", std::move(*command));
                if (auto parameter = action.attribute("CommandParameter")) {
                    // The parameter may be a binding or fixed text; whatever does not parse as a
                    // binding is kept as it is written.
                    if (auto bound = ParseBinding(parameter.value()))
                        element.SetBinding(prefix + ".CommandParameter", std::move(*bound));
                    else
                        element.SetProperty(prefix + ".CommandParameter", std::string(parameter.value()));
                }
                // Only the prefix is captured and the element comes in as the sender: a strong
                // reference to it, kept by its own event, would stop it from being freed.
                element.KeepSubscription(event->Add([prefix](Element& sender) {
                    sender.RunBoundCommand(prefix + ".Command", prefix + ".CommandParameter");
                }));
            }
        }
    }

    void Apply(Element& element, std::string_view name, std::string_view value) const
    {
        // Namespace declarations and prefixed names such as x:Name are no properties; Build reads
        // the ones it needs itself.
        if (name.starts_with("xmlns") || name.find(':') != std::string_view::npos)
            return;
        // Events raised with arguments of their own are listed by name, since EventNamed gives
        // only those that pass just the sender. An event attribute must not reach the property
        // code below, where the handler's name would be read as a value.
        if (element.EventNamed(name) || name == "SelectionChanged" || name == "ItemClick" || name == "ValueChanged" ||
            name == "DropDownOpened" || name == "Closing") {
            // The attribute's value is the key of the handler. An unknown one stops the load, so a
            // misspelt name shows at once and not at the first click.
            auto found = context_->handlers.find(value);
            if (found == context_->handlers.end())
                Fail("no handler " + std::string(value));
            const MarkupHandler& handler = found->second;
            if (auto* event = element.EventNamed(name)) {
                // The handler is captured by copy because the context that owns it may be gone
                // when the event is raised.
                element.KeepSubscription(event->Add([handler](Element& sender) { handler(sender); }));
            } else if (name == "Closing") {
                // A typed event is a member of its own class, so the element has to be of that
                // class; on another one the attribute is an error.
                auto* tip = dynamic_cast<TeachingTip*>(&element);
                if (!tip)
                    Fail("Closing on what is no teaching tip");
                element.KeepSubscription(tip->Closing.Add(
                    [handler](TeachingTip& sender, TeachingTipClosingEventArgs& args) { handler(sender, args); }));
            } else if (name == "ValueChanged") {
                auto* slider = dynamic_cast<Slider*>(&element);
                if (!slider)
                    Fail("ValueChanged on what is no slider");
                element.KeepSubscription(slider->ValueChanged.Add(
                    [handler](Element& sender, const RangeBaseValueChangedEventArgs& args) { handler(sender, args); }));
            } else if (auto* combo = dynamic_cast<ComboBox*>(&element)) {
                if (name == "DropDownOpened")
                    element.KeepSubscription(combo->DropDownOpened.Add([handler](Element& sender) { handler(sender); }));
                else if (name == "SelectionChanged")
                    element.KeepSubscription(combo->SelectionChanged.Add(
                        [handler](Element& sender, const SelectionChangedEventArgs& args) { handler(sender, args); }));
                else
                    Fail(std::string(name) + " on a combo box");
            } else if (name == "DropDownOpened") {
                Fail("DropDownOpened on what is no combo box");
            } else {
                // Only SelectionChanged and ItemClick are left at this point.
                auto* list = dynamic_cast<ListView*>(&element);
                if (!list)
                    Fail(std::string(name) + " on what is no list");
                if (name == "SelectionChanged")
                    element.KeepSubscription(list->SelectionChanged.Add(
                        [handler](Element& sender, const SelectionChangedEventArgs& args) { handler(sender, args); }));
                else
                    element.KeepSubscription(list->ItemClick.Add(
                        [handler](Element& sender, const ItemClickEventArgs& args) { handler(sender, args); }));
            }
            return;
        }
        if (Trim(value).starts_with("{Binding")) {
            auto binding = ParseBinding(value);
            if (!binding)
                Fail("not a binding this reader knows: " + std::string(value));
            // The converter is looked up once, while loading, and stored in the binding, so its
            // entry has to be in the resources by now.
            if (!binding->ConverterKey.empty()) {
                auto* resource = FindResource(binding->ConverterKey);
                auto* converter = resource ? std::get_if<std::shared_ptr<const IValueConverter>>(resource) : nullptr;
                if (!converter)
                    Fail("no converter " + binding->ConverterKey);
                binding->Converter = *converter;
            }
            // Notes the path as text beside the property, for example under "Text.Binding". It
            // must come before the binding is moved away below.
            element.SetProperty(std::string(name) + ".Binding", binding->Path);
            // A bound style arrives as a key, so the element needs the resolver before the binding
            // can set a value.
            if (name == "Style")
                element.ResolveStylesWith(StyleResolver());
            element.SetBinding(name, std::move(*binding));
            return;
        }
        // A null leaves the property as if the attribute were not there.
        if (Trim(value) == "{x:Null}")
            return;
        if (auto key = ResourceKey(value)) {
            auto* resource = FindResource(*key);
            if (!resource)
                Fail("no resource " + *key);
            // At load a value that does not fit is an error; the theme follower further down
            // ignores the same answer.
            if (auto fault = SetFromResource(element, name, *resource, *key))
                Fail(*fault);
            // Only {ThemeResource} is read again on a theme change. The follower holds the file's
            // resources weakly, since the element it belongs to is part of the tree that keeps
            // them.
            if (Extension(value, "ThemeResource") && FollowsTheme(name))
                element.FollowThemeResource(std::string(name), [file = FileResources(), property = std::string(name),
                                                                key = *key](Element& target) {
                    // A key the new theme lacks, or a value that no longer fits, keeps the value shown.
                    if (auto resource = LookUpAgain(file, key, CurrentThemeSelection()))
                        (void)SetFromResource(target, property, *resource, key);
                });
            return;
        }
        // Bindings, nulls and resources have returned above, so what still opens with a brace is
        // an unknown extension and must not end up as plain text.
        if (value.starts_with("{"))
            Fail("not a markup extension this reader knows: " + std::string(value));
        // These take objects, which text cannot describe, so a plain value is refused before it
        // could be stored as a property.
        if (name == "Style" || name == "ItemTemplate" || name == "ItemContainerStyle")
            Fail("no " + std::string(name) + " " + std::string(value));
        if (auto parsed = ParsePropertyText(name, value)) {
            element.SetProperty(name, std::move(*parsed));
            return;
        }
        // An automatic size is the same as none given, so the property stays unset.
        if (KindOf(name) == PropertyKind::Number && IsAutoText(value))
            return;
        Fail(std::string(KindOf(name) == PropertyKind::Brush ? "not a colour: " : "not a value of ") +
             std::string(name) + ": " + std::string(value));
    }

private:
    std::shared_ptr<Context> context_;
};

std::shared_ptr<Context> NewContext(std::string_view uri)
{
    auto context = std::make_shared<Context>();
    context->uri = std::string(uri);
    context->document = LoadDocument(context->uri);
    return context;
}

} // namespace

// Raises an error in place of returning null, also for a tree without a root, so the caller can
// use the result directly.
std::shared_ptr<Element> MarkupTree::Named(std::string_view name) const
{
    auto element = root ? root->FindName(name) : nullptr;
    if (!element)
        throw MarkupError("no element named " + std::string(name));
    return element;
}

MarkupTree LoadMarkup(std::string_view appxUri, std::string_view resourceMap, const MarkupHandlers& handlers)
{
    return LoadMarkup(appxUri, resourceMap, handlers, {});
}

MarkupTree LoadMarkup(std::string_view appxUri, std::string_view resourceMap, const MarkupHandlers& handlers,
                      const ElementTypes& types)
{
    return LoadMarkup(appxUri, resourceMap, handlers, types, {});
}

MarkupTree LoadMarkup(std::string_view appxUri, std::string_view resourceMap, const MarkupHandlers& handlers,
                      const ElementTypes& types, const ConverterTypes& converters)
{
    auto context = NewContext(appxUri);
    // The names a file may use are set before any reading: converters are made while resources are
    // collected, and templates copy the context at that same time.
    context->strings = WinRT::ResourceLoader::GetForCurrentView(resourceMap);
    context->handlers = handlers;
    context->types = types;
    context->converters = converters;
    Reader reader(context);
    // Has to run before Build, which would fail on the first key that is not collected yet.
    reader.CollectResources(context->document->document_element());
    MarkupTree tree;
    tree.root = reader.Build(context->document->document_element());
    // A copy for the caller. Templates and theme followers point weakly at the context's own
    // dictionary and not at this one, which is why the root is given that one to hold.
    tree.resources = *context->resources;
    // The templates of the tree read these while it lives.
    tree.root->KeepAlive(context->resources);
    FollowThemeChanges(tree.root);
    return tree;
}

// Templates and themed setters in the result refer to it weakly, so they find its keys only while
// the caller, or a dictionary it was added to, keeps the returned pointer.
std::shared_ptr<ResourceDictionary> LoadResourceDictionary(std::string_view appxUri)
{
    auto context = NewContext(appxUri);
    Reader reader(context);
    auto root = context->document->document_element();
    if (std::string_view(root.name()) != "ResourceDictionary")
        reader.Fail("not a resource dictionary");
    reader.ReadDictionary(root, *context->resources);
    return context->resources;
}

ApplicationMarkup LoadApplicationMarkup(std::string_view appxUri)
{
    auto context = NewContext(appxUri);
    Reader reader(context);
    auto root = context->document->document_element();
    if (std::string_view(root.name()) != "Application")
        reader.Fail("not an application");
    ApplicationMarkup markup;
    // Without the attribute the theme stays unset in the result, which lets the caller tell "none
    // asked for" from a choice. Only "Light" and "Dark" are taken, in this spelling.
    if (std::string_view theme = root.attribute("RequestedTheme").value(); !theme.empty()) {
        if (theme == "Light")
            markup.RequestedTheme = ApplicationTheme::Light;
        else if (theme == "Dark")
            markup.RequestedTheme = ApplicationTheme::Dark;
        else
            reader.Fail("not a theme: " + std::string(theme));
    }
    // The application's styles take the brushes of the theme it asks for.
    context->theme = CurrentThemeSelection();
    // Only the theme itself is replaced; the rest of the selection stays as in force. It has to be
    // set before the resources are read, as setters take their values during reading.
    context->theme->Theme = markup.RequestedTheme.value_or(context->theme->Theme);
    // An application without resources gives an empty node here, and so an empty dictionary rather
    // than a null one.
    reader.ReadResources(root.child("Application.Resources"), *context->resources);
    markup.Resources = context->resources;
    return markup;
}

} // namespace Platform::Xaml
