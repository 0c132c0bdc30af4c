/*
 * Keeps one process-wide table from window to drop target and plays the system's drag loop against
 * those targets. Registering adds an entry with a reference and revoking takes it out; both drag
 * loops find the target through a guard that holds a further reference for the length of the drag.
 * The mutex covers lookups and changes but not a target's drag methods, so a target may register
 * or revoke from inside them.
 */
#include "Platform/htmlhost/DragDrop.h"

#include "Platform/com/UnknownObject.h"
#include "Platform/com/ComClasses.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/modules/ModuleLoader.h"

#include <atomic>
#include <map>
#include <mutex>

namespace Platform {

namespace {

struct TargetTable {
    std::mutex mutex;
    std::map<HWND, IDropTarget*> targets;
    // Registrations still to be refused with E_OUTOFMEMORY; RegisterDragDrop counts it down.
    int failures = 0;
};

TargetTable& Targets()
{
    static TargetTable table;
    // The comma expression gives the static a value, so the reset hook is registered once, during
    // the first call, however often the table is asked for.
    static const bool registered = (RegisterProcessReset([] { ResetDragDropForTest(); }), true);
    (void)registered;
    return table;
}

class DragImageHelper final : public UnknownObject<IDropTargetHelper> {
public:
    HRESULT DragEnter(HWND, const DataObject*, POINTL*, DWORD) override { return S_OK; }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT DragOver(POINTL*, DWORD) override { return S_OK; }
    HRESULT Drop(const DataObject*, POINTL*, DWORD) override { return S_OK; }
};

// Holds a reference on the window's target for one call of the loop.
class TargetCall {
public:
    explicit TargetCall(HWND window)
    {
        auto& table = Targets();
        std::lock_guard lock(table.mutex);
        if (const auto found = table.targets.find(window); found != table.targets.end()) {
            // The reference is taken before the lock goes: a revoke right after the lookup could
            // otherwise release the last one and leave the caller a dead pointer.
            target_ = found->second;
            target_->AddRef();
        }
    }
    ~TargetCall()
    {
        if (target_ != nullptr) {
            target_->Release();
        }
    }
    // A copy would release the target twice for one AddRef.
    TargetCall(const TargetCall&) = delete;
    TargetCall& operator=(const TargetCall&) = delete;
    IDropTarget* operator->() const { return target_; }
    explicit operator bool() const { return target_ != nullptr; }

private:
    IDropTarget* target_ = nullptr;
};

} // namespace

HRESULT RegisterDragDrop(HWND window, IDropTarget* target)
{
    if (target == nullptr) {
        return E_INVALIDARG;
    }
    DWORD process = 0;
    // Only this process's own windows take a target.
    if (!IsWindow(window) || GetWindowThreadProcessId(window, &process) == 0 || process != GetCurrentProcessId()) {
        return DRAGDROP_E_INVALIDHWND;
    }
    auto& table = Targets();
    std::lock_guard lock(table.mutex);
    // The failure count is used up before the duplicate check: with a count of 1, registering a
    // window that already has a target answers E_OUTOFMEMORY first and
    // DRAGDROP_E_ALREADYREGISTERED the next time.
    if (table.failures > 0) {
        --table.failures;
        return E_OUTOFMEMORY;
    }
    // An existing entry stays as it is, and the AddRef comes after this test, so a refused target
    // keeps its reference count.
    if (!table.targets.try_emplace(window, target).second) {
        return DRAGDROP_E_ALREADYREGISTERED;
    }
    target->AddRef();
    return S_OK;
}

HRESULT RevokeDragDrop(HWND window)
{
    IDropTarget* target = nullptr;
    {
        auto& table = Targets();
        std::lock_guard lock(table.mutex);
        const auto found = table.targets.find(window);
        if (found == table.targets.end()) {
            return DRAGDROP_E_NOTREGISTERED;
        }
        target = found->second;
        table.targets.erase(found);
    }
    // Released after the lock is gone: the last release may run the target's own clean-up, and a
    // call from there back into the table would lock the same non-recursive mutex.
    target->Release();
    return S_OK;
}

IDropTarget* RegisteredDropTarget(HWND window)
{
    auto& table = Targets();
    std::lock_guard lock(table.mutex);
    const auto found = table.targets.find(window);
    return found != table.targets.end() ? found->second : nullptr;
}

void FailRegisterDragDropForTest(int count)
{
    auto& table = Targets();
    std::lock_guard lock(table.mutex);
    table.failures = count;
}

HRESULT SHCreateShellItemArrayFromDataObject(const DataObject* data, ShellItemArray* items)
{
    if (items == nullptr) {
        return E_POINTER;
    }
    // Cleared before the data is looked at, so a refusal leaves an empty array and not the
    // caller's old items.
    items->clear();
    if (data == nullptr || !data->hasShellItems) {
        return E_INVALIDARG;
    }
    *items = data->items;
    return S_OK;
}

void InstallShell32Module()
{
    if (IsModuleRegistered("Shell32.dll", LoadScope::SystemFolder)) {
        return;
    }
    RegisterModule(SimulatedModule{
        "Shell32.dll",
        LoadScope::SystemFolder,
        {{"SHCreateShellItemArrayFromDataObject", ToFarProc(&SHCreateShellItemArrayFromDataObject)}},
        {}});
}

void InstallDragImageHelperClass()
{
    RegisterComClass(CLSID_DragDropHelper, "", [] { return static_cast<WinRT::IUnknown*>(new DragImageHelper()); });
}

DragOutcome RunTestDrag(HWND window, const DataObject* data, const std::vector<POINT>& path, DWORD keyState,
                        DWORD allowed)
{
    DragOutcome outcome;
    TargetCall target(window);
    if (path.empty() || !target) {
        return outcome;
    }
    outcome.reached = true;
    const auto at = [](const POINT& point) { return POINTL{point.x, point.y}; };
    DWORD effect = allowed;
    static_cast<void>(target->DragEnter(data, keyState, at(path.front()), &effect));
    for (const POINT& point : path) {
        // The target may overwrite the effect, so it is set afresh before each step; otherwise a 0
        // at one point would be offered at the next.
        effect = allowed;
        static_cast<void>(target->DragOver(keyState, at(point), &effect));
        // Bits outside the allowed ones count for nothing: with allowed 3 (copy or move), an
        // answer of 4 (link) gives 0, and a drag ending there calls DragLeave.
        outcome.lastEffect = effect & allowed;
    }
    if (outcome.lastEffect == DROPEFFECT_NONE) {
        static_cast<void>(target->DragLeave());
        return outcome;
    }
    // Drop is offered the last effect alone, not all that was allowed.
    effect = outcome.lastEffect;
    static_cast<void>(target->Drop(data, keyState, at(path.back()), &effect));
    outcome.dropped = true;
    return outcome;
}

std::vector<HWND> DropTargetWindows()
{
    auto& table = Targets();
    std::lock_guard lock(table.mutex);
    std::vector<HWND> windows;
    for (const auto& [window, target] : table.targets) {
        windows.push_back(window);
    }
    return windows;
}

std::optional<POINT> FindDropPoint(HWND window, const DataObject* data, const std::vector<POINT>& candidates,
                                   DWORD keyState, DWORD allowed)
{
    TargetCall target(window);
    if (candidates.empty() || !target) {
        return std::nullopt;
    }
    const auto at = [](const POINT& point) { return POINTL{point.x, point.y}; };
    DWORD effect = allowed;
    static_cast<void>(target->DragEnter(data, keyState, at(candidates.front()), &effect));
    std::optional<POINT> found;
    for (const POINT& point : candidates) {
        effect = allowed;
        static_cast<void>(target->DragOver(keyState, at(point), &effect));
        if ((effect & allowed) != DROPEFFECT_NONE) {
            found = point;
            break;
        }
    }
    // The search leaves even when it found a point, so the target sees a finished drag and a later
    // RunTestDrag can start with its own DragEnter.
    static_cast<void>(target->DragLeave());
    return found;
}

void ResetDragDropForTest()
{
    auto& table = Targets();
    std::lock_guard lock(table.mutex);
    // The targets belong to their owners; the table only forgets them.
    table.targets.clear();
    table.failures = 0;
}

} // namespace Platform
