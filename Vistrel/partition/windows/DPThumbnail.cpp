/*
 * Owns the thumbnail popup and the one shared instance that draws into it. Create registers the
 * window class, makes the window and publishes the instance; Current and Window hand it out;
 * Destroy and the process reset take it back. A mutex guards the shared pointer and the class
 * flag. The DWM work itself is left to the base class, which gets the popup as its destination in
 * the constructor.
 */
#include "Vistrel/partition/windows/DPThumbnail.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/gdiplus/GdiObjects.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/LayeredWindows.h"

#include <mutex>
#include <utility>

namespace Lumira {

namespace {

struct ThumbnailGlobals {
    std::mutex mutex;
    std::shared_ptr<DPThumbnail> current;
    bool classRegistered = false;
};

ThumbnailGlobals& Globals()
{
    static ThumbnailGlobals globals;
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        // Declared before the lock, so it is destroyed after it:
                                        // the instance's destructor destroys a window, which sends
                                        // messages, and that runs with the mutex free.
                                        std::shared_ptr<DPThumbnail> dropped;
                                        ThumbnailGlobals& g = Globals();
                                        std::lock_guard lock(g.mutex);
                                        dropped.swap(g.current);
                                        g.classRegistered = false;
                                    }),
                                    true);
    (void)registered;
    return globals;
}

} // namespace

DPThumbnail::DPThumbnail(HWND window) : window_(window) { SetDestination(window); }

DPThumbnail::~DPThumbnail()
{
    // The DWM relation ends while its destination window still exists; SetDestination(nullptr)
    // then only forgets the handle, and the base destructor's Unregister finds nothing left.
    Unregister();
    SetDestination(nullptr);
    if (window_ != nullptr && Platform::IsWindow(window_)) {
        (void)Platform::DestroyWindow(window_);
    }
}

LRESULT DPThumbnail::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

bool DPThumbnail::Create()
{
    ThumbnailGlobals& g = Globals();
    {
        std::lock_guard lock(g.mutex);
        // With a live window a second Create does nothing; an instance whose window is already
        // gone is replaced further down.
        if (g.current && Platform::IsWindow(g.current->window_)) {
            return true;
        }
        if (!g.classRegistered) {
            WNDCLASSEX windowClass;
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = &DPThumbnail::WindowProc;
            windowClass.hbrBackground = Platform::CreateSolidBrush(BackgroundColour);
            windowClass.lpszClassName = ClassName;
            // A class left by an earlier start in this process serves as it is, with its own brush.
            if (Platform::RegisterClassEx(windowClass) == 0 && windowClass.hbrBackground != nullptr) {
                (void)Platform::DeleteObject(windowClass.hbrBackground);
            }
            g.classRegistered = true;
        }
    }
    HWND window = Platform::CreateWindowEx(WS_EX_LAYERED, ClassName, WindowTitle, WS_POPUP, 0, 0, 0, 0, nullptr,
                                           nullptr, nullptr, nullptr);
    if (window == nullptr) {
        DebugPrintW("[DPThumbnail::Create] the thumbnail window was not created\n");
        return false;
    }
    // The key is given but not switched on: the background shows where the picture does not.
    (void)Platform::SetLayeredWindowAttributes(window, BackgroundColour, 255, LWA_ALPHA);
    auto made = std::make_shared<DPThumbnail>(window);
    std::shared_ptr<DPThumbnail> old;
    {
        std::lock_guard lock(g.mutex);
        // The old instance moves out under the lock and is released at the end of the function,
        // once the new one is in place.
        old = std::exchange(g.current, made);
    }
    return true;
}

std::shared_ptr<DPThumbnail> DPThumbnail::Current()
{
    // The returned copy keeps the instance, and so its window, alive past a Destroy until the
    // caller lets go.
    ThumbnailGlobals& g = Globals();
    std::lock_guard lock(g.mutex);
    return g.current;
}

HWND DPThumbnail::Window()
{
    std::shared_ptr<DPThumbnail> current = Current();
    return current ? current->window_ : nullptr;
}

void DPThumbnail::Destroy()
{
    std::shared_ptr<DPThumbnail> dropped;
    ThumbnailGlobals& g = Globals();
    std::lock_guard lock(g.mutex);
    dropped.swap(g.current);
}

HRESULT DPThumbnail::ShowClientOf(HWND source)
{
    // Zeroed first, so a failed query gives an empty rectangle instead of stray values.
    RECT client{};
    (void)Platform::GetClientRect(window_, &client);
    return Show(source, &client);
}

} // namespace Lumira
