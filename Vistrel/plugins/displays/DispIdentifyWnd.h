// The display identification: a large number on every screen for five
// seconds. Its own window thread keeps a message-only window that takes the
// requests; the number windows are layered windows of that thread. Images
// exist for eight screens; screens beyond them get no window.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <map>
#include <future>
#include <string_view>
#include <thread>

namespace Platform::Gdiplus {
class GpImage;
}

namespace Lumira {

class IDisplay;
class IStorage;

class DispIdentifyWnd {
public:
    static constexpr UINT ShowMessage = 0x8001; // WM_APP + 1, first parameter 1 to show
    static constexpr UINT_PTR HideTimer = 100;
    static constexpr UINT HideAfterMs = 5000;
    static constexpr int ImageCount = 8;
    static constexpr std::string_view WindowClass = "LumiraDisplayIndetifyWindowClass";
    static constexpr std::string_view WindowTitle = "Identify Dsiplay";
    // Below the program's folder.
    static constexpr std::string_view ImageFolder = "\\ui\\common\\img";

    DispIdentifyWnd(IStorage* storage, IDisplay* display);
    // Ends the window thread (its windows go with it) and frees the images.
    virtual ~DispIdentifyWnd();
    DispIdentifyWnd(const DispIdentifyWnd&) = delete;
    DispIdentifyWnd& operator=(const DispIdentifyWnd&) = delete;

    // False hides every window; true draws the shown ones again, or makes one
    // per screen. Runs on the window thread.
    virtual bool Show(bool show);

    // "img_identify_<n>_100.png" for n = 1 to 8; an image that cannot be read
    // stays empty. Before the window thread starts.
    void LoadImages();
    // Once; returns when the message window exists (false when it could not be made).
    bool StartWindowThread();

    // The message window of the running window thread; null without one.
    static HWND GetMessageWindow();
    // Asks the window thread to show the numbers.
    static bool PostShow();

private:
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunWindowThread(std::promise<HWND>* ready);
    void Draw(HWND window, int number);

    IStorage* storage_;
    IDisplay* display_;
    std::map<int, Platform::Gdiplus::GpImage*> images_;
    std::map<int, HWND> windows_;
    std::thread thread_;
    HWND messageWindow_ = nullptr;
};

} // namespace Lumira
