/*
 * Keeps at most one DWM registration alive per object and decides when it can be reused. Show
 * stores the rectangle, then refuses, updates or registers; SetDestination drops the registration
 * and shows the same source again in the new window. Both rely on Unregister, which does nothing
 * when there is no registration.
 */
#include "Vistrel/partition/windows/DwmThumbnail.h"

namespace Lumira {

namespace {

constexpr DWORD kShownProperties =
    DWM_TNP_RECTDESTINATION | DWM_TNP_OPACITY | DWM_TNP_VISIBLE | DWM_TNP_SOURCECLIENTAREAONLY;

} // namespace

DwmThumbnail::~DwmThumbnail() { Unregister(); }

void DwmThumbnail::Unregister()
{
    if (thumbnail_ != nullptr) {
        (void)Platform::DwmUnregisterThumbnail(thumbnail_);
        thumbnail_ = nullptr;
    }
}

void DwmThumbnail::UpdateProperties()
{
    DWM_THUMBNAIL_PROPERTIES properties;
    properties.dwFlags = kShownProperties;
    properties.rcDestination = destinationRect_;
    properties.fVisible = TRUE;
    // The picture covers the source's whole window, frame included.
    properties.fSourceClientAreaOnly = FALSE;
    properties.opacity = opacity_;
    // Not checked: a failed update leaves the last picture.
    (void)Platform::DwmUpdateThumbnailProperties(thumbnail_, &properties);
}

HRESULT DwmThumbnail::Show(HWND source, const RECT* rect)
{
    if (rect != nullptr) {
        destinationRect_ = *rect;
    }
    if (source == destination_) {
        return OwnWindow;
    }
    if (source == source_ && thumbnail_ != nullptr) {
        UpdateProperties();
        return 0;
    }
    // Remembered even if the registration below fails; thumbnail_ then stays null, so the next
    // Show of this source registers again instead of updating.
    source_ = source;
    Unregister();
    HTHUMBNAIL made = nullptr;
    const HRESULT result = Platform::DwmRegisterThumbnail(destination_, source, &made);
    if (result >= 0 && made != nullptr) {
        thumbnail_ = made;
        UpdateProperties();
    }
    return result;
}

void DwmThumbnail::SetDestination(HWND window)
{
    // A first destination is only stored; nothing is registered until Show.
    if (destination_ == nullptr) {
        destination_ = window;
        return;
    }
    if (window == destination_) {
        return;
    }
    Unregister();
    const RECT rect = destinationRect_;
    destination_ = window;
    if (window != nullptr && source_ != nullptr) {
        // Unregistered above, so the same source registers anew.
        (void)Show(source_, &rect);
    }
}

} // namespace Lumira
