// A data template: the markup of one item's look, made anew for every item a
// list shows (LoadContent). The markup reader makes these from
// <DataTemplate> elements; code can make one from a function.
#pragma once

#include <functional>
#include <memory>

namespace Platform::Xaml {

class Element;

class DataTemplate {
public:
    explicit DataTemplate(std::function<std::shared_ptr<Element>()> make) : make_(std::move(make)) {}
    // None when the template is empty.
    std::shared_ptr<Element> LoadContent() const { return make_ ? make_() : nullptr; }

private:
    std::function<std::shared_ptr<Element>()> make_;
};

} // namespace Platform::Xaml
