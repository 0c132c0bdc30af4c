// The private window messages of the window-bound threads.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowMessages.h"

#include <string_view>

namespace Lumira::ThreadMessages {

// Run queued work; posted to user-interface thread windows and attached windows.
inline constexpr UINT RunWork = WM_APP + 3000;
// An attached window restores its previous procedure.
inline constexpr UINT Detach = WM_APP + 3002;

// Class of the message-only windows of user-interface threads.
inline constexpr std::string_view UiThreadWindowClass = "Lumira_UI_THREAD_MSG_WNDCLASS";

} // namespace Lumira::ThreadMessages
