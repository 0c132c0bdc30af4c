/*
 * Finds the two wrapper children by type name and hands out the first element inside each. The
 * pane's visibility follows from the open state and display mode, and a user action can close the
 * pane but not open it.
 */
#include "Platform/xaml/SplitView.h"

namespace Platform::Xaml {

SplitView::SplitView(std::string name) : Element("SplitView", std::move(name)) {}

std::shared_ptr<Element> SplitView::Part(std::string_view type) const
{
    // The first child of the type decides: if it is empty the result is null, and no later one is
    // tried.
    for (const auto& child : Children())
        if (child->Type() == type)
            return child->Children().empty() ? nullptr : child->Children().front();
    return nullptr;
}

std::shared_ptr<Element> SplitView::Pane() const { return Part(PaneType); }
std::shared_ptr<Element> SplitView::PaneContent() const { return Part(ContentType); }

bool SplitView::HidesChild(const Element& child) const
{
    if (child.Type() != PaneType || IsPaneOpen())
        return false;
    const auto mode = DisplayMode();
    // An unrecognised mode hides a closed pane, as Overlay does.
    return mode != "CompactOverlay" && mode != "CompactInline";
}

bool SplitView::UserSet(std::string_view property, const PropertyValue& value)
{
    // Only closing: a light dismiss of an open overlay pane.
    auto* open = std::get_if<bool>(&value);
    if (property != "IsPaneOpen" || !open || *open || !IsEnabled() || !IsShown())
        return false;
    auto keep = shared_from_this();
    RaiseForUser([&] { IsPaneOpen(false); });
    return true;
}

} // namespace Platform::Xaml
