// The display service's session helper reading the window operations (1 to
// 4) that any process of the user can send it, against a desktop with one
// other application's window. The input is one record; an odd first byte
// aims it at that window with one of the four codes.
#include "Simulators/display_service/SessionPipeService.h"
#include "Simulators/machine/DesktopBuilders.h"
#include "Vistrel/plugins/service/SessionPipeRecord.h"
#include "fuzz/support/FuzzStateRoot.h"

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/Window.h"

#include <cstdlib>
#include <vector>

namespace {

std::uintptr_t g_window = 0;

void LayDesktop()
{
    Platform::VirtualDesktop desktop;
    Simulators::AddProcess(desktop, 700, "C:\\Windows\\System32\\notepad.exe");
    g_window = Simulators::AddWindow(desktop, "Notepad", "Untitled - Notepad", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     RECT{100, 100, 900, 700}, 700)
                   .handle;
    if (!Platform::SetCurrentDesktop(desktop))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    static const bool rooted = (Fuzz::FuzzStateRoot(), LayDesktop(), true);
    (void)rooted;
    std::vector<std::uint8_t> record(data, data + size);
    if (size > 0 && (data[0] & 1) != 0) {
        PipeRecord aimed(record);
        aimed.Set(PipeRecordHead::Code, 1 + (data[0] >> 1) % 4);
        aimed.Set(SessionPipe::Window, static_cast<std::uint64_t>(g_window));
    }
    Simulators::DisplayService::SessionPipeService::Answer(record);
    if (record.size() != size)
        std::abort();
    const Platform::DesktopWindow* window = Platform::CurrentDesktop()->FindWindow(g_window);
    if (window == nullptr)
        std::abort();
    // Wherever it went, the window is still a rectangle a desktop can hold.
    const RECT& r = window->rect;
    constexpr LONG far = 0x400000;
    if (r.left < -far || r.top < -far || r.right > far || r.bottom > far || r.right < r.left || r.bottom < r.top)
        std::abort();
    // The desktop logs each operation: kept across inputs, the log would make
    // every input look like a leak to the fuzzer, which then scans the heap.
    Platform::ClearDesktopOperations();
    return 0;
}
