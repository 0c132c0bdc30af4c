/*
 * Keeps the process's window class table inside the shared desktop state. Registration appends a
 * copy of the class data with a fresh atom, and class queries go from a window's record through
 * its class name back to that table. Both hold the state's mutex while they touch it.
 */
#include "Platform/desktop/WindowClass.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/detail/DesktopState.h"

namespace Platform {

using namespace DesktopDetail;

ATOM RegisterClassEx(const WNDCLASSEX& windowClass)
{
    DesktopState& state = State();
    ATOM atom = 0;
    DWORD error = ERROR_SUCCESS;
    if (windowClass.lpszClassName.empty() || !windowClass.lpfnWndProc) {
        error = ERROR_INVALID_PARAMETER;
    } else {
        std::lock_guard lock(state.mutex);
        if (state.FindClass(windowClass.lpszClassName)) {
            error = ERROR_CLASS_ALREADY_EXISTS;
        } else if (state.nextAtom == 0) {
            error = ERROR_NOT_ENOUGH_MEMORY; // every class atom is taken
        } else {
            // Hands out the current value and moves on. Once the counter stands at 0 the check
            // above refuses, because 0 is this function's failure result.
            atom = state.nextAtom++;
            state.classes.push_back(ClassRecord{windowClass, atom});
        }
    }
    RecordDesktopOperation({.operation = "RegisterClassEx", .text = windowClass.lpszClassName,
                            .succeeded = atom != 0});
    // Set last, after the lock is released and the call is logged, so nothing in between can
    // replace the code the caller reads.
    if (atom == 0) {
        SetLastError(error);
    }
    return atom;
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index)
{
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    const WindowRecord* window = state.Find(hwnd);
    const ClassRecord* windowClass = window ? state.FindClass(window->className) : nullptr;
    if (!windowClass) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A class without the brush or icon also gives 0 but sets no error, so a caller who must tell
    // the cases apart clears the last error first.
    switch (index) {
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(windowClass->data.hbrBackground);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(windowClass->data.hIcon);
    case GCLP_HICONSM:
        return reinterpret_cast<ULONG_PTR>(windowClass->data.hIconSm);
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

} // namespace Platform
