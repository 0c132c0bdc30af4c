/*
 * Turns the driver's drop command into a drag on the thread that owns the message window. The
 * installed handler sends that window a request and blocks until DropProc has run DropFile and
 * filled in the answer. DropFile takes the windows with drop targets one after another, searches a
 * grid of points for one that shows an effect, and repeats the drag to that point to drop there.
 */
#include "Platform/htmlhost/DriverDrop.h"

#include "Platform/desktop/DriverCommands.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/ShellItems.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/htmlhost/DragDrop.h"

#include <algorithm>
#include <cstdio>

namespace Platform {

namespace {

constexpr std::string_view DropClass = "NorvikDriverDrop";
constexpr UINT DropMessage = WM_APP + 0x2D1;
// Beyond the window itself: a page lays its drop area out in its own view,
// which may reach past the window's rectangle.
constexpr LONG SearchExtent = 2000;
constexpr LONG SearchStep = 8;

// Lives on the sending thread's stack; the pointer stays good because SendMessage waits for the
// message to be handled.
struct DropRequest {
    const std::string* path;
    std::string answer;
};

LRESULT DropProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == DropMessage && lParam != 0) {
        auto* request = reinterpret_cast<DropRequest*>(lParam);
        request->answer = DriverDrop::DropFile(*request->path);
        return 1;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

std::string FileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HandleText(HWND hwnd)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hwnd)));
    return text;
}

} // namespace

DriverDrop::~DriverDrop() { Uninstall(); }

bool DriverDrop::Install()
{
    WNDCLASSEX windowClass;
    windowClass.lpfnWndProc = &DropProc;
    windowClass.lpszClassName = std::string(DropClass);
    (void)RegisterClassEx(windowClass); // registered already by an earlier install
    window_ = CreateWindowEx(0, DropClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (window_ == nullptr) {
        return false;
    }
    // The handler holds the window handle and not this object. The answer set here stands when the
    // message never reaches DropProc.
    DesktopDriver::SetDropHandler([window = window_](const std::string& path) {
        DropRequest request{&path, "error no drop target"};
        // 0 when the window is gone or its thread ended first.
        (void)SendMessage(window, DropMessage, 0, reinterpret_cast<LPARAM>(&request));
        return request.answer;
    });
    return true;
}

void DriverDrop::Uninstall()
{
    if (window_ == nullptr) {
        return;
    }
    // The handler goes first, so that no later command is sent to a destroyed window.
    DesktopDriver::SetDropHandler(nullptr);
    (void)DestroyWindow(window_);
    window_ = nullptr;
}

std::string DriverDrop::DropFile(const std::string& windowsPath)
{
    const std::optional<ItemIdList> item = ParseShellName(windowsPath);
    if (!item) {
        return "error no such file";
    }
    const DataObject data{{DraggedItem{FileName(windowsPath), *item}}, true};
    for (HWND window : DropTargetWindows()) {
        RECT rect{};
        if (!GetWindowRect(window, &rect)) {
            continue;
        }
        std::vector<POINT> candidates;
        const LONG right = std::max(rect.right, rect.left + SearchExtent);
        const LONG bottom = std::max(rect.bottom, rect.top + SearchExtent);
        // Points lie at the middle of 8-pixel cells, row by row from the top. For a window at left
        // 100 and 300 wide, right is max(400, 2100) = 2100 and x runs from 104 to 2096, which is
        // 250 points a row.
        for (LONG y = rect.top + SearchStep / 2; y < bottom; y += SearchStep) {
            for (LONG x = rect.left + SearchStep / 2; x < right; x += SearchStep) {
                candidates.push_back(POINT{x, y});
            }
        }
        const std::optional<POINT> spot = FindDropPoint(window, &data, candidates);
        if (!spot) {
            continue;
        }
        // From the window's corner to the spot, as the hand moved.
        const DragOutcome outcome = RunTestDrag(window, &data, {POINT{rect.left, rect.top}, *spot});
        // The second drag decides: if the target shows no effect this time, the next window is
        // tried.
        if (outcome.dropped) {
            return "ok dropped " + HandleText(window);
        }
    }
    return "error no drop area";
}

} // namespace Platform
