/*
 * Converts a desktop between its JSON description and its in-memory lists, and searches those
 * lists one entry after another. Loading reads and parses the file, converts each record with its
 * defaults, and only then checks how windows and processes relate to each other. The helpers throw
 * on bad data and FromJson turns that into nullopt and an error text, so a caller gets a complete
 * desktop or none. Saving writes the lists as they stand, without these checks.
 */
#include "Platform/desktop/VirtualDesktop.h"

#include "Platform/files/FileSystem.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace Platform {

using nlohmann::json;

namespace {

json RectToJson(const RECT& r) { return json::array({r.left, r.top, r.right, r.bottom}); }

// [left, top, right, bottom]
RECT RectFromJson(const json& j, const char* what)
{
    // The size is checked before indexing because operator[] on a const JSON array does no range
    // check of its own.
    if (!j.is_array() || j.size() != 4) {
        throw JsonDamage(std::string("\"") + what + "\" is not four numbers");
    }
    return RECT{ReadJson<LONG>(j[0], what), ReadJson<LONG>(j[1], what), ReadJson<LONG>(j[2], what),
                ReadJson<LONG>(j[3], what)};
}

json PointToJson(const POINT& p) { return json::array({p.x, p.y}); }

POINT PointFromJson(const json& j, const char* what)
{
    if (!j.is_array() || j.size() != 2) {
        throw JsonDamage(std::string("\"") + what + "\" is not two numbers");
    }
    return POINT{ReadJson<LONG>(j[0], what), ReadJson<LONG>(j[1], what)};
}

std::vector<std::string> TextsFromJson(const json& j, const char* what)
{
    std::vector<std::string> texts;
    for (const auto& text : ReadJsonArray(j, what)) {
        texts.push_back(ReadJson<std::string>(text, what));
    }
    return texts;
}

DesktopProcess ProcessFromJson(const json& j)
{
    DesktopProcess p;
    p.id = ReadJsonMember<DWORD>(j, "id");
    p.image = ReadJsonMember<std::string>(j, "image", "");
    p.dpiAwareness = ReadJsonMember<int>(j, "dpiAwareness", 0);
    // The awareness is read as a plain int, so its range has to be enforced here.
    if (p.id == 0 || p.dpiAwareness < 0 || p.dpiAwareness > 2) {
        throw JsonDamage("a process needs an id above 0 and an awareness of 0, 1 or 2");
    }
    p.dpiAwarenessDenied = ReadJsonMember<bool>(j, "dpiAwarenessDenied", false);
    p.name = ReadJsonMember<std::string>(j, "name", "");
    p.aumid = ReadJsonMember<std::string>(j, "aumid", "");
    p.modules = TextsFromJson(j, "modules");
    p.icon = ReadJsonMember<std::string>(j, "icon", "");
    return p;
}

json ProcessToJson(const DesktopProcess& p)
{
    return {{"id", p.id}, {"image", p.image}, {"dpiAwareness", p.dpiAwareness},
            {"dpiAwarenessDenied", p.dpiAwarenessDenied}, {"name", p.name},
            {"aumid", p.aumid},
            {"modules", p.modules}, {"icon", p.icon}};
}

// A missing member and an explicit null both give the fallback: the proposed handle for a window's
// own, 0 (none) for parent, owner and foreground.
std::uintptr_t HandleFromJson(const json& j, const char* what, std::uintptr_t fallback)
{
    const json* member = JsonMember(j, what);
    if (!member || member->is_null()) {
        return fallback;
    }
    return ReadJson<std::uintptr_t>(*member, what);
}

// Checks only what one record can show by itself. Links to other windows wait for CheckWindows,
// since a parent may be listed after its child.
DesktopWindow WindowFromJson(const json& j, std::uintptr_t defaultHandle)
{
    DesktopWindow w;
    w.handle = HandleFromJson(j, "handle", defaultHandle);
    w.className = ReadJsonMember<std::string>(j, "className", "");
    w.title = ReadJsonMember<std::string>(j, "title", "");
    w.style = ReadJsonMember<DWORD>(j, "style", 0);
    w.exStyle = ReadJsonMember<DWORD>(j, "exStyle", 0);
    if (const json* rect = JsonMember(j, "rect"); rect && !rect->is_null()) {
        w.rect = RectFromJson(*rect, "rect");
    }
    // The fallback is the struct's own initial value, 1, so a window without a show state is a
    // normal one.
    w.showCmd = ReadJsonMember<UINT>(j, "showCmd", w.showCmd);
    if (w.showCmd != 1 && w.showCmd != 2 && w.showCmd != 3) {
        throw JsonDamage("\"showCmd\" is not 1, 2 or 3");
    }
    w.placementFlags = ReadJsonMember<UINT>(j, "placementFlags", 0);
    w.parent = HandleFromJson(j, "parent", 0);
    w.owner = HandleFromJson(j, "owner", 0);
    w.processId = ReadJsonMember<DWORD>(j, "processId", 0);
    w.threadId = ReadJsonMember<DWORD>(j, "threadId", 0);
    w.hung = ReadJsonMember<bool>(j, "hung", false);
    w.textDelayMs = ReadJsonMember<UINT>(j, "textDelayMs", 0);
    // Without this member the struct's 136 by 39 stays.
    if (const json* track = JsonMember(j, "minTrack"); track && !track->is_null()) {
        w.minTrack = PointFromJson(*track, "minTrack");
    }
    if (const json* track = JsonMember(j, "maxTrack"); track && !track->is_null()) {
        w.maxTrack = PointFromJson(*track, "maxTrack");
    }
    if (w.minTrack.x < 0 || w.minTrack.y < 0 || w.maxTrack.x < 0 || w.maxTrack.y < 0) {
        throw JsonDamage("a track size is negative");
    }
    w.icon = ReadJsonMember<std::string>(j, "icon", "");
    return w;
}

// Writes every field, defaults included. The handle is therefore explicit in the file, and reading
// it back does not depend on the numbering FromJson gives to windows without one.
json WindowToJson(const DesktopWindow& w)
{
    return {{"handle", w.handle},
            {"className", w.className},
            {"title", w.title},
            {"style", w.style},
            {"exStyle", w.exStyle},
            {"rect", RectToJson(w.rect)},
            {"showCmd", w.showCmd},
            {"placementFlags", w.placementFlags},
            {"parent", w.parent},
            {"owner", w.owner},
            {"processId", w.processId},
            {"threadId", w.threadId},
            {"hung", w.hung},
            {"textDelayMs", w.textDelayMs},
            {"minTrack", PointToJson(w.minTrack)},
            {"maxTrack", PointToJson(w.maxTrack)},
            {"icon", w.icon}};
}

// Handles in the range and unique; parents and owners listed, and no chain of
// them comes back to where it started.
void CheckWindows(const VirtualDesktop& desktop)
{
    // Maps a handle to its position in the list, so that links can be followed by index.
    std::map<std::uintptr_t, std::size_t> index;
    for (std::size_t i = 0; i < desktop.windows.size(); ++i) {
        const auto& w = desktop.windows[i];
        // The range is half open: kVirtualWindowEnd itself is refused. emplace reports false for a
        // handle already present, which catches duplicates in the same test.
        if (w.handle < kVirtualWindowFirst || w.handle >= kVirtualWindowEnd || !index.emplace(w.handle, i).second) {
            throw JsonDamage("a window handle is outside the desktop's range or given twice");
        }
    }
    // One step up the chain: the position of the parent or owner, or nullopt at a window with
    // neither. It also validates the link, and as the walk below steps from each window once,
    // every link gets checked.
    const auto next = [&](const DesktopWindow& w) -> std::optional<std::size_t> {
        const std::uintptr_t up = w.parent != 0 ? w.parent : w.owner;
        if (up == 0) {
            return std::nullopt;
        }
        const auto found = index.find(up);
        if (found == index.end() || (w.parent != 0 && w.owner != 0)) {
            throw JsonDamage("a window's parent or owner is not a listed window, or it has both");
        }
        return found->second;
    };
    // 0 not seen, 1 on the chain being walked, 2 known to end.
    std::vector<int> mark(desktop.windows.size(), 0);
    // Follows each chain upwards until it ends or meets a window known to end. If 0 leads to 1, 1
    // to 2 and 2 back to 0, the walk finds 0 still marked 1 and throws. If 2 has no parent or
    // owner, all three become 2 and the later starts at 1 and 2 stop at once.
    for (std::size_t start = 0; start < desktop.windows.size(); ++start) {
        std::vector<std::size_t> chain;
        std::optional<std::size_t> at = start;
        while (at && mark[*at] != 2) {
            if (mark[*at] == 1) {
                throw JsonDamage("a window is its own parent or owner");
            }
            mark[*at] = 1;
            chain.push_back(*at);
            at = next(desktop.windows[*at]);
        }
        for (std::size_t i : chain) {
            mark[i] = 2;
        }
    }
    // Unique ids mean that FindProcess, which returns the first match, has only one candidate in a
    // loaded desktop.
    std::set<DWORD> ids;
    for (const auto& p : desktop.processes) {
        if (!ids.insert(p.id).second) {
            throw JsonDamage("a process id is given twice");
        }
    }
}

} // namespace

std::optional<VirtualDesktop> VirtualDesktop::FromJson(const json& j, std::string* error)
{
    try {
        if (!j.is_object()) {
            throw JsonDamage("a desktop is a JSON object");
        }
        VirtualDesktop desktop;
        for (const auto& p : ReadJsonArray(j, "processes")) {
            desktop.processes.push_back(ProcessFromJson(p));
        }
        // The handle for the next window that gives none, kept above those read so far. Windows
        // with no handle, 0x60000100 and no handle get 0x60000010, 0x60000100 and 0x60000104. An
        // explicit handle that repeats an earlier assigned one is refused by CheckWindows.
        std::uintptr_t next = kVirtualWindowFirst + 0x10;
        for (const auto& w : ReadJsonArray(j, "windows")) {
            desktop.windows.push_back(WindowFromJson(w, next));
            next = std::max(next, desktop.windows.back().handle + 4);
        }
        // Must come after the loop, when all handles, assigned ones included, are known.
        CheckWindows(desktop);
        for (const auto& m : ReadJsonArray(j, "monitorDpi")) {
            MonitorDpi dpi{ReadJsonMember<std::string>(m, "device"), ReadJsonMember<UINT>(m, "dpi")};
            if (dpi.dpi == 0) {
                throw JsonDamage("a monitor's DPI is 0");
            }
            desktop.monitorDpi.push_back(std::move(dpi));
        }
        desktop.frameTransparent = ReadJsonMember<bool>(j, "frameTransparent", true);
        desktop.foreground = HandleFromJson(j, "foreground", 0);
        return desktop;
    } catch (const std::exception& e) {
        if (error) {
            *error = e.what();
        }
        return std::nullopt;
    }
}

json VirtualDesktop::ToJson() const
{
    json processList = json::array();
    for (const auto& p : processes) {
        processList.push_back(ProcessToJson(p));
    }
    json windowList = json::array();
    for (const auto& w : windows) {
        windowList.push_back(WindowToJson(w));
    }
    json dpiList = json::array();
    for (const auto& m : monitorDpi) {
        dpiList.push_back({{"device", m.device}, {"dpi", m.dpi}});
    }
    return {{"processes", processList},
            {"windows", windowList},
            {"monitorDpi", dpiList},
            {"frameTransparent", frameTransparent},
            {"foreground", foreground}};
}

std::optional<VirtualDesktop> VirtualDesktop::Load(const std::filesystem::path& file, std::string* error)
{
    auto text = ReadWholeFile(file);
    if (!text) {
        if (error) {
            *error = "cannot read " + file.string();
        }
        return std::nullopt;
    }
    // Text that does not parse comes back as a discarded value, which lets this report "not JSON"
    // apart from FromJson's complaints about the content.
    json j = ParseJsonOrDiscarded<json>(*text);
    if (j.is_discarded()) {
        if (error) {
            *error = "not JSON: " + file.string();
        }
        return std::nullopt;
    }
    return FromJson(j, error);
}

bool VirtualDesktop::Save(const std::filesystem::path& file) const
{
    // A bare file name has no parent path and needs no directory; otherwise the directories must
    // exist before the file can be written.
    if (file.has_parent_path() && !CreateDirectoryChain(file.parent_path())) {
        return false;
    }
    return WriteFileAtomic(file, ToJson().dump(2));
}

const DesktopWindow* VirtualDesktop::FindWindow(std::uintptr_t handle) const
{
    // The cast only reuses the search below, which changes nothing, and the result is const again.
    return const_cast<VirtualDesktop*>(this)->FindWindow(handle);
}

// The pointer leads into the windows vector, so adding, removing or reordering windows can
// invalidate it or make it name another window. An unlisted handle gives null.
DesktopWindow* VirtualDesktop::FindWindow(std::uintptr_t handle)
{
    for (auto& w : windows) {
        if (w.handle == handle) {
            return &w;
        }
    }
    return nullptr;
}

// The pointer is valid only while the processes vector is left unchanged.
const DesktopProcess* VirtualDesktop::FindProcess(DWORD id) const
{
    for (const auto& p : processes) {
        if (p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

// Names are compared exactly, case included, and the first match wins.
UINT VirtualDesktop::DpiOf(std::string_view device) const
{
    for (const auto& m : monitorDpi) {
        if (m.device == device) {
            return m.dpi;
        }
    }
    return 96;
}

// Goes 4 past the highest handle and does not fill gaps: 0x60000010 and 0x60000020 give
// 0x60000024, and an empty list gives 0x60000010. Nothing is reserved, so a second call returns
// the same value until a window with it is added.
std::uintptr_t VirtualDesktop::NextHandle() const
{
    std::uintptr_t next = kVirtualWindowFirst + 0x10;
    for (const auto& w : windows) {
        // Handles in the last four values of the range are passed over, which keeps the result
        // below kVirtualWindowEnd.
        if (w.handle >= next && w.handle < kVirtualWindowEnd - 4) {
            next = w.handle + 4;
        }
    }
    return next;
}

} // namespace Platform
