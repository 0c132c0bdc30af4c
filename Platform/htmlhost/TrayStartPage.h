// The host's start page, "index.html": the simulated notification area with
// the process's icons. A left or right click goes to the icon's window as its
// callback message; the menu the window shows is listed on the page, and the
// item chosen is sent to the window as WM_COMMAND. Above the bar it shows
// each monitor's picture (Platform/gdiplus/MonitorPictures.h), drawn afresh
// for each request and refreshed after each tray action.
#pragma once

#include <cstddef>
#include <functional>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class HtmlHost;

inline constexpr std::string_view TrayStartPageName = "index.html";

// The page's text (used when the page folder has no "index.html").
const std::string& TrayStartPageHtml();

// "tray.icons", "tray.click" (icon index, "left" or "right"), "tray.menu",
// "tray.choose" (command): the JSON answer; nullopt for other methods.
// "tray.pictures": the monitor pictures' names as a JSON list.
std::optional<std::string> HandleTrayCall(const std::string& method, const std::vector<std::string>& args);

// Before the host starts: "desktop/monitor<N>.png" serves
// <StateRoot()>/desktop/monitor<N>.png after `write` (N) has redrawn it.
void ServeMonitorPictures(HtmlHost& host, std::function<bool(std::size_t number)> write);

} // namespace Platform
