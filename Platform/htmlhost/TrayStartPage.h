// The host's start page, "index.html": the simulated notification area with
// the process's icons. A left or right click goes to the icon's window as its
// callback message; the menu the window shows is listed on the page, and the
// item chosen is sent to the window as WM_COMMAND. Above the bar it shows
// each monitor's picture (Platform/gdiplus/MonitorPictures.h), drawn afresh
// for each request and refreshed after each tray action, with the monitor's
// brightness (0x10), contrast (0x12) and display mode (0xDC) as the machine
// has them; beside it the program's own pages, each opening a tab, and the
// balloons the icons showed, newest first.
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

// The page's text, made by the build from tray_start_page.html, .css and .js
// (used when the page folder has no "index.html").
const std::string& TrayStartPageHtml();

// A page of the program the start page links: its title and file name.
struct StartPageLink {
    std::string title;
    std::string page;
};

// Before the host starts: the pages the start page links, in order; none
// (the default) shows no links. Process-wide, reset by the test fixture.
void SetStartPageLinks(std::vector<StartPageLink> links);

// The most balloons the start page lists.
inline constexpr std::size_t StartPageBalloons = 5;

// "tray.icons", "tray.click" (icon index, "left" or "right"), "tray.menu",
// "tray.choose" (command): the JSON answer; nullopt for other methods.
// "tray.pictures": the monitor pictures' names as a JSON list.
// "tray.links": [{"title", "href"}], each page's address with `token` (the
// host's), so the page opened passes the host's check.
// "tray.monitors": [{"number", "name", "vcp": {"0x10", "0x12", "0xDC"}}] by
// picture number, a code the monitor lacks null.
// "tray.balloons": [{"title", "text", "icon"}], newest first, at most
// StartPageBalloons.
std::optional<std::string> HandleTrayCall(const std::string& method, const std::vector<std::string>& args,
                                          const std::string& token);

// Before the host starts: "desktop/monitor<N>.png" serves
// <StateRoot()>/desktop/monitor<N>.png after `write` (N) has redrawn it.
void ServeMonitorPictures(HtmlHost& host, std::function<bool(std::size_t number)> write);

} // namespace Platform
