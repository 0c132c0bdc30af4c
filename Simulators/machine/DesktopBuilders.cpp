/*
 * Fills a virtual desktop with processes and with windows tied to them by process id.
 * DefaultDesktop runs the steps: taskbars, an editor window with its dialog, then the preset
 * applications. Windows added earlier lie above later ones, so the order of calls sets the
 * stacking. AddProcess and AddWindow return references into the desktop's own lists, and callers
 * finish with one before they add the next entry of that kind.
 */
#include "Simulators/machine/DesktopBuilders.h"

#include "Platform/desktop/Window.h"

#include <utility>

namespace Simulators {

using Platform::DesktopProcess;
using Platform::DesktopWindow;
using Platform::VirtualDesktop;

namespace {

constexpr DWORD kNotepadProcessId = 6284;
constexpr DWORD kBrowserProcessId = 7312;
constexpr DWORD kViewerProcessId = 8120;
constexpr DWORD kFrameHostProcessId = 9040;
constexpr DWORD kPackagedProcessId = 9044;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

} // namespace

DesktopProcess& AddProcess(VirtualDesktop& desktop, DWORD id, std::string image, int dpiAwareness)
{
    for (auto& process : desktop.processes) {
        if (process.id == id) {
            // The whole entry is replaced, so an icon or aumid set earlier under this id is lost.
            // Windows of that id stay on the desktop.
            process = DesktopProcess{id, std::move(image), dpiAwareness, {}, {}, {}, {}, false};
            return process;
        }
    }
    return desktop.processes.emplace_back(DesktopProcess{id, std::move(image), dpiAwareness, {}, {}, {}, {}, false});
}

namespace {

// Must give the same path that WriteDefaultDesktopFiles writes the icon to.
std::string IconFile(const char* name) { return std::string(kIconFolder) + "\\" + name + ".ico"; }

// Below the windows there; the browser on the external monitor (the first
// monitor that is not the primary), the others on the primary beside Notepad, clear
// of its lower quarter and right quarter, where the layout pictures are looked at.
void AddPresetApplications(VirtualDesktop& desktop, const Platform::SimulatedMachine& machine)
{
    // Kept when no hardware adapter has an attached secondary monitor; the browser window then
    // covers {2020, 80, 3420, 980}.
    RECT external{1920, 0, 4480, 1440};
    for (const auto& adapter : machine.adapters) {
        for (const auto& output : adapter.outputs) {
            if (!adapter.software && output.attachedToDesktop && !output.monitors.empty() && !output.primary) {
                external = output.desktop;
            }
        }
    }
    AddProcess(desktop, kBrowserProcessId, kBrowserImage).icon = IconFile("chrome");
    AddWindow(desktop, "BrowserFrame", kBrowserTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
              RECT{external.left + 100, external.top + 80, external.left + 1500, external.top + 980}, kBrowserProcessId)
        .icon = IconFile("chrome");

    AddProcess(desktop, kViewerProcessId, "C:\\Windows\\System32\\dllhost.exe").icon = IconFile("viewer");
    AddWindow(desktop, "PhotoViewerFrame", kViewerTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{940, 90, 1420, 470},
              kViewerProcessId)
        .icon = IconFile("viewer");

    AddProcess(desktop, kFrameHostProcessId, "C:\\Windows\\System32\\ApplicationFrameHost.exe");
    DesktopProcess& packaged =
        AddProcess(desktop, kPackagedProcessId, std::string(kPackageRoot) + "\\Weather.exe");
    packaged.aumid = kPackagedAumid;
    packaged.icon = IconFile("weather");
    const RECT frameRect{940, 500, 1420, 860};
    // Only the handle is kept, because the next AddWindow may move the stored windows.
    const std::uintptr_t frame = AddWindow(desktop, "ApplicationFrameWindow", kPackagedTitle,
                                           WS_OVERLAPPEDWINDOW | WS_VISIBLE, frameRect, kFrameHostProcessId)
                                     .handle;
    // The application's content window belongs to another process than its frame and is linked to
    // it by parent. It is inset 8 pixels at the sides and bottom and 31 at the top, which gives
    // {948, 531, 1412, 852}.
    DesktopWindow& core = AddWindow(desktop, "Windows.UI.Core.CoreWindow", kPackagedTitle, WS_CHILD | WS_VISIBLE,
                                    RECT{frameRect.left + 8, frameRect.top + 31, frameRect.right - 8,
                                         frameRect.bottom - 8},
                                    kPackagedProcessId);
    core.parent = frame;
    core.icon = IconFile("weather");
}

} // namespace

DesktopWindow& AddWindow(VirtualDesktop& desktop, std::string className, std::string title, DWORD style, RECT rect,
                         DWORD processId)
{
    DesktopWindow window;
    window.handle = desktop.NextHandle();
    window.className = std::move(className);
    window.title = std::move(title);
    window.style = style;
    window.rect = rect;
    window.processId = processId;
    // Derived from the process, so all windows added for one process share a thread: process 6284
    // gets thread 6288.
    window.threadId = processId + 4;
    return desktop.windows.emplace_back(std::move(window));
}

void AddTaskbars(VirtualDesktop& desktop, const Platform::SimulatedMachine& machine, int height, bool everyMonitor)
{
    // Added even if no monitor qualifies for a bar. A second call replaces this process but
    // appends another set of bars.
    AddProcess(desktop, kExplorerProcessId, "C:\\Windows\\explorer.exe");
    for (const auto& adapter : machine.adapters) {
        for (const auto& output : adapter.outputs) {
            if (adapter.software || !output.attachedToDesktop || output.monitors.empty() ||
                (!everyMonitor && !output.primary)) {
                continue;
            }
            const RECT& m = output.desktop;
            // On a monitor at {0, 0, 1920, 1080} with height 40 the bar covers {0, 1040, 1920,
            // 1080}.
            DesktopWindow& bar = AddWindow(desktop, output.primary ? "Shell_TrayWnd" : "Shell_SecondaryTrayWnd", "",
                                           WS_POPUP | WS_VISIBLE, RECT{m.left, m.bottom - height, m.right, m.bottom},
                                           kExplorerProcessId);
            bar.exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
            bar.minTrack = POINT{0, 0}; // as thin as its owner docks it
        }
    }
}

VirtualDesktop DefaultDesktop(const Platform::SimulatedMachine& machine)
{
    VirtualDesktop desktop;
    // Comes first so that the bars lie above every application window.
    AddTaskbars(desktop, machine);
    AddProcess(desktop, kNotepadProcessId, "C:\\Windows\\System32\\notepad.exe");
    DesktopWindow& notepad = AddWindow(desktop, "Notepad", "Untitled - Notepad", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                       RECT{120, 80, 920, 680}, kNotepadProcessId);
    // Copied before the dialog is appended, since that may move the stored windows and leave
    // `notepad` dangling.
    const std::uintptr_t notepadHandle = notepad.handle;
    DesktopWindow& dialog = AddWindow(desktop, "#32770", "Page Setup", kDialogStyle, RECT{300, 200, 780, 560},
                                      kNotepadProcessId);
    dialog.owner = notepadHandle;
    // Read before the swap below: afterwards `dialog` refers to the slot that holds the editor
    // window.
    desktop.foreground = dialog.handle;
    // The dialog is on top of its owner.
    std::swap(desktop.windows[desktop.windows.size() - 1], desktop.windows[desktop.windows.size() - 2]);
    // Has to follow the swap, which exchanges the last two windows and relies on those being the
    // editor and its dialog.
    AddPresetApplications(desktop, machine);
    return desktop;
}

} // namespace Simulators
