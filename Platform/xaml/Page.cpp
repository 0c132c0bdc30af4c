/*
 * Gives a page its element tree: the constructor supplies an empty root, so Root() can be used at
 * once, and either InitializeComponent replaces the whole tree.
 */
#include "Platform/xaml/Page.h"

#include "Platform/xaml/Frame.h"

namespace Platform::Xaml {

Page::Page() { markup_.root = std::make_shared<Element>("Page"); }

Page::~Page() = default;

// frame_ does not own, so it is returned only while the frame's element still lives.
Frame* Page::Frame() const { return frameElement_.lock() ? frame_ : nullptr; }

void Page::InitializeComponent(std::string_view appxUri, std::string_view resourceMap, const MarkupHandlers& handlers,
                               const ElementTypes& types)
{
    markup_ = LoadMarkup(appxUri, resourceMap, handlers, types);
}

void Page::InitializeComponent(std::string_view appxUri, std::string_view resourceMap, const MarkupHandlers& handlers,
                               const ElementTypes& types, const ConverterTypes& converters)
{
    markup_ = LoadMarkup(appxUri, resourceMap, handlers, types, converters);
}

} // namespace Platform::Xaml
