// A teaching tip (TeachingTip): a note that points at its target element and
// holds its content while open. IsOpen (false) opens and closes it; Target
// names the element it points at; IsLightDismissEnabled (false) lets a press
// outside it close it. Every close, by the code, its close button or light
// dismiss, raises Closing first with the reason; a handler may cancel it.
// Closing again from inside Closing closes once. Its content is hidden while
// it is closed.
#pragma once

#include "Platform/xaml/Element.h"

#include <memory>
#include <string>

namespace Platform::Xaml {

enum class TeachingTipCloseReason { CloseButton, LightDismiss, Programmatic };

struct TeachingTipClosingEventArgs : RoutedEventArgs {
    TeachingTipCloseReason Reason = TeachingTipCloseReason::Programmatic;
    bool Cancel = false;
};

class TeachingTip : public Element {
public:
    explicit TeachingTip(std::string name = {});

    bool IsOpen() const { return SwitchOr("IsOpen", false); }
    // Closing this way is programmatic.
    void IsOpen(bool open);
    bool IsLightDismissEnabled() const { return SwitchOr("IsLightDismissEnabled", false); }
    // The element named by Target, looked up in the tip's tree; none without one.
    std::shared_ptr<Element> Target() const;

    // The user's press outside an open, light-dismissable tip; false when it takes none.
    bool UserLightDismiss();
    // The tip's own close button.
    void UserCloseButton();

    EventSource<TeachingTip&, TeachingTipClosingEventArgs&> Closing;
    EventSource<TeachingTip&> Closed;

protected:
    bool HidesChild(const Element& child) const override;
    void OnPropertyChanged(std::string_view property) override;

private:
    void Close(TeachingTipCloseReason reason);

    bool closing_ = false;
    bool wasOpen_ = false;
};

} // namespace Platform::Xaml
