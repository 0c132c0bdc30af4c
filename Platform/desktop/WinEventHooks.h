// WinEvent hooks. Hooks are out of context: an event raised on the desktop is
// queued for the thread that installed the hook and reaches its procedure when
// that thread dispatches its messages. Hooks with WINEVENT_SKIPOWNPROCESS
// never see events of this process's windows.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>

using HWINEVENTHOOK = struct HWINEVENTHOOK__*;
using WINEVENTPROC = void (*)(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject, LONG idChild,
                              DWORD eventThread, DWORD eventTime);

inline constexpr DWORD WINEVENT_OUTOFCONTEXT = 0x0000;
inline constexpr DWORD WINEVENT_SKIPOWNTHREAD = 0x0001;
inline constexpr DWORD WINEVENT_SKIPOWNPROCESS = 0x0002;

inline constexpr DWORD EVENT_SYSTEM_FOREGROUND = 0x0003;
inline constexpr DWORD EVENT_SYSTEM_MOVESIZESTART = 0x000A;
inline constexpr DWORD EVENT_SYSTEM_MOVESIZEEND = 0x000B;
inline constexpr DWORD EVENT_OBJECT_CREATE = 0x8000;
inline constexpr DWORD EVENT_OBJECT_DESTROY = 0x8001;
inline constexpr DWORD EVENT_OBJECT_LOCATIONCHANGE = 0x800B;

// The thread message that carries queued events; the dispatch of it runs them.
inline constexpr UINT WM_WINEVENT_DELIVERY = 0x0319;

namespace Platform {

// Null with ERROR_INVALID_PARAMETER for a null procedure or min above max.
[[nodiscard]] HWINEVENTHOOK SetWinEventHook(DWORD eventMin, DWORD eventMax, HMODULE module, WINEVENTPROC procedure,
                                            DWORD processId, DWORD threadId, DWORD flags);
BOOL UnhookWinEvent(HWINEVENTHOOK hook);
std::size_t ActiveWinEventHookCount();

// A desktop change: queues the event for every hook whose range holds it.
// `ownProcess` marks an event of this process's windows.
void RaiseWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild, DWORD eventThread, DWORD eventTime,
                   bool ownProcess);

// Runs the calling thread's queued events; DispatchMessage calls it.
void DeliverWinEvents();

void ResetWinEventHooksForTest();

} // namespace Platform
