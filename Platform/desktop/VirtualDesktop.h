// The virtual desktop: the windows and processes of other applications that
// the program sees beside its own (a taskbar, an editor, a dialog), with the
// per-monitor DPI and the theme's frame. Described by <root>/desktop.json;
// CurrentDesktop.h serves it to every process of the root.
//
// Handles of these windows lie in their own range, so every process of the
// root names a window by the same value. A window's rectangle is its normal
// (restored) one in screen pixels; its show state says whether it is shown
// minimised or maximised instead. A parent or owner (never both) must be a listed window,
// and no chain of parents and owners may loop.
#pragma once

#include "Platform/core/WinTypes.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

inline constexpr std::uintptr_t kVirtualWindowFirst = 0x60000000;
inline constexpr std::uintptr_t kVirtualWindowEnd = 0x7E000000; // the proxies of shared windows start here

struct DesktopProcess {
    DWORD id = 0;
    std::string image;              // Windows path of the main module
    int dpiAwareness = 0;           // 0 unaware, 1 system aware, 2 per-monitor aware
    std::string aumid;              // application user model id; empty: none
    std::vector<std::string> modules; // further module paths
    std::string icon;               // Windows path of the image's icon file; empty: none
    std::string name;               // executable name the process snapshot gives; empty: the image's file name
    bool dpiAwarenessDenied = false; // its awareness query fails with E_ACCESSDENIED

    friend bool operator==(const DesktopProcess&, const DesktopProcess&) = default;
};

struct DesktopWindow {
    std::uintptr_t handle = 0;
    std::string className;
    std::string title;
    DWORD style = 0;                // WS_VISIBLE included; WS_MINIMIZE and WS_MAXIMIZE follow showCmd
    DWORD exStyle = 0;
    RECT rect;                      // normal rectangle, screen pixels
    UINT showCmd = 1;               // SW_SHOWNORMAL, SW_SHOWMINIMIZED (2) or SW_SHOWMAXIMIZED (3)
    UINT placementFlags = 0;        // WINDOWPLACEMENT flags
    std::uintptr_t parent = 0;      // a WS_CHILD window's parent
    std::uintptr_t owner = 0;       // a top-level window's owner
    DWORD processId = 0;
    DWORD threadId = 0;
    bool hung = false;              // answers no message
    UINT textDelayMs = 0;           // how long WM_GETTEXT takes
    POINT minTrack{136, 39};        // WM_GETMINMAXINFO, in the process's own (DPI-unaware: 96 DPI) pixels
    POINT maxTrack{0, 0};           // 0: the size of the whole desktop
    std::string icon;               // Windows path of its icon file; empty: none

    friend bool operator==(const DesktopWindow&, const DesktopWindow&) = default;
};

struct MonitorDpi {
    std::string device;             // "\\.\DISPLAY2"
    UINT dpi = 96;                  // effective DPI

    friend bool operator==(const MonitorDpi&, const MonitorDpi&) = default;
};

class VirtualDesktop {
public:
    std::vector<DesktopProcess> processes;
    std::vector<DesktopWindow> windows; // z-order, topmost first
    std::vector<MonitorDpi> monitorDpi; // monitors not named are at 96 DPI
    bool frameTransparent = true;       // the theme draws partially transparent window frames
    std::uintptr_t foreground = 0;

    // nullopt and `error` set for JSON that is not a desktop.
    [[nodiscard]] static std::optional<VirtualDesktop> FromJson(const nlohmann::json& json,
                                                                std::string* error = nullptr);
    nlohmann::json ToJson() const;
    [[nodiscard]] static std::optional<VirtualDesktop> Load(const std::filesystem::path& file,
                                                            std::string* error = nullptr);
    // Written to a temporary file and renamed.
    [[nodiscard]] bool Save(const std::filesystem::path& file) const;

    const DesktopWindow* FindWindow(std::uintptr_t handle) const;
    DesktopWindow* FindWindow(std::uintptr_t handle);
    const DesktopProcess* FindProcess(DWORD id) const;
    // The effective DPI of a source; 96 when none is given.
    UINT DpiOf(std::string_view device) const;
    // A handle of the range that no window has yet.
    std::uintptr_t NextHandle() const;

    friend bool operator==(const VirtualDesktop&, const VirtualDesktop&) = default;
};

} // namespace Platform
