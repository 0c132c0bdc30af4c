/*
 * Acts as an OLE drop target for one window and turns the dragged shell items into entry strings
 * and icons. DragEnter collects them, DragOver picks the effect from the area and from what was
 * collected, and DragLeave or Drop ends the drag. The collected entries and icons are the state
 * shared between these calls, so Drop delivers what DragEnter found and does not read the data
 * again. Until Drop hands the icons over, this object has to destroy them. RegisterDropTarget and
 * SetArea have to come first for a drag to be accepted.
 */
#include "Vistrel/ui/DragDropHelper.h"

#include "Vistrel/appsync/AppID.h"

#include "Platform/com/ComClasses.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/Window.h"
#include "Platform/gdiplus/Icons.h"
#include "Platform/gdiplus/ShellFileInfo.h"
#include "Platform/modules/ModuleLoader.h"

#include <mutex>
#include <optional>

namespace Lumira {

namespace {

// Looked up once and kept for the process (the process reset forgets it
// with the loader's handles).
Platform::SHCreateShellItemArrayFromDataObjectFunction ShellItemArrayFunction()
{
    static std::mutex mutex;
    static std::optional<Platform::SHCreateShellItemArrayFromDataObjectFunction> function;
    static const bool registered = (Platform::RegisterProcessReset([] {
        // The reset takes the same mutex as the lookup, so the pointer is not forgotten while
        // another thread is reading it.
        std::lock_guard lock(mutex);
        function.reset();
    }), true);
    (void)registered;
    std::lock_guard lock(mutex);
    if (!function) {
        // The optional now holds a null pointer, which differs from being empty: a failed lookup
        // is remembered and not repeated until the process reset.
        function = nullptr;
        if (HMODULE module = Platform::LoadLibrary("Shell32.dll", Platform::LoadScope::SystemFolder)) {
            *function = reinterpret_cast<Platform::SHCreateShellItemArrayFromDataObjectFunction>(
                Platform::GetProcAddress(module, "SHCreateShellItemArrayFromDataObject"));
        }
    }
    return *function;
}

// "tool.exe" qualifies and "tool.EXE" does not; the length test keeps the subtraction from
// wrapping on shorter paths.
bool EndsWithExe(std::u16string_view path)
{
    // Case as it stands: only a path the resolution lower-cased qualifies.
    return path.size() >= 4 && path.substr(path.size() - 4) == u".exe";
}

// The caller owns the returned icon and has to destroy it or pass it on; null means the shell gave
// none.
HICON SmallShellIcon(const Platform::ItemIdList& item)
{
    SHFILEINFOW info;
    const std::u16string name = Platform::Utf8ToUtf16(item.parsingName);
    if (Platform::SHGetFileInfoW(name.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON) == 0) {
        return nullptr;
    }
    return info.hIcon;
}

} // namespace

DragDropHelper::DragDropHelper()
{
    // Drops work without the drag image too: when creation fails the pointer stays null, and its
    // uses test for that.
    void* helper = nullptr;
    if (Platform::CoCreateInstance(Platform::CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                   Platform::IDropTargetHelper::IID, &helper) == S_OK) {
        dropImageHelper_ = static_cast<Platform::IDropTargetHelper*>(helper);
    }
}

DragDropHelper::~DragDropHelper()
{
    // The window may have another target by now, so the registration is revoked only while it is
    // still this object's.
    if (hwnd_ != nullptr && Platform::RegisteredDropTarget(hwnd_) == this) {
        static_cast<void>(Platform::RevokeDragDrop(hwnd_));
    }
    Clear();
    if (dropImageHelper_ != nullptr) {
        dropImageHelper_->Release();
    }
}

HRESULT DragDropHelper::QueryInterface(const GUID& iid, void** object) noexcept
{
    if (object == nullptr) {
        return E_POINTER;
    }
    if (iid != Platform::WinRT::IUnknown::IID && iid != Platform::IDropTarget::IID) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<Platform::IDropTarget*>(this);
    // The caller receives a counted reference, as COM requires, though the count reaching zero
    // deletes nothing here.
    AddRef();
    return S_OK;
}

void DragDropHelper::SetArea(LONG left, LONG top, LONG right, LONG bottom)
{
    area_ = RECT{left, top, right, bottom};
    areaEnabled_ = left != 0 || top != 0 || right != 0 || bottom != 0;
}

void DragDropHelper::RegisterDropTarget(HWND window)
{
    // Registering the same window again leaves the registration alone. A null window passes this
    // test and goes on to revoke the current one.
    if (window != nullptr && window == hwnd_) {
        return;
    }
    if (hwnd_ != nullptr && Platform::RegisteredDropTarget(hwnd_) == this) {
        static_cast<void>(Platform::RevokeDragDrop(hwnd_));
    }
    // Stays null until a registration succeeds, so InArea refuses every point after a failed one.
    hwnd_ = nullptr;
    if (window == nullptr || !Platform::IsWindow(window)) {
        return;
    }
    if (Platform::RegisterDragDrop(window, this) != S_OK) {
        static_cast<void>(Platform::RevokeDragDrop(window));
        if (Platform::RegisterDragDrop(window, this) != S_OK) {
            return;
        }
    }
    hwnd_ = window;
}

HWND DragDropHelper::FindInnermostChild(HWND window)
{
    // The handles are never reused, so the walk ends at the deepest window.
    while (HWND child = Platform::FindWindowEx(window, nullptr, std::nullopt, std::nullopt)) {
        window = child;
    }
    return window;
}

bool DragDropHelper::InArea(Platform::POINTL point) const
{
    RECT window{};
    if (hwnd_ == nullptr || !Platform::GetWindowRect(hwnd_, &window)) {
        return false;
    }
    // The point comes in screen coordinates and the area is relative to the window. With the
    // window's left at 100 and an area from 10 to 50, a cursor at 150 gives 50 and is inside,
    // while 151 gives 51 and is outside. The 64-bit difference cannot overflow.
    const std::int64_t x = static_cast<std::int64_t>(point.x) - window.left;
    const std::int64_t y = static_cast<std::int64_t>(point.y) - window.top;
    return x >= area_.left && x <= area_.right && y >= area_.top && y <= area_.bottom;
}

HRESULT DragDropHelper::DragEnter(const Platform::DataObject* data, DWORD, Platform::POINTL point, DWORD* effect)
{
    // The effect is only ever lowered here; inside an enabled area the value the system passed in
    // stays.
    if (effect != nullptr && (!IsAcceptable() || !InArea(point))) {
        *effect = Platform::DROPEFFECT_NONE;
    }
    if (data == nullptr) {
        return S_OK;
    }
    // Files are collected even when the cursor enters outside the area, because it may move inside
    // later and DragOver then needs the entries.
    if (!CollectFiles(data)) {
        if (effect != nullptr) {
            *effect = Platform::DROPEFFECT_NONE;
        }
        Clear();
    }
    if (dropImageHelper_ != nullptr) {
        static_cast<void>(dropImageHelper_->DragEnter(hwnd_, data, &point, effect != nullptr ? *effect : 0));
    }
    return S_OK;
}

HRESULT DragDropHelper::DragOver(DWORD, Platform::POINTL point, DWORD* effect)
{
    // Decided afresh on each move from three conditions: an enabled area, the cursor inside it and
    // at least one collected entry.
    const DWORD shown =
        IsAcceptable() && InArea(point) && !entries_.empty() ? Platform::DROPEFFECT_LINK : Platform::DROPEFFECT_NONE;
    if (effect != nullptr) {
        *effect = shown;
    }
    if (dropImageHelper_ != nullptr) {
        static_cast<void>(dropImageHelper_->DragOver(&point, shown));
    }
    return S_OK;
}

HRESULT DragDropHelper::DragLeave()
{
    if (dropImageHelper_ != nullptr) {
        static_cast<void>(dropImageHelper_->DragLeave());
    }
    // The drag went away without a drop, so the icons collected for it are destroyed here.
    Clear();
    return S_OK;
}

HRESULT DragDropHelper::Drop(const Platform::DataObject* data, DWORD, Platform::POINTL point, DWORD* effect)
{
    if (effect != nullptr && (!IsAcceptable() || !InArea(point))) {
        *effect = Platform::DROPEFFECT_NONE;
    }
    if (data == nullptr) {
        return S_OK;
    }
    if (dropImageHelper_ != nullptr) {
        static_cast<void>(dropImageHelper_->Drop(data, &point, effect != nullptr ? *effect : 0));
    }
    // The system drops only after a drag-over that showed an effect.
    if (!entries_.empty()) {
        OnDropped(entries_, icons_);
    }
    // The receiver owns the icons now.
    entries_.clear();
    icons_.clear();
    return S_OK;
}

bool DragDropHelper::CollectFiles(const Platform::DataObject* data)
{
    // The icons stay, unlike in Clear; the lookup by path below copes with those still in the map.
    entries_.clear();
    const auto create = ShellItemArrayFunction();
    Platform::ShellItemArray items;
    if (create == nullptr || create(data, &items) != S_OK) {
        return false;
    }
    for (const Platform::DraggedItem& item : items) {
        std::u16string fileName;
        std::u16string path;
        if (!AppID::FromDroppedFile(item.item, fileName, path)) {
            continue;
        }
        if (EndsWithExe(path)) {
            entries_.push_back(path);
        } else if (AppID::IsPackagedAppId(path)) {
            // Path and display name are joined by a comma, so path "P" with name "N" gives "P,N".
            // The icon is filed under "P" alone, and a receiver has to look it up by the part
            // before the name.
            entries_.push_back(path + u"," + Platform::Utf8ToUtf16(item.displayName));
            // An emplace on a path already present would keep the old icon and leave the new
            // handle without an owner, so the shell is not asked twice.
            if (!icons_.contains(path)) {
                if (HICON icon = SmallShellIcon(item.item)) {
                    icons_.emplace(path, icon);
                }
            }
        }
        // A presenter would be asked about any other file; none accepts one.
    }
    // False when no item was usable, which makes DragEnter clear the effect and the leftovers.
    return !entries_.empty();
}

void DragDropHelper::Clear()
{
    entries_.clear();
    // Icons never handed over are still ours.
    for (const auto& [name, icon] : icons_) {
        static_cast<void>(Platform::DestroyIcon(icon));
    }
    icons_.clear();
}

} // namespace Lumira
