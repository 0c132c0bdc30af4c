// A split view (SplitView): a pane and a content, given in markup as
// <SplitView.Pane> and <SplitView.Content>, which become its two children of
// types "SplitView.Pane" and "SplitView.Content". IsPaneOpen (false) opens
// the pane; DisplayMode ("Overlay", "Inline", "CompactOverlay",
// "CompactInline") says how it shows: a closed pane is hidden in Overlay and
// Inline, and stays as a narrow strip in the compact modes.
#pragma once

#include "Platform/xaml/Element.h"

namespace Platform::Xaml {

class SplitView : public Element {
public:
    inline static constexpr std::string_view PaneType = "SplitView.Pane";
    inline static constexpr std::string_view ContentType = "SplitView.Content";

    explicit SplitView(std::string name = {});

    bool IsPaneOpen() const { return SwitchOr("IsPaneOpen", false); }
    void IsPaneOpen(bool open) { SetProperty("IsPaneOpen", open); }
    std::string DisplayMode() const { return StringOr("DisplayMode", "Overlay"); }
    void DisplayMode(std::string_view mode) { SetProperty("DisplayMode", std::string(mode)); }

    // The part's first element; none when the markup gives none.
    std::shared_ptr<Element> Pane() const;
    std::shared_ptr<Element> PaneContent() const;

    bool UserSet(std::string_view property, const PropertyValue& value) override;

protected:
    bool HidesChild(const Element& child) const override;

private:
    std::shared_ptr<Element> Part(std::string_view type) const;
};

} // namespace Platform::Xaml
