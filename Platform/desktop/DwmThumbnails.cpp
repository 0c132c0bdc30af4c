/*
 * Keeps thumbnail registrations as records in a map behind a mutex; nothing is drawn here.
 * Registering adds a record, updates merge into it, and the query functions hand out copies that
 * stay valid after the lock is released. Records of destroyed destination windows are not removed
 * at once but swept out by the next call that registers, updates or reads. Registering, updating
 * and unregistering also log their result, after the lock is released.
 */
#include "Platform/desktop/DwmThumbnails.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/RectMath.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/detail/VirtualWindows.h"

#include <map>
#include <mutex>

namespace Platform {

namespace {

struct ThumbnailState {
    std::mutex mutex;
    std::map<std::uintptr_t, DwmThumbnailRecord> byHandle; // handles grow: oldest first
    // Raised by 4 before each use and not set back by the reset, so a handle kept from before a
    // reset does not match a newer record.
    std::uintptr_t next = 0x7B000000;
};

ThumbnailState& State()
{
    static ThumbnailState state;
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.byHandle.clear();
    }), true);
    (void)registered;
    return state;
}

std::uintptr_t Key(HTHUMBNAIL thumbnail) { return reinterpret_cast<std::uintptr_t>(thumbnail); }

// Thumbnails of destinations that are gone go with them.
void DropOrphansLocked(ThumbnailState& state)
{
    // The caller must hold the mutex. Only the destination counts: a record whose source is gone
    // stays, and its size query then fails.
    std::erase_if(state.byHandle, [](const auto& entry) { return !IsWindow(entry.second.destination); });
}

bool IsOwnTopLevelWindow(HWND hwnd)
{
    // Virtual handles stand for other applications' windows and are turned away, as are child
    // windows.
    return IsWindow(hwnd) && !DesktopDetail::IsVirtualHandle(hwnd) && GetWindowThreadProcessId(hwnd, nullptr) != 0 &&
           !(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD);
}

void Record(const char* operation, HTHUMBNAIL thumbnail, HWND hwnd, bool succeeded)
{
    // The log entry has no field of its own for the thumbnail here, so the handle travels in
    // lParam.
    RecordDesktopOperation({.operation = operation, .hwnd = hwnd,
                            .lParam = static_cast<LPARAM>(Key(thumbnail)), .succeeded = succeeded});
}

} // namespace

HRESULT DwmRegisterThumbnail(HWND destination, HWND source, HTHUMBNAIL* thumbnail)
{
    // Only the destination must be this process's own top-level window; the source may be any
    // other existing window, another application's included.
    if (!thumbnail || destination == source || !IsOwnTopLevelWindow(destination) || !IsWindow(source)) {
        Record("DwmRegisterThumbnail", nullptr, source, false);
        return E_INVALIDARG;
    }
    ThumbnailState& state = State();
    {
        std::lock_guard lock(state.mutex);
        DropOrphansLocked(state);
        state.next += 4;
        *thumbnail = reinterpret_cast<HTHUMBNAIL>(state.next);
        DwmThumbnailRecord record;
        record.thumbnail = *thumbnail;
        record.destination = destination;
        record.source = source;
        state.byHandle.emplace(state.next, record);
    }
    Record("DwmRegisterThumbnail", *thumbnail, source, true);
    return S_OK;
}

HRESULT DwmUnregisterThumbnail(HTHUMBNAIL thumbnail)
{
    bool found = false;
    {
        ThumbnailState& state = State();
        std::lock_guard lock(state.mutex);
        // erase returns how many records went, 0 or 1, so unregistering the same handle twice
        // fails the second time.
        found = state.byHandle.erase(Key(thumbnail)) != 0;
    }
    Record("DwmUnregisterThumbnail", thumbnail, nullptr, found);
    return found ? S_OK : E_INVALIDARG;
}

HRESULT DwmUpdateThumbnailProperties(HTHUMBNAIL thumbnail, const DWM_THUMBNAIL_PROPERTIES* properties)
{
    bool found = false;
    if (properties) {
        ThumbnailState& state = State();
        std::lock_guard lock(state.mutex);
        DropOrphansLocked(state);
        const auto entry = state.byHandle.find(Key(thumbnail));
        if (entry != state.byHandle.end()) {
            found = true;
            DWM_THUMBNAIL_PROPERTIES& kept = entry->second.properties;
            const DWORD flags = properties->dwFlags;
            // Only fields whose flag is set are read; the others keep what earlier updates gave
            // them.
            if (flags & DWM_TNP_RECTDESTINATION) {
                kept.rcDestination = properties->rcDestination;
            }
            if (flags & DWM_TNP_RECTSOURCE) {
                kept.rcSource = properties->rcSource;
            }
            if (flags & DWM_TNP_OPACITY) {
                kept.opacity = properties->opacity;
            }
            if (flags & DWM_TNP_VISIBLE) {
                kept.fVisible = properties->fVisible;
            }
            if (flags & DWM_TNP_SOURCECLIENTAREAONLY) {
                kept.fSourceClientAreaOnly = properties->fSourceClientAreaOnly;
            }
            // Flags add up over the updates and show which fields were ever set: opacity (4) and
            // later visible (8) leave 12.
            kept.dwFlags |= flags;
            // Counts each update that found its record, even one with no flags.
            ++entry->second.updates;
        }
    }
    Record("DwmUpdateThumbnailProperties", thumbnail, nullptr, found);
    return found ? S_OK : E_INVALIDARG;
}

HRESULT DwmQueryThumbnailSourceSize(HTHUMBNAIL thumbnail, SIZE* size)
{
    // Works on a copy, so the lock is already free when the window is asked for its rectangle.
    const auto record = ThumbnailRecord(thumbnail);
    RECT rect;
    if (!size || !record || !GetWindowRect(record->source, &rect)) {
        return E_INVALIDARG;
    }
    *size = RectSize(rect);
    return S_OK;
}

std::vector<DwmThumbnailRecord> RegisteredThumbnails()
{
    ThumbnailState& state = State();
    std::lock_guard lock(state.mutex);
    DropOrphansLocked(state);
    std::vector<DwmThumbnailRecord> records;
    // The map runs in handle order, so the list is in order of registration.
    for (const auto& [key, record] : state.byHandle) {
        records.push_back(record);
    }
    return records;
}

std::optional<DwmThumbnailRecord> ThumbnailRecord(HTHUMBNAIL thumbnail)
{
    ThumbnailState& state = State();
    std::lock_guard lock(state.mutex);
    DropOrphansLocked(state);
    const auto found = state.byHandle.find(Key(thumbnail));
    // A handle that was never given out, was unregistered or lost its destination gives nullopt.
    return found == state.byHandle.end() ? std::nullopt : std::optional<DwmThumbnailRecord>(found->second);
}

} // namespace Platform
