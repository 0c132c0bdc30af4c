// The page dialog that the presenter targets drive: a popup at a fixed place,
// and what puts it back after each input.
#pragma once

#include "Vistrel/ui/IGui.h"

#include <cstdint>
#include <string>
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
PageDialogGui MakePageDialog(const char* className);

// Each input starts from the same dialog: the next input's zoom helper would
// otherwise draw on a window of the last input's size, whose surface it
// clears, and the thread's queue (nothing else pumps it: the zoom helper posts
// its commands to it) and the desktop's operation log would grow with every
// input, which the fuzzer takes for a leak and scans the heap for.
void ResetPageDialog(const PageDialogGui& gui);

} // namespace Fuzz
