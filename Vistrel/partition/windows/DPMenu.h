// The layout menu: the partition section of the tray menu and the menu
// button's popup. Layout items with the layouts' pictures (per screen when
// there are several), "Identify Layout", the on/off item and "Find Windows",
// the list of open windows. Every command ends at the partition window
// (PartitionWindow.h).
//
// Menus are built on the caller's thread, only while the partition window
// exists, and belong to the caller; DPMenu itself holds nothing. What
// outlives a menu is process-wide: the menu built or extended last (the
// window commands look their window up in it), the pictures of the layouts
// (loaded once per file) and the window icons' bitmaps of the last window
// list (until the next one or ClearMenuBitmaps). The test fixture's reset
// deletes them all.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string>

namespace Lumira {

class DPMenu {
public:
    static constexpr UINT FirstLayoutCommand = 13313;
    static constexpr UINT LastLayoutCommand = 13337;
    // A layout item of screen n is n x DisplayCommandStride + its layout command.
    static constexpr UINT DisplayCommandStride = 30;
    // Past this offset from the first layout command a number names no screen.
    static constexpr UINT MaxLayoutOffset = 200;
    static constexpr UINT IdentifyCommand = 13612;
    static constexpr UINT ExitCommand = 13614;
    // What "Exit" posts to the application's main window: its own Exit.
    static constexpr WPARAM ApplicationExitCommand = 3247;
    static constexpr UINT CustomiseCommand = 13617;
    static constexpr UINT EnableCommand = 13618;
    static constexpr UINT DisableCommand = 13619;
    // "Find Windows": the n-th window is FirstWindowCommand + n, n up to MaxWindowIndex.
    static constexpr UINT FirstWindowCommand = 13712;
    static constexpr UINT MaxWindowIndex = 200;

    // AppendPartitionSection's flags.
    static constexpr UINT WithWindowList = 1;
    static constexpr UINT WithLayouts = 2;
    static constexpr UINT WithCheckImage = 4;
    static constexpr UINT WithWindowIcons = 8;
    // The tray's section.
    static constexpr UINT TraySection = WithWindowList | WithLayouts | WithCheckImage;

    // Resource strings of the texts.
    static constexpr UINT ExitString = 103;
    static constexpr UINT DisableString = 126;
    static constexpr UINT EnableString = 127;
    static constexpr UINT IdentifyString = 128;
    static constexpr UINT FindWindowsString = 129;
    static constexpr UINT ScreenLayoutsString = 134;

    static constexpr const char* CheckImage = "check4.png";
    static constexpr int WindowIconSize = 16;
    // Item pictures are composited over white.
    static constexpr std::uint32_t PictureBackground = 0xFFFFFFFF;

    virtual ~DPMenu() = default;

    // A new popup with "Find Windows" (with icons) and "Exit"; it becomes the
    // current menu. Null without the partition window.
    virtual HMENU BuildPopup(HWND window);
    // The partition section appended to `menu`, which becomes the current
    // menu; `menu` unchanged without the partition window.
    virtual HMENU AppendPartitionSection(HMENU menu, UINT flags);
    // "Find Windows" (with icons) appended; `menu` becomes the current menu.
    virtual HMENU AppendWindowList(HMENU menu);
    // "Screen Layouts" and "Identify Layout" while partitioning is on, then the on/off item.
    virtual void AppendLayoutItems(HMENU menu, UINT flags);
    // The same shape from the core's layout table, with a customise item per screen.
    virtual void AppendLayoutTableItems(HMENU menu);
    // One item per listed window, commands from `firstCommand`, each with the
    // window's handle as its data.
    virtual void AppendWindowItems(HMENU menu, UINT firstCommand, bool withIcons);
    // The screen's label as the screen lists show it; empty when unknown.
    virtual std::string& GetScreenMenuName(std::string& text, std::uint32_t display);
    // One picture item of the core's table: command `base` + the row's.
    virtual void AppendLayoutItem(HMENU menu, UINT base, std::int32_t layoutType, UINT position, UINT flags);

    // The menu built or extended last; null before any.
    static HMENU CurrentMenu();
};

// Deletes the window icons' bitmaps of the last window list.
void ClearMenuBitmaps();

} // namespace Lumira
