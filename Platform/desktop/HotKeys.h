// Global hot keys: a key combination belongs to at most one registration; a
// press posts WM_HOTKEY (wParam the id, lParam MAKELPARAM(modifiers, key)).
#pragma once

#include "Platform/core/WinTypes.h"

inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;
inline constexpr UINT MOD_WIN = 0x0008;
inline constexpr UINT MOD_NOREPEAT = 0x4000;

namespace Platform {

// `hwnd` must belong to the calling thread (else ERROR_WINDOW_OF_OTHER_THREAD);
// null binds the key to the calling thread. FALSE with
// ERROR_HOTKEY_ALREADY_REGISTERED when the combination (MOD_NOREPEAT aside) is
// taken, ERROR_INVALID_FLAGS for unknown modifier bits. Registering an id the
// window already has keeps both registrations until each is unregistered.
[[nodiscard]] BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
// Removes the oldest registration of the id; FALSE with
// ERROR_HOTKEY_NOT_REGISTERED when there is none.
BOOL UnregisterHotKey(HWND hwnd, int id);

// Test hook: the user presses the combination. False when nothing is registered for it.
[[nodiscard]] bool PressHotKeyForTest(UINT modifiers, UINT virtualKey);

} // namespace Platform
