// The host's start page, "index.html": the simulated notification area with
// the process's icons. A left or right click goes to the icon's window as its
// callback message; the menu the window shows is listed on the page, and the
// item chosen is sent to the window as WM_COMMAND.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

inline constexpr std::string_view TrayStartPageName = "index.html";

// The page's text (used when the page folder has no "index.html").
const std::string& TrayStartPageHtml();

// "tray.icons", "tray.click" (icon index, "left" or "right"), "tray.menu",
// "tray.choose" (command): the JSON answer; nullopt for other methods.
std::optional<std::string> HandleTrayCall(const std::string& method, const std::vector<std::string>& args);

} // namespace Platform
