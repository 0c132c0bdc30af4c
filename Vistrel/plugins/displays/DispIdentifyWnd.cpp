/*
 * Shows numbered pictures centred on the screens from a window thread of its own. PostShow posts
 * ShowMessage to the message window, WindowProc hands it to Show, and Show creates the layered
 * windows and lets Draw fill and place them; a timer then has Show hide them. The image and window
 * maps carry no lock: LoadImages has to finish before StartWindowThread, and the destructor
 * touches them only after joining the thread. PostShow needs no object, as the running message
 * window is shared through one atomic handle.
 */
#include "Vistrel/plugins/displays/DispIdentifyWnd.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/product/IStorage.h"

#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Timers.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/display/DisplaySettings.h"
#include "Platform/display/GammaRamps.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/GdiplusImages.h"
#include "Platform/gdiplus/LayeredWindows.h"

#include <atomic>

namespace Lumira {

using namespace Platform;
using namespace Platform::Gdiplus;

namespace {

std::atomic<HWND> g_messageWindow{nullptr};

// Halves rounded down, also below zero.
LONG HalfDown(LONG value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

} // namespace

DispIdentifyWnd::DispIdentifyWnd(IStorage* storage, IDisplay* display) : storage_(storage), display_(display) {}

DispIdentifyWnd::~DispIdentifyWnd()
{
    // WM_CLOSE reaches DefWindowProc, which destroys the message window, and WM_DESTROY then posts
    // the quit message that ends the loop. The images are freed after the join because Draw may
    // use them on that thread until then.
    if (thread_.joinable()) {
        // A window already gone has ended its thread's loop.
        static_cast<void>(PostMessage(messageWindow_, WM_CLOSE, 0, 0));
        thread_.join();
    }
    windows_.clear();
    for (auto& [number, image] : images_) {
        if (image) {
            GdipDisposeImage(image);
        }
    }
}

HWND DispIdentifyWnd::GetMessageWindow() { return g_messageWindow.load(); }

bool DispIdentifyWnd::PostShow()
{
    const HWND window = GetMessageWindow();
    return window && PostMessage(window, ShowMessage, 1, 0);
}

void DispIdentifyWnd::LoadImages()
{
    std::string folder;
    if (!storage_ || !storage_->GetDataFolder(IStorage::ProgramFolder, folder)) {
        return;
    }
    folder += ImageFolder;
    for (int n = 1; n <= ImageCount; ++n) {
        const std::string path = folder + "\\img_identify_" + std::to_string(n) + "_100.png";
        if (path.size() >= 500 || images_.count(n) != 0) {
            continue;
        }
        GpBitmap* image = nullptr;
        if (GdipCreateBitmapFromFile(Utf8ToUtf16(path).c_str(), &image) != Ok) {
            image = nullptr;
        }
        // A failed load is stored as null, so the number counts as tried and a second call skips
        // it.
        images_[n] = image;
    }
}

bool DispIdentifyWnd::StartWindowThread()
{
    if (thread_.joinable()) {
        return messageWindow_ != nullptr;
    }
    std::promise<HWND> ready;
    std::future<HWND> window = ready.get_future();
    // The thread gets the address of a local promise. That holds because get() below keeps this
    // function waiting until the window's handle, or null, has been set.
    thread_ = std::thread([this, &ready] { RunWindowThread(&ready); });
    messageWindow_ = window.get();
    if (!messageWindow_) {
        thread_.join();
        return false;
    }
    return true;
}

void DispIdentifyWnd::RunWindowThread(std::promise<HWND>* ready)
{
    WNDCLASSEX windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &DispIdentifyWnd::WindowProc;
    windowClass.lpszClassName = std::string(WindowClass);
    // A second object finds the class already there.
    static_cast<void>(RegisterClassEx(windowClass)); // already there for a second object
    const HWND window = CreateWindowEx(0, WindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (window) {
        // Messages sent during creation arrive before this line, and the number windows share the
        // class without getting this pointer, so WindowProc has to cope with a null self.
        SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        g_messageWindow = window;
    }
    // Releases StartWindowThread, whose promise may be gone right afterwards: ready must not be
    // used below this line.
    ready->set_value(window);
    if (!window) {
        return;
    }
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    HWND expected = window;
    // Clears the shared handle only if it still names this window, so a newer window of a second
    // object stays reachable.
    g_messageWindow.compare_exchange_strong(expected, nullptr);
}

LRESULT DispIdentifyWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<DispIdentifyWnd*>(GetWindowLongPtr(window, GWLP_USERDATA));
    switch (message) {
    case ShowMessage:
        if (self) {
            self->Show(wParam == 1);
        }
        // Setting the same timer id again restarts it: a second request after 3 seconds keeps the
        // numbers up until second 8.
        if (wParam == 1) {
            // Without the timer the number stays until the next identification.
            static_cast<void>(SetTimer(window, HideTimer, HideAfterMs));
        }
        return 0;
    case WM_TIMER:
        if (wParam == HideTimer) {
            // Windows timers repeat until killed, and this one is to fire once.
            KillTimer(window, HideTimer);
            if (self) {
                self->Show(false);
            }
            return 0;
        }
        break;
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        if (self) {
            self->Show(false);
        }
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

bool DispIdentifyWnd::Show(bool show)
{
    if (!show) {
        for (const auto& [number, window] : windows_) {
            DestroyWindow(window);
        }
        windows_.clear();
        return true;
    }
    if (!windows_.empty()) {
        for (const auto& [number, window] : windows_) {
            Draw(window, number);
            ShowWindow(window, SW_SHOW);
        }
        return true;
    }
    std::vector<DisplayInfo> screens;
    if (display_) {
        display_->GetScreens(screens);
    }
    // There are images for eight screens only.
    const int count = static_cast<int>(std::min<std::size_t>(screens.size(), ImageCount));
    // The number is at once the key of the image, the key of the window and the 1-based screen
    // position; with ten screens it runs from 1 to 8.
    for (int number = 1; number <= count; ++number) {
        // Made without size or place; UpdateLayeredWindow in Draw sets both.
        const HWND window = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOPMOST, WindowClass, WindowTitle, WS_POPUP, 0, 0, 0,
                                           0, nullptr, nullptr, nullptr, nullptr);
        if (!window) {
            continue;
        }
        Draw(window, number);
        ShowWindow(window, SW_SHOW);
        windows_[number] = window;
    }
    return true;
}

void DispIdentifyWnd::Draw(HWND window, int number)
{
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    // A new memory DC holds a one-pixel bitmap, so a screen-sized one is selected before GDI+
    // takes the DC as its target.
    const HBITMAP canvas = CreateCompatibleBitmap(screen, GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES));
    const HGDIOBJ previous = SelectObject(memory, canvas);
    GpGraphics* graphics = nullptr;
    // No graphics, no drawing: checked below.
    static_cast<void>(GdipCreateFromHDC(memory, &graphics));

    const auto found = images_.find(number);
    GpImage* image = found == images_.end() ? nullptr : found->second;
    UINT width = 0, height = 0;
    if (image) {
        // An unreadable image stays 0 by 0.
        static_cast<void>(GdipGetImageWidth(image, &width));
        // An unreadable image stays 0 by 0.
        static_cast<void>(GdipGetImageHeight(image, &height));
    }
    DisplayInfo record;
    DEVMODEW mode;
    if (display_ && display_->GetDisplayInfo(display_->GetScreenByNumber(static_cast<std::uint32_t>(number)), record)) {
        // Without a mode the window stays at the origin.
        static_cast<void>(
            EnumDisplaySettingsW(Utf8ToUtf16(record.adapterDeviceName).c_str(), ENUM_CURRENT_SETTINGS, &mode));
    }
    if (graphics && image) {
        // A picture that cannot be drawn leaves the window empty.
        static_cast<void>(GdipDrawImageRectI(graphics, image, 0, 0, static_cast<INT>(width), static_cast<INT>(height)));
    }
    // Centres the image on the monitor in desktop coordinates. A 400-pixel image on a 1920-pixel
    // monitor whose left edge is at -1920 gets x = -1920 + (1920 - 400) / 2 = -1160. The casts to
    // LONG come before the subtraction because an image wider than the monitor gives a negative
    // difference, which HalfDown rounds down: -3 becomes -2.
    const POINT position{mode.dmPosition.x + HalfDown(static_cast<LONG>(mode.dmPelsWidth) - static_cast<LONG>(width)),
                         mode.dmPosition.y + HalfDown(static_cast<LONG>(mode.dmPelsHeight) - static_cast<LONG>(height))};
    const SIZE size{static_cast<LONG>(width), static_cast<LONG>(height)};
    const POINT origin{0, 0};
    // Constant alpha 255 leaves the picture's own alpha in charge; with ULW_ALPHA alone the colour
    // key passed below is not used.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (!UpdateLayeredWindow(window, nullptr, &position, &size, memory, &origin, 0xFFFFFF, &blend, ULW_ALPHA)) {
        DebugPrintW("[DispIdentifyWnd::Draw] UpdateLayeredWindow failed: %u\n", GetLastError());
    }
    // The bitmap goes back out of the DC first, or it could not be deleted.
    if (previous) {
        SelectObject(memory, previous);
    }
    if (canvas) {
        DeleteObject(canvas);
    }
    if (memory) {
        DeleteDC(memory);
    }
    if (graphics) {
        GdipDeleteGraphics(graphics);
    }
    ReleaseDC(nullptr, screen);
}

} // namespace Lumira
