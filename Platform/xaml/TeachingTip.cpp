/*
 * Runs the open and close cycle of the tip around its IsOpen property. User closes enter Close
 * directly, while a change of the property by code arrives through OnPropertyChanged, which passes
 * it on to Close. There closing_ blocks re-entry and wasOpen_ remembers the last settled state, so
 * that a close can be told from a repeated false.
 */
#include "Platform/xaml/TeachingTip.h"

namespace Platform::Xaml {

TeachingTip::TeachingTip(std::string name) : Element("TeachingTip", std::move(name)) {}

void TeachingTip::IsOpen(bool open)
{
    SetProperty("IsOpen", open);
}

std::shared_ptr<Element> TeachingTip::Target() const
{
    const std::string name = StringOr("Target", "");
    if (name.empty())
        return nullptr;
    // The climb needs a non-const shared pointer to start from; it ends at the topmost parent, so
    // the name is searched in the whole tree.
    auto root = const_cast<TeachingTip*>(this)->shared_from_this();
    while (auto up = root->Parent())
        root = up;
    return root->FindName(name);
}

bool TeachingTip::UserLightDismiss()
{
    if (!IsOpen() || !IsLightDismissEnabled() || !IsShown())
        return false;
    RaiseForUser([&] { Close(TeachingTipCloseReason::LightDismiss); });
    return true;
}

void TeachingTip::UserCloseButton()
{
    if (!IsOpen() || !IsShown())
        return;
    RaiseForUser([&] { Close(TeachingTipCloseReason::CloseButton); });
}

bool TeachingTip::HidesChild(const Element&) const
{
    return !IsOpen();
}

void TeachingTip::OnPropertyChanged(std::string_view property)
{
    Element::OnPropertyChanged(property);
    if (property != "IsOpen")
        return;
    const bool open = IsOpen();
    if (wasOpen_ && !open && !closing_) {
        // Closed by the code or a binding: Closing may still keep it open.
        wasOpen_ = true;
        Close(TeachingTipCloseReason::Programmatic);
        return;
    }
    wasOpen_ = open;
}

void TeachingTip::Close(TeachingTipCloseReason reason)
{
    if (closing_)
        return;
    // Keeps the tip alive if a handler drops the last other reference to it.
    auto keep = shared_from_this();
    closing_ = true;
    TeachingTipClosingEventArgs args;
    args.Reason = reason;
    try {
        Closing.Raise(*this, args);
    } catch (...) {
        closing_ = false;
        throw;
    }
    if (args.Cancel) {
        closing_ = false;
        // After a close by code the property is already false, so a cancel has to write true back.
        if (!IsOpen())
            SetProperty("IsOpen", true);
        wasOpen_ = true;
        return;
    }
    // closing_ is still set here, so the property change does not start a second Close.
    SetProperty("IsOpen", false);
    wasOpen_ = false;
    closing_ = false;
    Closed.Raise(*this);
}

} // namespace Platform::Xaml
