// One DWM thumbnail relation: the live picture of a source window drawn into
// a rectangle of a destination window. Registered on the first Show with a
// source, updated in place for the same source, registered anew for another
// one, and unregistered when the destination changes or the object goes.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/DwmThumbnails.h"

namespace Lumira {

class DwmThumbnail {
public:
    // Shown at full opacity unless set otherwise.
    static constexpr BYTE DefaultOpacity = 255;
    // Show's answer when the source is the destination itself: nothing done.
    static constexpr HRESULT OwnWindow = 1;

    DwmThumbnail() = default;
    virtual ~DwmThumbnail();
    DwmThumbnail(const DwmThumbnail&) = delete;
    DwmThumbnail& operator=(const DwmThumbnail&) = delete;

    // `rect` (destination client pixels) is kept when given. The HRESULT of
    // the registration, 0 for an update in place.
    HRESULT Show(HWND source, const RECT* rect);
    void SetDestination(HWND window);

    HWND Destination() const { return destination_; }
    HWND Source() const { return source_; }
    HTHUMBNAIL Thumbnail() const { return thumbnail_; }
    RECT DestinationRect() const { return destinationRect_; }

protected:
    void Unregister();

private:
    void UpdateProperties();

    HWND destination_ = nullptr;
    HWND source_ = nullptr;
    HTHUMBNAIL thumbnail_ = nullptr;
    RECT destinationRect_{0, 0, 0, 0};
    BYTE opacity_ = DefaultOpacity;
};

} // namespace Lumira
