#include "Platform/xaml/Markup.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/PackageContent.h"
#include "Platform/winrt/ResourceLoader.h"
#include "Platform/xml/XmlNesting.h"

#include <pugixml.hpp>

#include <charconv>
#include <optional>

namespace Platform::Xaml {
namespace {

std::optional<std::string> Extension(std::string_view value, std::string_view kind)
{
    const std::string open = "{" + std::string(kind) + " ";
    if (value.size() > open.size() + 1 && value.starts_with(open) && value.back() == '}') {
        std::string_view inner = value.substr(open.size(), value.size() - open.size() - 1);
        while (!inner.empty() && inner.front() == ' ')
            inner.remove_prefix(1);
        while (!inner.empty() && inner.back() == ' ')
            inner.remove_suffix(1);
        return std::string(inner);
    }
    return std::nullopt;
}

bool IsBrushProperty(std::string_view name)
{
    return name == "Foreground" || name == "Background" || name == "BorderBrush" || name == "Fill";
}

class Loader {
public:
    Loader(std::string_view uri, std::string_view resourceMap, const MarkupHandlers& handlers)
        : uri_(uri), strings_(WinRT::ResourceLoader::GetForCurrentView(resourceMap)), handlers_(handlers)
    {
    }

    MarkupTree Load()
    {
        auto path = WinRT::PackageContentPath(uri_);
        if (!path)
            throw MarkupError("not a package address: " + uri_);
        pugi::xml_document document;
        if (auto result = document.load_file(path->c_str()); !result)
            throw MarkupError(uri_ + ": " + result.description());
        if (!XmlNestingWithin(document))
            throw MarkupError(uri_ + ": nested too deeply");
        MarkupTree tree;
        CollectResources(document.document_element(), tree.resources);
        tree.root = Build(document.document_element(), tree.resources);
        return tree;
    }

private:
    static void CollectResources(pugi::xml_node top, ResourceDictionary& resources)
    {
        for (auto node : top.select_nodes(".//*")) {
            std::string_view name = node.node().name();
            if (!name.ends_with(".Resources"))
                continue;
            for (auto entry : node.node().children()) {
                std::string_view kind = entry.name();
                std::string key = entry.attribute("x:Key").value();
                if (key.empty())
                    continue;
                if (kind == "Style")
                    resources.AddStyle(key);
                else if (kind == "SolidColorBrush") {
                    auto color = ParseMarkupColor(entry.attribute("Color").value());
                    if (!color)
                        throw MarkupError("brush " + key + " has no colour");
                    resources.AddBrush(key, SolidColorBrush{*color});
                }
            }
        }
    }

    std::shared_ptr<Element> Build(pugi::xml_node node, const ResourceDictionary& resources)
    {
        auto element = std::make_shared<Element>(node.name(), node.attribute("x:Name").value());
        for (auto attribute : node.attributes())
            Apply(*element, attribute.name(), attribute.value(), resources);
        if (std::string uid = node.attribute("x:Uid").value(); !uid.empty()) {
            for (const char* property : {"Text", "Content"})
                if (auto text = strings_.GetString(uid + "/" + property); !text.empty())
                    element->SetProperty(property, text);
        }
        for (auto child : node.children()) {
            if (child.type() != pugi::node_element || std::string_view(child.name()).find('.') != std::string_view::npos)
                continue;
            element->AddChild(Build(child, resources));
        }
        return element;
    }

    void Apply(Element& element, std::string_view name, std::string_view value, const ResourceDictionary& resources)
    {
        if (name.starts_with("xmlns") || name.starts_with("x:") || name.find(':') != std::string_view::npos)
            return;
        if (name == "Click" || name == "Checked") {
            auto handler = handlers_.find(value);
            if (handler == handlers_.end())
                throw MarkupError(uri_ + ": no handler " + std::string(value));
            element.KeepSubscription((name == "Click" ? element.Click : element.Checked)
                                         .Add([call = handler->second](Element& sender) { call(sender); }));
            return;
        }
        if (auto path = Extension(value, "Binding")) {
            element.SetProperty(std::string(name) + ".Binding", *path);
            return;
        }
        auto resource = Extension(value, "StaticResource");
        if (name == "Style") {
            if (!resource || !resources.HasStyle(*resource))
                throw MarkupError(uri_ + ": no style " + std::string(value));
            element.Style(*resource);
        } else if (IsBrushProperty(name)) {
            if (resource) {
                element.SetProperty(name, resources.BrushOf(*resource));
            } else if (auto color = ParseMarkupColor(value)) {
                element.SetProperty(name, SolidColorBrush{*color});
            } else {
                throw MarkupError(uri_ + ": not a colour: " + std::string(value));
            }
        } else if (name == "IsEnabled" || name == "IsChecked") {
            element.SetProperty(name, EqualsIgnoreCase(value, "True"));
        } else if (name == "Opacity" || name == "Width") {
            double number = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (error != std::errc() || end != value.data() + value.size())
                throw MarkupError(uri_ + ": not a number: " + std::string(value));
            element.SetProperty(name, number);
        } else {
            element.SetProperty(name, std::string(value));
        }
    }

    std::string uri_;
    WinRT::ResourceLoader strings_;
    const MarkupHandlers& handlers_;
};

} // namespace

SolidColorBrush ResourceDictionary::BrushOf(std::string_view key) const
{
    auto found = brushes_.find(key);
    if (found == brushes_.end())
        throw MarkupError("no brush " + std::string(key));
    return found->second;
}

std::shared_ptr<Element> MarkupTree::Named(std::string_view name) const
{
    auto element = root ? root->FindName(name) : nullptr;
    if (!element)
        throw MarkupError("no element named " + std::string(name));
    return element;
}

MarkupTree LoadMarkup(std::string_view appxUri, std::string_view resourceMap, const MarkupHandlers& handlers)
{
    return Loader(appxUri, resourceMap, handlers).Load();
}

} // namespace Platform::Xaml
