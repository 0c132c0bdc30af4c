/*
 * Answers the start page's calls by turning the desktop's icons, last menu, balloons and monitors
 * into JSON, and turns clicks and choices made on the page back into window messages.
 * HandleTrayCall picks the answer by method name; the helpers above it shape the JSON. A right
 * click sends its message first and lists the last shown menu afterwards, and a later choice is
 * checked against the last shown menu before it is posted. The program's page links are kept here
 * in a table behind a mutex. Monitor pictures take a separate path, a file route that redraws a
 * picture and then returns its path.
 */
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

// A missing argument and one that is no number both come back as nullopt, so a caller needs a
// single check before using the value.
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
    // The pixel count must match the size exactly, since the page gets only the two sides and the
    // bytes. The product is taken in size_t so that large sides do not overflow int.
    if (!pixels || pixels->width <= 0 || pixels->height <= 0 ||
        pixels->argb.size() != static_cast<std::size_t>(pixels->width) * static_cast<std::size_t>(pixels->height)) {
        return nullptr;
    }
    std::vector<std::uint8_t> rgba;
    rgba.reserve(pixels->argb.size() * 4);
    for (const std::uint32_t argb : pixels->argb) {
        const std::uint32_t alpha = argb >> 24;
        // From 0xAARRGGBB these shifts take red, green and blue in that order; alpha follows after
        // the loop, which gives RGBA.
        for (const int shift : {16, 8, 0}) {
            // Dividing by alpha undoes the premultiplication: channel 64 at alpha 128 gives 64 *
            // 255 / 128 = 127. Alpha 0 is handled apart to avoid dividing by zero, and the cap at
            // 255 catches a channel larger than its alpha, which would otherwise wrap in the byte.
            const std::uint32_t channel = (argb >> shift) & 0xFF;
            // Premultiplied inside, straight for the page.
            rgba.push_back(static_cast<std::uint8_t>(alpha == 0 ? 0 : std::min<std::uint32_t>(255, channel * 255 / alpha)));
        }
        rgba.push_back(static_cast<std::uint8_t>(alpha));
    }
    return {{"width", pixels->width}, {"height", pixels->height}, {"rgba", Base64Encode(rgba)}};
}

// Calls itself for submenus, so the JSON nests as the menu does; an item without a submenu gets an
// empty "items" list.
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
        // Separators, submenu headings and grayed items cannot be chosen themselves, but the
        // search still goes into subItems, so a command inside a submenu is found although its
        // heading is not a match.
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
    // With a prefix of 7 characters and a suffix of 4, only names of 12 or 13 characters pass,
    // which leaves one or two characters for the number: "monitor7.png" has 12, while
    // "monitor.png" has 11 and is refused.
    if (name.size() <= prefix.size() + suffix.size() || name.size() > prefix.size() + suffix.size() + 2 ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // A leading zero is refused so that each number has one name: "monitor7.png" is a picture,
    // "monitor07.png" is not. The length check above ensures there is a first character to look
    // at.
    if (digits.front() == '0' || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // One or two decimal digits are left here, so stoul can neither throw nor overflow.
    return static_cast<std::size_t>(std::stoul(digits));
}

// The mutex is held both when the links are replaced and when they are listed, so a listing sees
// either the old list or the new one, not a mix.
struct LinkTable {
    std::mutex mutex;
    std::vector<StartPageLink> links;
};

LinkTable& Links()
{
    static LinkTable table;
    // The static's initializer registers the reset once, on the first use of the table; the comma
    // expression only serves to give the variable a value.
    static const bool registered = (RegisterProcessReset([] { SetStartPageLinks({}); }), true);
    (void)registered;
    return table;
}

// Page names go into the address as they stand, so only plain file names.
bool PlainPageName(const std::string& page)
{
    // The allowed characters leave out '/', '\\', '?', '&' and '%', so the name stays one path
    // segment and the "?token=" added later starts the query. A leading dot is refused, which also
    // rules out "..".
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
        // For the page "about.html" and the token "abc" the href is "about.html?token=abc".
        list.push_back({{"title", link.title}, {"href", link.page + "?token=" + token}});
    }
    return list;
}

nlohmann::json VcpJson(const MachineMonitor& monitor, std::uint8_t code)
{
    // A control the monitor lacks gives null, which the page can tell apart from a control whose
    // current value is 0.
    const MachineVcpControl* control = monitor.ddc.FindControl(code);
    return control != nullptr ? nlohmann::json(control->current) : nlohmann::json(nullptr);
}

// Numbered as the pictures are: the desktop's sources in order, one number a source.
nlohmann::json MonitorsJson()
{
    const auto machine = CurrentMachine();
    nlohmann::json list = nlohmann::json::array();
    // Counts only outputs that pass the checks below, so a skipped adapter or output leaves no gap
    // in the numbers.
    std::size_t number = 0;
    for (const auto& adapter : machine->adapters) {
        if (adapter.software) {
            continue;
        }
        for (const auto& output : adapter.outputs) {
            if (!output.attachedToDesktop || output.monitors.empty()) {
                continue;
            }
            // Stops at 99 because PictureNumber accepts no higher number.
            if (++number > 99) {
                return list;
            }
            // Monitors on the same output share its number: two on the first output and one on the
            // second are listed as 1, 1, 2.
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
    // The mask drops bits that are not part of the icon kind, such as NIIF_NOSOUND, which would
    // otherwise make a plain warning fall to "none".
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
    // Walks from the back, where the newest balloon is, and stops at the limit: of seven balloons
    // the seventh to the third are listed.
    for (auto it = balloons.rbegin(); it != balloons.rend() && list.size() < StartPageBalloons; ++it) {
        list.push_back({{"title", it->title}, {"text", it->text}, {"icon", IconKind(it->infoFlags)}});
    }
    return list;
}

} // namespace

void SetStartPageLinks(std::vector<StartPageLink> links)
{
    // Links with an unfit file name are dropped without notice, before the lock is taken; the
    // others keep their order.
    links.erase(std::remove_if(links.begin(), links.end(),
                               [](const StartPageLink& link) { return !PlainPageName(link.page); }),
                links.end());
    auto& table = Links();
    std::lock_guard lock(table.mutex);
    table.links = std::move(links);
}

std::optional<std::string> HandleTrayCall(const std::string& method, const std::vector<std::string>& args,
                                          const std::string& token)
{
    if (method == "tray.links") {
        // Text that is not valid UTF-8 gets replacement characters here; dump would throw with its
        // default handler.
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
        // The index is a position in the icon list fetched for this call, so it is checked against
        // that list's size. A bad index or a missing button answers with an empty list.
        if (!index || *index >= icons.size() || args.size() < 2) {
            return std::string("[]");
        }
        const auto& icon = icons[*index];
        const bool right = args[1] == "right";
        // SendMessage returns only after the window has handled the message, so a menu the window
        // shows while handling it is already there for LastShownMenu on the next line. PostMessage
        // would let the answer be built too early.
        SendMessage(icon.hwnd, icon.callbackMessage, icon.id, right ? RightButtonUp : LeftButtonDown);
        return right ? MenuJson(LastShownMenu()).dump() : std::string("[]");
    }
    if (method == "tray.pictures") {
        nlohmann::json list = nlohmann::json::array();
        // Names count from 1, as PictureNumber expects, and stop at 99 for the same reason.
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
        // The command is posted, so "true" means it was queued, not that the window has carried it
        // out.
        return PostMessage(icons.front().hwnd, WM_COMMAND, *id, 0) ? std::string("true") : std::string("false");
    }
    // nullopt means the method is not one of these, which differs from the "[]" or "false" given
    // for a tray call with bad arguments.
    return std::nullopt;
}

void ServeMonitorPictures(HtmlHost& host, std::function<bool(std::size_t number)> write)
{
    // One drawing at a time: the page asks for every monitor at once.
    auto mutex = std::make_shared<std::mutex>();
    host.AddFileRoute("desktop/", [write = std::move(write), mutex](const std::string& rest)
                                      -> std::optional<std::filesystem::path> {
        // The name is checked before anything is drawn or looked up, so what is joined to the path
        // below is a plain picture name without separators.
        const std::optional<std::size_t> number = PictureNumber(rest);
        if (!number) {
            return std::nullopt;
        }
        {
            // The lock covers the drawing alone and is released before the file is looked up.
            std::lock_guard lock(*mutex);
            // The result of the drawing is not used: whether the file exists decides the answer.
            if (write) {
                (void)write(*number);
            }
        }
        std::filesystem::path path = StateRoot() / "desktop" / rest;
        std::error_code error;
        // With the error_code overload a failed lookup counts as no file instead of throwing out
        // of the route.
        if (!std::filesystem::is_regular_file(path, error)) {
            return std::nullopt;
        }
        return path;
    });
}

} // namespace Platform
