/*
 * Maps the tooltip's placement between enum and property text through one table, and resolves the
 * element it sits beside. Text that matches no entry reads as Top, and a mode without an entry
 * writes nothing.
 */
#include "Platform/xaml/ToolTip.h"

namespace Platform::Xaml {
namespace {

struct Named {
    PlacementMode mode;
    const char* name;
};
constexpr Named Placements[] = {
    {PlacementMode::Top, "Top"}, {PlacementMode::Bottom, "Bottom"}, {PlacementMode::Left, "Left"},
    {PlacementMode::Right, "Right"}};

} // namespace

PlacementMode ToolTip::Placement() const
{
    const std::string text = StringOr("Placement", "Top");
    for (const auto& named : Placements)
        if (text == named.name)
            return named.mode;
    return PlacementMode::Top;
}

void ToolTip::Placement(PlacementMode mode)
{
    for (const auto& named : Placements)
        if (named.mode == mode)
            SetProperty("Placement", std::string(named.name));
}

// Once a target has been set, the parent is no longer used: a target set to null, or one that has
// since been destroyed, gives null. The separate flag is needed because an empty weak pointer
// alone could not tell these cases from never set.
std::shared_ptr<Element> ToolTip::PlacementTarget() const { return targetSet_ ? target_.lock() : Parent(); }

void ToolTip::PlacementTarget(const std::shared_ptr<Element>& target)
{
    target_ = target;
    targetSet_ = true;
    // The browser form places the overlay by the target's name.
    SetProperty("PlacementTarget", target ? target->Name() : std::string());
}

} // namespace Platform::Xaml
