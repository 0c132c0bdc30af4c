// A standard tooltip control ("tooltips_class32") for one owner window: made
// topmost, it shows tips always and without prefix processing. The owner adds
// and removes its tools with the tooltip messages (TTM_ADDTOOLW, ...).
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira {

class ToolTipControl {
public:
    // Makes the control; Window() is null when that failed.
    ToolTipControl(HWND owner, HINSTANCE instance);
    ~ToolTipControl();
    ToolTipControl(const ToolTipControl&) = delete;
    ToolTipControl& operator=(const ToolTipControl&) = delete;

    HWND Window() const { return window_; }
    HWND Owner() const { return owner_; }
    HINSTANCE Instance() const { return instance_; }

private:
    HWND window_ = nullptr;
    HWND owner_;
    HINSTANCE instance_;
};

} // namespace Lumira
