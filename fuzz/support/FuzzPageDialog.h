// The page dialog that the presenter targets drive: a popup of Vistrel's at a
// fixed place, made once per process, and what puts it back after each input.
#pragma once

#include "Vistrel/ui/IGui.h"
#include "fuzz/support/FuzzStateRoot.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowPosition.h"

#include <string>
#include <utility>
#include <vector>

namespace Fuzz {

// Where the dialog sits before each input.
constexpr RECT kPageDialogPlace{100, 100, 500, 400};

struct PageDialogGui : Lumira::IGui {
    HWND GetHwnd() override { return window; }
    bool CallScript(const std::string&, const std::vector<std::string>&) override { return true; }
    std::int32_t Zoom(std::int32_t percent) override { return percent == 0 ? 100 : percent; }
    HWND window = nullptr;
};

// The dialog of a window class of that name, under the fuzz state root.
inline PageDialogGui MakePageDialog(const char* className)
{
    FuzzStateRoot();
    WNDCLASSEX windowClass;
    windowClass.lpfnWndProc = &Platform::DefWindowProc;
    windowClass.lpszClassName = className;
    static_cast<void>(Platform::RegisterClassEx(windowClass));
    PageDialogGui made;
    const RECT& place = kPageDialogPlace;
    made.window = Platform::CreateWindowEx(0, className, "page", WS_POPUP, place.left, place.top,
                                           place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                                           nullptr, nullptr);
    return made;
}

// Each input starts from the same dialog: the next input's zoom helper would
// otherwise draw on a window of the last input's size, whose surface it
// clears, and the thread's queue (nothing else pumps it: the zoom helper posts
// its commands to it) and the desktop's operation log would grow with every
// input, which the fuzzer takes for a leak and scans the heap for. A paint is
// made, not posted, and comes back until painted: it is left out.
inline void ResetPageDialog(const PageDialogGui& gui)
{
    constexpr int kMessagesPerInput = 256;
    MSG message;
    for (const auto& [first, last] : {std::pair<UINT, UINT>{0, WM_PAINT - 1}, {WM_PAINT + 1, 0xFFFFFFFFu}}) {
        for (int i = 0; i < kMessagesPerInput && Platform::PeekMessage(&message, nullptr, first, last, PM_REMOVE); ++i) {
        }
    }
    const RECT& place = kPageDialogPlace;
    static_cast<void>(Platform::SetWindowPos(gui.window, nullptr, place.left, place.top, place.right - place.left,
                                             place.bottom - place.top, SWP_NOZORDER));
    Platform::ClearDesktopOperations();
}

} // namespace Fuzz
