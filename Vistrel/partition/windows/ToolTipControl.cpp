/*
 * Creates a topmost tooltip window for an owner window and destroys it again with the object,
 * unless Windows has already done so.
 */
#include "Vistrel/partition/windows/ToolTipControl.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/desktop/ToolTips.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"

namespace Lumira {

ToolTipControl::ToolTipControl(HWND owner, HINSTANCE instance) : owner_(owner), instance_(instance)
{
    // Passing the owner makes this an owned popup, which Windows destroys along with the owner;
    // hence the IsWindow test in the destructor.
    window_ = Platform::CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                       instance, nullptr);
    if (window_ == nullptr) {
        DebugPrintW("[ToolTipControl] the tooltip control was not created\n");
        return;
    }
    (void)Platform::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

ToolTipControl::~ToolTipControl()
{
    // The owner's destruction may have taken it already.
    if (window_ != nullptr && Platform::IsWindow(window_)) {
        Platform::DestroyWindow(window_);
    }
}

} // namespace Lumira
