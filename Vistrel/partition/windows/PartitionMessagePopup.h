// The partition message popup: one small window beside the cursor with a
// help text of up to ten lines (the custom grid editor's hints, "The Layout is
// too small."), hidden after ten seconds or on a click.
//
// Threads: the popup belongs to the thread that first shows it (the partition
// plug-in's window thread), and so do its lines: every call but Window and
// Hide comes from that thread and asserts it; tests read the lines through it.
// Window and Hide may come from any thread (the partition manager hides the
// popup from the partition message thread when it ends customising).
//
// Process-wide: the popup window (made once and kept, made again only when its
// thread ended and took it; its title stays the one given when it was made)
// and its lines. The test fixture's reset forgets both.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira::MessagePopup {

inline constexpr const char* ClassName = "DP_MSG_WND_CLASS";
// Timer 1 hides the popup.
inline constexpr UINT_PTR HideTimer = 1;
inline constexpr UINT HideAfterMs = 10000;
inline constexpr std::size_t MaxLines = 10;
// UTF-16 units of a text; the rest is dropped.
inline constexpr std::size_t MaxTextUnits = 299;
// Margin around the text, and the cursor's distance from the popup.
inline constexpr int Margin = 10;

// Shows `text` (lines split at "\n", else at "%0A") beside the cursor, left
// of it or above it when the owner's rectangle leaves too little room, and
// restarts the ten seconds. `screen` other than 0 first moves the cursor to
// the middle of that screen's work area. Nothing for a null text or when the
// window cannot be made.
void ShowMessage(HWND owner, std::string_view title, const char* text, std::uint32_t screen);

// The lines a text makes: at most MaxTextUnits of it (never half a surrogate
// pair), cut at each "\n", or at "%0A" once no "\n" is left, up to MaxLines;
// an empty rest makes no line.
std::vector<std::u16string> SplitText(std::string_view text);

// Registers the class and makes the popup with that title; the handle is kept.
HWND CreateMessageWindow(std::string_view title);

// The popup; null until first shown.
HWND Window();
// Hides the popup (its timer too); the text stays.
void Hide();
// Empties the text (the window stays as it is), as callers do before the next one.
void ClearText();
// The lines the popup draws.
std::vector<std::string> Lines();

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace Lumira::MessagePopup
