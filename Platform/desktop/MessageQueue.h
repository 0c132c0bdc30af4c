// Per-thread message queues. A thread gets its queue at its first desktop call;
// posted messages wait there in order, sent messages run the window procedure on
// the window's thread while the sender waits, and WM_TIMER is made when a timer
// is due and nothing else is waiting.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowMessages.h"

#include <cstddef>

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_BLOCK = 0x0001; // the sender handles no sent messages while it waits
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
inline constexpr UINT SMTO_NOTIMEOUTIFNOTHUNG = 0x0008;
inline constexpr UINT SMTO_ERRORONEXIT = 0x0020;

namespace Platform {

// Posted messages a queue holds at most; further posts fail with ERROR_NOT_ENOUGH_QUOTA.
inline constexpr std::size_t MaxPostedMessages = 10000;

// Every top-level window of the process (not message-only ones).
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(0xFFFF));

// Queues the message on the window's thread. A null window posts a thread
// message to the calling thread; HWND_BROADCAST posts to each top-level window. FALSE with ERROR_INVALID_WINDOW_HANDLE for a
// window that is gone, ERROR_MESSAGE_SYNC_ONLY for WM_COPYDATA, ERROR_ACCESS_DENIED
// when the message filter blocks the sender (MessageFilter.h).
[[nodiscard]] BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// FALSE with ERROR_INVALID_THREAD_ID when the thread has no queue.
[[nodiscard]] BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// On the window's thread the procedure runs at once; from another thread the
// message waits in the window's queue until its thread takes messages, and the
// sender handles messages sent to itself meanwhile. 0 with the last error set
// when the window is gone or its thread ends first.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Nonzero on success with the procedure's answer in `result` (may be null).
// After `timeoutMs` on the clock: 0 with ERROR_TIMEOUT, and a message not yet
// taken is withdrawn.
[[nodiscard]] LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                         UINT timeoutMs, DWORD_PTR* result);

// Blocks until a message for `hwnd` (null: any; (HWND)-1: thread messages only)
// in [filterMin, filterMax] (0, 0: all) is there; WM_QUIT always matches.
// 0 for WM_QUIT, -1 with the last error on a bad window or a null record.
[[nodiscard]] BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// As GetMessage without waiting; FALSE when nothing is there.
[[nodiscard]] BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Nothing is typed on this desktop, so no character messages come of it: FALSE.
BOOL TranslateMessage(const MSG* msg);
// Calls the window's procedure; thread messages (null window) go nowhere.
LRESULT DispatchMessage(const MSG* msg);
// WM_QUIT with `exitCode` comes after the messages already posted.
void PostQuitMessage(int exitCode);

} // namespace Platform
