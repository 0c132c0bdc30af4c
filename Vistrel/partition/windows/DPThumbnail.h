// The send-to panel's live picture of the dragged window: one DWM thumbnail
// into a small opaque popup ("Thumbnail", class "Lumira_DPThumbnail_Class")
// that stands behind the panel. One instance per process, made with the
// panel's windows on the partition plug-in's window thread and reached from
// the message thread through Current; the test fixture's reset drops it.
#pragma once

#include "Vistrel/partition/windows/DwmThumbnail.h"

#include <memory>

namespace Lumira {

class DPThumbnail : public DwmThumbnail {
public:
    static constexpr const char* ClassName = "Lumira_DPThumbnail_Class";
    static constexpr const char* WindowTitle = "Thumbnail";
    // A COLORREF: blue 0xC3, green 0x85, red 0.
    static constexpr COLORREF BackgroundColour = 0xC38500;

    explicit DPThumbnail(HWND window);
    // Unregisters, clears the destination and destroys the window.
    ~DPThumbnail() override;

    // Registers the class once, makes the window and the instance; on the
    // window thread. False when the window cannot be made.
    static bool Create();
    static std::shared_ptr<DPThumbnail> Current();
    static HWND Window();
    // Drops the instance (and with it the window).
    static void Destroy();

    // The window's picture of `source`, fitted to the thumbnail window's client area.
    HRESULT ShowClientOf(HWND source);

    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND window_;
};

} // namespace Lumira
