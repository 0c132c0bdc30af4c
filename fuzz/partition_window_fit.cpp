// The window checks that place another application's window into a cell, as
// the window tracker runs them on the cell's rectangle (fit to the window's
// track sizes, widen for the invisible frame, shrink for a DPI-unaware
// process), then the cell's halves and the cover test. The input is a desktop
// file up to its first zero byte (the windows' rectangles and track sizes,
// the processes' awareness, the monitors' DPI), then steps: the window, which
// system functions are missing, the cell and the work area as 32-bit
// coordinates. No sum may pass the 32-bit range (the sanitizer holds them),
// and a target moved into the work area ends on its right or bottom edge.
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/WindowChecks.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/DpiAwareness.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/Window.h"
#include "Platform/json/JsonParse.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Simulators/machine/MachineBuilders.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

namespace {

constexpr int kStepsPerInput = 16;

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

void LayMachine()
{
    Check(Platform::SetCurrentMachine(Simulators::MakeTwoMonitorMachine()));
    Platform::InstallShcoreModule();
    Platform::InstallUser32Module();
    Platform::InstallPsapiModule();
    Platform::InstallOleaccModule();
}

RECT ReadRect(Fuzz::FuzzInput& input)
{
    RECT r;
    r.left = static_cast<LONG>(input.UInt32());
    r.top = static_cast<LONG>(input.UInt32());
    r.right = static_cast<LONG>(input.UInt32());
    r.bottom = static_cast<LONG>(input.UInt32());
    return r;
}

// The entry points whose absence changes the checks' road, each missing when its bit is set.
void SetMissing(std::uint8_t bits)
{
    Platform::SetFunctionAbsentForTest("Shcore.dll", "GetDpiForMonitor", (bits & 1) != 0);
    Platform::SetFunctionAbsentForTest("Shcore.dll", "GetProcessDpiAwareness", (bits & 2) != 0);
    Platform::SetFunctionAbsentForTest("User32.dll", "GetDpiForWindow", (bits & 4) != 0);
    Platform::SetFunctionAbsentForTest("Oleacc.dll", "GetProcessHandleFromHwnd", (bits & 8) != 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    static const bool laid = (Fuzz::FuzzStateRoot(), LayMachine(), true);
    (void)laid;
    Fuzz::FuzzInput input(data, size);
    const auto json = Platform::ParseJsonOrDiscarded<nlohmann::json>(std::string(input.TextUntil('\0')));
    auto desktop = Platform::VirtualDesktop::FromJson(json);
    if (!desktop || desktop->windows.empty()) {
        return 0;
    }
    // A title that takes its time to read would only slow the fuzzer down.
    for (auto& window : desktop->windows) {
        window.textDelayMs = 0;
    }
    if (!Platform::SetCurrentDesktop(*desktop)) {
        return 0;
    }
    for (int i = 0; i < kStepsPerInput && !input.Empty(); ++i) {
        const std::uint8_t choice = input.Byte();
        const auto& chosen = desktop->windows[choice % desktop->windows.size()];
        const HWND window = reinterpret_cast<HWND>(chosen.handle);
        const std::uint8_t bits = input.Byte();
        SetMissing(bits);
        const std::uint32_t flags = (bits & 0x10) != 0 ? PartitionFeature::BenQLine : 0;
        const RECT cell = ReadRect(input);
        const RECT work = ReadRect(input);

        RECT target = cell;
        WindowChecks::FitWindowRect(window, target, work, flags);
        const RECT fitted = target;
        // Only the move into the work area changes the left and top edges.
        Check(fitted.left == cell.left || (fitted.right == work.right && fitted.left >= work.left));
        Check(fitted.top == cell.top || (fitted.bottom == work.bottom && fitted.top >= work.top));
        target = fitted;
        WindowChecks::ExtendForInvisibleFrame(window, target, work);
        WindowChecks::ScaleRectForUnawareProcess(window, target);

        RECT half = target;
        static_cast<void>(WindowChecks::SplitRect(static_cast<int>(bits >> 5) + 1, half));
        static_cast<void>(WindowChecks::RectWithin(half, chosen.rect, static_cast<int>(input.UInt32())));
    }
    SetMissing(0);
    return 0;
}
