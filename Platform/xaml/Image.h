// An image (Image): Source is the picture's address as text, an "ms-appx:///"
// address of a package file or a path relative to the package; the browser
// form loads it from the package.
#pragma once

#include "Platform/xaml/Element.h"

namespace Platform::Xaml {

class Image : public Element {
public:
    explicit Image(std::string name = {}) : Element("Image", std::move(name)) {}
    std::string Source() const { return StringOr("Source", ""); }
    void Source(std::string_view source) { SetProperty("Source", std::string(source)); }
};

} // namespace Platform::Xaml
