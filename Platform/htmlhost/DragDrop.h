// Shell drag and drop for a page window: drop targets registered on windows
// (RegisterDragDrop, RevokeDragDrop), the dragged data as shell items
// ("Shell32.dll"'s SHCreateShellItemArrayFromDataObject), the optional
// drag-image helper class, and a test drag loop that calls a window's target
// as the system's loop does: DragEnter, DragOver at every step, then Drop only
// when the last DragOver showed an effect, DragLeave otherwise.
//
// The table of targets is process-wide and holds a reference on each target
// while registered; it is emptied by the process reset. A target is called
// on the thread that runs the drag loop.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/ShellItems.h"
#include "Platform/winrt/Inspectable.h"

#include <optional>
#include <string>
#include <vector>

namespace Platform {

inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr DWORD DROPEFFECT_MOVE = 2;
inline constexpr DWORD DROPEFFECT_LINK = 4;
inline constexpr DWORD MK_LBUTTON = 0x0001;

inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
inline constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
inline constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);

struct POINTL {
    LONG x = 0;
    LONG y = 0;
};

// One dragged shell item: its normal display name and its item.
struct DraggedItem {
    std::string displayName;
    ItemIdList item;
};

// What a drag carries. Data without shell items (text, say) gives no array.
struct DataObject {
    std::vector<DraggedItem> items;
    bool hasShellItems = true;
};

struct IDropTarget : WinRT::IUnknown {
    // {00000122-0000-0000-C000-000000000046}
    static constexpr GUID IID{0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    virtual HRESULT DragEnter(const DataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(const DataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;

protected:
    ~IDropTarget() = default;
};

// The shell's drag-image helper (IDropTargetHelper); it only draws.
// {4657278A-411B-11D2-839A-00C04FD918D0}
inline constexpr GUID CLSID_DragDropHelper = {0x4657278A, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
struct IDropTargetHelper : WinRT::IUnknown {
    // {4657278B-411B-11D2-839A-00C04FD918D0}
    static constexpr GUID IID{0x4657278B, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
    virtual HRESULT DragEnter(HWND target, const DataObject* data, POINTL* point, DWORD effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT DragOver(POINTL* point, DWORD effect) = 0;
    virtual HRESULT Drop(const DataObject* data, POINTL* point, DWORD effect) = 0;

protected:
    ~IDropTargetHelper() = default;
};

// S_OK; DRAGDROP_E_INVALIDHWND for a window that is gone or another
// application's, DRAGDROP_E_ALREADYREGISTERED when the window has a target,
// E_INVALIDARG without a target, E_OUTOFMEMORY while a failure knob is set.
[[nodiscard]] HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
// S_OK, or DRAGDROP_E_NOTREGISTERED.
HRESULT RevokeDragDrop(HWND window);
// The target registered on the window, or null (no reference added).
IDropTarget* RegisteredDropTarget(HWND window);
// The next `count` registrations fail.
void FailRegisterDragDropForTest(int count);

// SHCreateShellItemArrayFromDataObject: S_OK with the items, E_INVALIDARG for
// no data or data without shell items.
using ShellItemArray = std::vector<DraggedItem>;
using SHCreateShellItemArrayFromDataObjectFunction = HRESULT (*)(const DataObject* data, ShellItemArray* items);
[[nodiscard]] HRESULT SHCreateShellItemArrayFromDataObject(const DataObject* data, ShellItemArray* items);
// "Shell32.dll" among the system libraries with that function. Idempotent.
void InstallShell32Module();
// The drag-image helper class; it records nothing and answers S_OK. Idempotent.
void InstallDragImageHelperClass();

struct DragOutcome {
    DWORD lastEffect = DROPEFFECT_NONE; // of the last DragOver
    bool dropped = false;               // Drop was called (else DragLeave)
    bool reached = false;               // the window had a target
};
// Enters at the first point, drags over every point, and drops at the last
// one when the last DragOver answered an effect. An empty path does nothing.
DragOutcome RunTestDrag(HWND window, const DataObject* data, const std::vector<POINT>& path,
                        DWORD keyState = MK_LBUTTON,
                        DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

// The windows that have a target now.
std::vector<HWND> DropTargetWindows();
// As a hand finds the spot where the cursor shows an effect: enters at the
// first candidate, drags over each in turn until one answers an effect, then
// leaves. That point; none when no candidate answers or there is no target.
std::optional<POINT> FindDropPoint(HWND window, const DataObject* data, const std::vector<POINT>& candidates,
                                   DWORD keyState = MK_LBUTTON,
                                   DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

void ResetDragDropForTest();

} // namespace Platform
