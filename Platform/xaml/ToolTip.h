// A tooltip (ToolTip): its content ("Content", text), whether it is open, its
// placement beside its target, its width and style. Markup sets it on an
// element with <ToolTipService.ToolTip>; it becomes that element's child, its
// target until code names another. The browser form shows an open one as an
// overlay beside the target.
#pragma once

#include "Platform/core/EventSource.h"
#include "Platform/xaml/Element.h"

#include <memory>

namespace Platform::Xaml {

enum class PlacementMode { Top, Bottom, Left, Right };

class ToolTip : public Element {
public:
    explicit ToolTip(std::string name = {}) : Element("ToolTip", std::move(name)) {}

    bool IsOpen() const { return SwitchOr("IsOpen", false); }
    // Opened and Closed follow a change only.
    void IsOpen(bool open)
    {
        if (open == IsOpen())
            return;
        SetProperty("IsOpen", open);
        (open ? Opened : Closed).Raise(*this);
    }

    PlacementMode Placement() const;
    void Placement(PlacementMode mode);

    // The owner when none was named.
    std::shared_ptr<Element> PlacementTarget() const;
    void PlacementTarget(const std::shared_ptr<Element>& target);

    EventSource<ToolTip&> Opened;
    EventSource<ToolTip&> Closed;

private:
    std::weak_ptr<Element> target_;
    bool targetSet_ = false;
};

} // namespace Platform::Xaml
