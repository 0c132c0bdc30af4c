// The drop target of a page's browser window: while the drop area is enabled
// and the cursor is inside it, it collects dragged program files, shortcuts'
// programs and packaged applications, shows the link effect and hands them to
// `OnDropped`. Each presenter owns one, so pages open side by side each drop
// on their own; its destructor revokes its registration.
//
// Everything runs on the window's thread (the presenter's commands and the
// system's drag loop). The reference count is kept for the system; the
// owner, not the count, deletes the helper.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/htmlhost/DragDrop.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace Lumira {

class DragDropHelper : public Platform::IDropTarget {
public:
    DragDropHelper();
    virtual ~DragDropHelper();
    DragDropHelper(const DragDropHelper&) = delete;
    DragDropHelper& operator=(const DragDropHelper&) = delete;

    HRESULT QueryInterface(const GUID& iid, void** object) noexcept override;
    ULONG AddRef() noexcept override { return ++refCount_; }
    ULONG Release() noexcept override { return --refCount_; }
    HRESULT DragEnter(const Platform::DataObject* data, DWORD keyState, Platform::POINTL point, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, Platform::POINTL point, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(const Platform::DataObject* data, DWORD keyState, Platform::POINTL point, DWORD* effect) override;

    // Left, top, right, bottom from the window's top-left corner; any nonzero
    // value enables dropping, four zeros disable it.
    void SetArea(LONG left, LONG top, LONG right, LONG bottom);
    // Registers on `window` (retried once after revoking whatever is there);
    // the window stays null when that fails.
    void RegisterDropTarget(HWND window);
    // The first child's first child ..., down to a window without children.
    static HWND FindInnermostChild(HWND window);

    HWND GetWindow() const { return hwnd_; }
    bool IsAreaEnabled() const { return areaEnabled_; }
    const std::vector<std::u16string>& Entries() const { return entries_; }

protected:
    // What a finished drop delivers; the icons pass to the receiver.
    virtual void OnDropped(const std::vector<std::u16string>& entries,
                           const std::map<std::u16string, HICON>& icons) = 0;

private:
    bool CollectFiles(const Platform::DataObject* data);
    bool IsAcceptable() const { return areaEnabled_; }
    bool InArea(Platform::POINTL point) const;
    void Clear();

    HWND hwnd_ = nullptr;
    Platform::IDropTargetHelper* dropImageHelper_ = nullptr;
    std::atomic<ULONG> refCount_{0};
    bool areaEnabled_ = false;
    RECT area_{};
    std::vector<std::u16string> entries_;
    std::map<std::u16string, HICON> icons_;
};

} // namespace Lumira
