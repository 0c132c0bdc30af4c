#include "Platform/htmlhost/TrayStartPage.h"

#include "Platform/core/Base64.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"
#include "Platform/core/WholeNumber.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/NotifyIcons.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/machine/CurrentMachine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>

namespace Platform {

namespace {

constexpr LPARAM LeftButtonDown = 0x0201;
constexpr LPARAM RightButtonUp = 0x0204;

std::optional<unsigned> Number(const std::vector<std::string>& args, std::size_t index)
{
    if (index >= args.size()) {
        return std::nullopt;
    }
    return ParseWholeNumber<unsigned>(args[index]);
}

// A bitmap as the page draws it: its size and straight RGBA bytes; null for
// no bitmap or one that is gone.
nlohmann::json PictureJson(HBITMAP bitmap)
{
    const std::shared_ptr<GdiPixels> pixels = bitmap != nullptr ? BitmapPixels(bitmap) : nullptr;
    if (!pixels || pixels->width <= 0 || pixels->height <= 0 ||
        pixels->argb.size() != static_cast<std::size_t>(pixels->width) * static_cast<std::size_t>(pixels->height)) {
        return nullptr;
    }
    std::vector<std::uint8_t> rgba;
    rgba.reserve(pixels->argb.size() * 4);
    for (const std::uint32_t argb : pixels->argb) {
        const std::uint32_t alpha = argb >> 24;
        for (const int shift : {16, 8, 0}) {
            const std::uint32_t channel = (argb >> shift) & 0xFF;
            // Premultiplied inside, straight for the page.
            rgba.push_back(static_cast<std::uint8_t>(alpha == 0 ? 0 : std::min<std::uint32_t>(255, channel * 255 / alpha)));
        }
        rgba.push_back(static_cast<std::uint8_t>(alpha));
    }
    return {{"width", pixels->width}, {"height", pixels->height}, {"rgba", Base64Encode(rgba)}};
}

nlohmann::json MenuJson(const std::vector<MenuItem>& items)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : items) {
        const bool checked = (item.flags & MF_CHECKED) != 0;
        list.push_back({{"text", item.text},
                        {"id", item.id},
                        {"separator", (item.flags & MF_SEPARATOR) != 0},
                        {"grayed", (item.flags & MF_GRAYED) != 0},
                        {"checked", checked},
                        {"picture", (item.flags & MF_BITMAP) ? PictureJson(item.bitmap) : nullptr},
                        // What the menu shows beside the item in its state.
                        {"mark", PictureJson(checked ? item.checkedBitmap : item.uncheckedBitmap)},
                        {"items", MenuJson(item.subItems)}});
    }
    return list;
}

// The ids of the menu last shown, where a choice may land.
bool MenuHolds(const std::vector<MenuItem>& items, unsigned id)
{
    for (const auto& item : items) {
        if ((!(item.flags & (MF_SEPARATOR | MF_POPUP | MF_GRAYED)) && item.id == id) || MenuHolds(item.subItems, id)) {
            return true;
        }
    }
    return false;
}

// N of "monitor<N>.png" for N from 1 to 99; nothing else names a picture.
std::optional<std::size_t> PictureNumber(const std::string& name)
{
    constexpr std::string_view prefix = "monitor";
    constexpr std::string_view suffix = ".png";
    if (name.size() <= prefix.size() + suffix.size() || name.size() > prefix.size() + suffix.size() + 2 ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.front() == '0' || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoul(digits));
}

struct LinkTable {
    std::mutex mutex;
    std::vector<StartPageLink> links;
};

LinkTable& Links()
{
    static LinkTable table;
    static const bool registered = (RegisterProcessReset([] { SetStartPageLinks({}); }), true);
    (void)registered;
    return table;
}

// Page names go into the address as they stand, so only plain file names.
bool PlainPageName(const std::string& page)
{
    return !page.empty() && page.size() <= 64 && page.front() != '.' &&
           std::all_of(page.begin(), page.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-' || c == '.';
           });
}

nlohmann::json LinksJson(const std::string& token)
{
    auto& table = Links();
    std::lock_guard lock(table.mutex);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& link : table.links) {
        list.push_back({{"title", link.title}, {"href", link.page + "?token=" + token}});
    }
    return list;
}

nlohmann::json VcpJson(const MachineMonitor& monitor, std::uint8_t code)
{
    const MachineVcpControl* control = monitor.ddc.FindControl(code);
    return control != nullptr ? nlohmann::json(control->current) : nlohmann::json(nullptr);
}

// Numbered as the pictures are: the desktop's sources in order, one number a source.
nlohmann::json MonitorsJson()
{
    const auto machine = CurrentMachine();
    nlohmann::json list = nlohmann::json::array();
    std::size_t number = 0;
    for (const auto& adapter : machine->adapters) {
        if (adapter.software) {
            continue;
        }
        for (const auto& output : adapter.outputs) {
            if (!output.attachedToDesktop || output.monitors.empty()) {
                continue;
            }
            if (++number > 99) {
                return list;
            }
            for (const auto& monitor : output.monitors) {
                list.push_back({{"number", number},
                                {"name", monitor.model.empty() ? monitor.name : monitor.model},
                                {"vcp", {{"0x10", VcpJson(monitor, 0x10)},
                                         {"0x12", VcpJson(monitor, 0x12)},
                                         {"0xDC", VcpJson(monitor, 0xDC)}}}});
            }
        }
    }
    return list;
}

std::string IconKind(DWORD flags)
{
    switch (flags & NIIF_ICON_MASK) {
    case NIIF_INFO:
        return "info";
    case NIIF_WARNING:
        return "warning";
    case NIIF_ERROR:
        return "error";
    case NIIF_USER:
        return "user";
    default:
        return "none";
    }
}

nlohmann::json BalloonsJson()
{
    const auto balloons = Balloons();
    nlohmann::json list = nlohmann::json::array();
    for (auto it = balloons.rbegin(); it != balloons.rend() && list.size() < StartPageBalloons; ++it) {
        list.push_back({{"title", it->title}, {"text", it->text}, {"icon", IconKind(it->infoFlags)}});
    }
    return list;
}

} // namespace

void SetStartPageLinks(std::vector<StartPageLink> links)
{
    links.erase(std::remove_if(links.begin(), links.end(),
                               [](const StartPageLink& link) { return !PlainPageName(link.page); }),
                links.end());
    auto& table = Links();
    std::lock_guard lock(table.mutex);
    table.links = std::move(links);
}

const std::string& TrayStartPageHtml()
{
    static const std::string page = R"html(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Notification area</title>
<style>
 html, body { overflow: hidden; }
 body { margin: 0; font-family: "DejaVu Sans", sans-serif; background: #2d3a4f; color: #eef; height: 100vh; }
 #bar { position: fixed; bottom: 0; left: 0; right: 0; height: 44px; background: #111722; display: flex;
        justify-content: flex-end; align-items: center; padding-right: 16px; gap: 10px; }
 .icon { width: 28px; height: 28px; border-radius: 6px; background: #3fa7ff; color: #fff; font-weight: 700;
         font-size: 12px; display: flex; align-items: center; justify-content: center; cursor: pointer; }
 #menu { position: fixed; bottom: 50px; right: 16px; background: #f4f6fa; color: #111; min-width: 220px;
         max-height: calc(100vh - 60px); overflow-y: auto;
         box-shadow: 0 4px 14px rgba(0,0,0,.4); display: none; font-size: 14px; }
 #menu div.item { padding: 6px 16px; cursor: default; display: flex; align-items: center; gap: 6px; }
 #menu div.item:hover { background: #d8e6ff; }
 #menu div.grayed { color: #999; } #menu hr { margin: 3px 0; border: 0; border-top: 1px solid #ccc; }
 #menu span.mark { width: 16px; display: inline-flex; justify-content: center; }
 #menu div.pictures { display: flex; flex-wrap: wrap; max-width: 360px; }
 #menu div.pictures div.item { padding: 3px; } #menu div.pictures div.checked { background: #c4dcff; }
 p.hint { padding: 24px; color: #bcd; }
 #screens { display: flex; gap: 12px; padding: 0 24px; align-items: flex-start; }
 #screens figure { margin: 0; flex: 1; max-width: 48%; } #screens img { width: 100%; border: 1px solid #111722; }
 #screens figcaption { font-size: 12px; color: #bcd; }
 #links { display: flex; flex-wrap: wrap; gap: 8px; padding: 0 24px 12px; }
 #links a { color: #eef; background: #3a4a64; border-radius: 4px; padding: 4px 10px; font-size: 13px;
            text-decoration: none; } #links a:hover { background: #4d6285; }
 #panels { display: flex; gap: 24px; padding: 12px 24px; align-items: flex-start; font-size: 12px; }
 #panels h2 { font-size: 13px; margin: 0 0 4px; color: #bcd; font-weight: 600; }
 #monitors td, #monitors th { padding: 1px 8px 1px 0; text-align: left; }
 #monitors th { color: #bcd; font-weight: 400; }
 #balloons { list-style: none; margin: 0; padding: 0; max-width: 420px; }
 #balloons li { background: #f4f6fa; color: #111; border-left: 4px solid #3fa7ff; padding: 4px 8px; margin-bottom: 4px; }
 #balloons li.warning { border-color: #e0a020; } #balloons li.error { border-color: #d03030; }
 #balloons b { display: block; }
 #balloons li.none { background: none; border: 0; padding-left: 0; color: #bcd; }
</style></head><body>
<p class="hint">Right-click the Vistrel icon in the notification area for its menu.</p>
<nav id="links"></nav>
<div id="screens"></div>
<div id="panels">
 <section><h2>Monitors</h2><table id="monitors"><thead><tr><th>Monitor</th><th>0x10 brightness</th>
  <th>0x12 contrast</th><th>0xDC display mode</th></tr></thead><tbody></tbody></table></section>
 <section><h2>Notifications</h2><ul id="balloons"></ul></section>
</div>
<div id="menu"></div><div id="bar"></div>
<script>
const token = new URLSearchParams(location.search).get("token") || "";
function call(method, ...args) {
  return fetch("/call", { method: "POST", headers: { "Content-Type": "application/json", "X-Host-Token": token },
    body: JSON.stringify({ method: method, args: args.map(String) }) }).then(r => r.json());
}
function picture(p) {
  const canvas = document.createElement("canvas");
  canvas.width = p.width; canvas.height = p.height;
  const bytes = Uint8ClampedArray.from(atob(p.rgba), c => c.charCodeAt(0));
  canvas.getContext("2d").putImageData(new ImageData(bytes, p.width, p.height), 0, 0);
  return canvas;
}
// Picture items sit side by side; each row shows its check or icon, then its text or picture.
function addItems(menu, items, depth) {
  let pictures = null;
  for (const item of items) {
    if (item.separator) { pictures = null; menu.appendChild(document.createElement("hr")); continue; }
    const row = document.createElement("div");
    row.className = "item" + (item.grayed ? " grayed" : "") + (item.checked ? " checked" : "");
    row.dataset.id = item.id;
    const mark = document.createElement("span");
    mark.className = "mark";
    if (item.mark) mark.appendChild(picture(item.mark)); else if (item.checked) mark.textContent = "\u2713";
    if (item.picture) {
      row.appendChild(picture(item.picture));
      if (item.mark || item.checked) row.appendChild(mark);
      row.title = String(item.id);
    } else {
      row.style.paddingLeft = (16 + depth * 14) + "px";
      row.appendChild(mark);
      row.appendChild(document.createTextNode(item.text + (item.items.length ? " \u25b8" : "")));
    }
    if (!item.items.length && !item.grayed) {
      row.onclick = () => { menu.style.display = "none"; call("tray.choose", item.id).then(afterAction); };
    }
    if (item.picture) {
      if (!pictures) { pictures = document.createElement("div"); pictures.className = "pictures"; menu.appendChild(pictures); }
      pictures.appendChild(row);
    } else {
      pictures = null;
      menu.appendChild(row);
    }
    addItems(menu, item.items, depth + 1);
  }
}
function cell(row, text) {
  const td = document.createElement("td");
  td.textContent = text;
  row.appendChild(td);
  return td;
}
function showMonitors(monitors) {
  const body = document.querySelector("#monitors tbody");
  body.replaceChildren();
  for (const monitor of monitors) {
    const row = document.createElement("tr");
    row.dataset.number = monitor.number;
    cell(row, monitor.number + " - " + monitor.name);
    for (const code of ["0x10", "0x12", "0xDC"]) {
      const value = monitor.vcp[code];
      cell(row, value === null ? "\u2013" : String(value)).dataset.code = code;
    }
    body.appendChild(row);
  }
}
function showBalloons(balloons) {
  const list = document.getElementById("balloons");
  list.replaceChildren();
  for (const balloon of balloons) {
    const item = document.createElement("li");
    item.className = balloon.icon;
    const title = document.createElement("b");
    title.textContent = balloon.title;
    item.appendChild(title);
    item.appendChild(document.createTextNode(balloon.text));
    list.appendChild(item);
  }
  if (!balloons.length) {
    const item = document.createElement("li");
    item.className = "none"; item.textContent = "None shown yet.";
    list.appendChild(item);
  }
}
// Resolves once every picture has loaded (or failed to), with the monitors'
// values and the balloons read after it. A refresh that overlaps another (the
// timer's) ends with the load of the later request.
function refreshScreens() {
  const pictures = Promise.all([...document.querySelectorAll("#screens img")].map(img => new Promise(done => {
    img.addEventListener("load", () => done(), {once: true});
    img.addEventListener("error", () => done(), {once: true});
    img.src = "/desktop/" + img.dataset.name + "?token=" + encodeURIComponent(token) + "&t=" + Date.now();
  })));
  return pictures.then(() => Promise.all([call("tray.monitors").then(showMonitors),
                                          call("tray.balloons").then(showBalloons)])).catch(() => {});
}
call("tray.links").then(links => {
  const nav = document.getElementById("links");
  for (const link of links) {
    const a = document.createElement("a");
    a.href = link.href; a.target = "_blank"; a.rel = "noopener"; a.textContent = link.title;
    a.className = "page-link";
    nav.appendChild(a);
  }
});
call("tray.pictures").then(names => {
  const screens = document.getElementById("screens");
  names.forEach((name, index) => {
    const figure = document.createElement("figure");
    const img = document.createElement("img");
    img.id = "monitor" + (index + 1); img.dataset.name = name; img.alt = "Monitor " + (index + 1);
    const caption = document.createElement("figcaption"); caption.textContent = "Monitor " + (index + 1);
    figure.appendChild(img); figure.appendChild(caption); screens.appendChild(figure);
  });
  refreshScreens();
});
// What a tray action starts shows a moment later; scripts drive the desktop between actions.
function afterAction() { setTimeout(refreshScreens, 300); setTimeout(refreshScreens, 1500); }
setInterval(refreshScreens, 3000);
function showMenu(items) {
  const menu = document.getElementById("menu");
  menu.innerHTML = "";
  addItems(menu, items, 0);
  menu.style.display = items.length ? "block" : "none";
}
call("tray.icons").then(icons => {
  icons.forEach((icon, index) => {
    const element = document.createElement("div");
    element.className = "icon"; element.title = icon.tip; element.textContent = "NV";
    element.onclick = () => call("tray.click", index, "left").then(afterAction);
    element.oncontextmenu = (e) => { e.preventDefault(); call("tray.click", index, "right").then(showMenu); };
    document.getElementById("bar").appendChild(element);
  });
});
document.body.onclick = (e) => { if (!e.target.closest("#menu")) document.getElementById("menu").style.display = "none"; };
let events = null;
function listen() {
  events = new EventSource("/events?token=" + encodeURIComponent(token));
  events.onmessage = (message) => {
    const event = JSON.parse(message.data);
    if (event.navigate !== undefined && event.navigate !== "index.html") {
      location.href = "/" + event.navigate + "?token=" + encodeURIComponent(token);
    }
  };
}
listen();
// Kept for the back button, the page holds no connection to the host.
window.addEventListener("pagehide", () => { if (events) { events.close(); events = null; } });
window.addEventListener("pageshow", (e) => { if (e.persisted && !events) listen(); });
</script></body></html>
)html";
    return page;
}

std::optional<std::string> HandleTrayCall(const std::string& method, const std::vector<std::string>& args,
                                          const std::string& token)
{
    if (method == "tray.links") {
        return LinksJson(token).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    if (method == "tray.monitors") {
        return MonitorsJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    if (method == "tray.balloons") {
        return BalloonsJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    if (method == "tray.icons") {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& icon : NotifyIcons()) {
            list.push_back({{"id", icon.id}, {"tip", icon.tip}});
        }
        return list.dump();
    }
    if (method == "tray.click") {
        const auto index = Number(args, 0);
        const auto icons = NotifyIcons();
        if (!index || *index >= icons.size() || args.size() < 2) {
            return std::string("[]");
        }
        const auto& icon = icons[*index];
        const bool right = args[1] == "right";
        SendMessage(icon.hwnd, icon.callbackMessage, icon.id, right ? RightButtonUp : LeftButtonDown);
        return right ? MenuJson(LastShownMenu()).dump() : std::string("[]");
    }
    if (method == "tray.pictures") {
        nlohmann::json list = nlohmann::json::array();
        for (int n = 1; n <= std::min(GetSystemMetrics(SM_CMONITORS), 99); ++n) {
            list.push_back("monitor" + std::to_string(n) + ".png");
        }
        return list.dump();
    }
    if (method == "tray.menu") {
        return MenuJson(LastShownMenu()).dump();
    }
    if (method == "tray.choose") {
        const auto id = Number(args, 0);
        const auto icons = NotifyIcons();
        // Only a command of the menu last shown, to the icon's own window.
        if (!id || icons.empty() || !MenuHolds(LastShownMenu(), *id)) {
            return std::string("false");
        }
        return PostMessage(icons.front().hwnd, WM_COMMAND, *id, 0) ? std::string("true") : std::string("false");
    }
    return std::nullopt;
}

void ServeMonitorPictures(HtmlHost& host, std::function<bool(std::size_t number)> write)
{
    // One drawing at a time: the page asks for every monitor at once.
    auto mutex = std::make_shared<std::mutex>();
    host.AddFileRoute("desktop/", [write = std::move(write), mutex](const std::string& rest)
                                      -> std::optional<std::filesystem::path> {
        const std::optional<std::size_t> number = PictureNumber(rest);
        if (!number) {
            return std::nullopt;
        }
        {
            std::lock_guard lock(*mutex);
            if (write) {
                (void)write(*number);
            }
        }
        std::filesystem::path path = StateRoot() / "desktop" / rest;
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            return std::nullopt;
        }
        return path;
    });
}

} // namespace Platform
