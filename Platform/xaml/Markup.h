// Loads a page's or dialog's markup ("ms-appx:///Component/Name.xaml") into a
// tree of elements: element types, x:Name, literal properties, x:Uid texts
// from the component's string resources, {StaticResource Key} for styles and
// brushes, {Binding Path} kept as "<Property>.Binding", and the Click and
// Checked handlers named in the markup, connected to the page's handlers.
// Resources come from every "<Type.Resources>" of the file. A markup error
// (no file, broken XML, too deep, unknown resource or handler) raises MarkupError.
#pragma once

#include "Platform/xaml/Color.h"
#include "Platform/xaml/Element.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform::Xaml {

class MarkupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ResourceDictionary {
public:
    bool HasStyle(std::string_view key) const { return styles_.contains(std::string(key)); }
    // Raises MarkupError for a key that holds no brush.
    SolidColorBrush BrushOf(std::string_view key) const;

    void AddStyle(std::string key) { styles_.insert(std::move(key)); }
    void AddBrush(std::string key, SolidColorBrush brush) { brushes_.insert_or_assign(std::move(key), brush); }

private:
    std::set<std::string> styles_;
    std::map<std::string, SolidColorBrush, std::less<>> brushes_;
};

using MarkupHandler = std::function<void(Element&)>;
using MarkupHandlers = std::map<std::string, MarkupHandler, std::less<>>;

struct MarkupTree {
    std::shared_ptr<Element> root;
    ResourceDictionary resources;

    // The named element; raises MarkupError when the markup has none.
    std::shared_ptr<Element> Named(std::string_view name) const;
};

MarkupTree LoadMarkup(std::string_view appxUri, std::string_view resourceMap, const MarkupHandlers& handlers);

} // namespace Platform::Xaml
