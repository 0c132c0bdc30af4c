// The z-order of the shown top-level windows, which the desktop keeps only in
// part: windows marked top-most lie above the others, and within each band
// this process's windows (newest first) lie above the other applications'
// (in desktop.json's order). Hidden, minimised and message-only windows are
// left out.
#pragma once

#include "Platform/core/WinTypes.h"

#include <vector>

namespace Platform {

struct ZOrderedWindow {
    HWND hwnd = nullptr;
    RECT rect;              // screen pixels
    bool ownProcess = false;
};

// Topmost first.
std::vector<ZOrderedWindow> TopLevelWindowsInZOrder();

// The topmost shown top-level window whose rectangle holds the point; null
// for none.
HWND WindowFromPoint(POINT point);

} // namespace Platform
