/*
 * Holds the flag that turns on only while two or more screens are listed, and lets a foreground
 * event through to its handler only when the flag is set and the arguments are a window hook's.
 */
#include "Vistrel/plugins/osd/MultiScreen.h"

#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WinEventsHookArgs.h"
#include "Vistrel/core/features/IDisplay.h"

#include <vector>

namespace Lumira {

void MultiScreen::Enable(bool on) { enabled_ = on && HasSecondDisplay() ? 1 : 0; }

bool MultiScreen::HasSecondDisplay()
{
    std::vector<DisplayInfo> screens;
    // A missing display plug-in or a failed read counts as no second display.
    return displays_ != nullptr && displays_->GetScreens(screens) && screens.size() > 1;
}

void MultiScreen::OnSystemEvent(std::uint32_t type, const SystemEventArgs* args)
{
    if (!IsEnabled() || type != SystemEventId::ForegroundChanged) {
        return;
    }
    if (const auto* hook = dynamic_cast<const WinEventsHookArgs*>(args)) {
        OnForegroundWindow(*hook);
    }
}

bool MultiScreen::IsWindowOnProductDisplay(HWND) { return false; }

void MultiScreen::OnForegroundWindow(const WinEventsHookArgs& args)
{
    if (IsEnabled()) {
        static_cast<void>(IsWindowOnProductDisplay(args.window)); // the base moves nothing
    }
}

} // namespace Lumira
