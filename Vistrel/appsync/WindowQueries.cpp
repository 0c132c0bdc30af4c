/*
 * Answers questions about a window through live platform calls and keeps no state between calls.
 * The core window search goes up first: FindCoreWindow climbs the parents, and when none has the
 * core class it hands the starting window to FindCoreDescendant, which walks the children depth
 * first. Both directions stop after MaxTreeDepth levels.
 */
#include "Vistrel/appsync/WindowQueries.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"

#include <optional>
#include <vector>

namespace Lumira {

namespace {

// Window trees are other applications' data: a walk stops this deep.
constexpr int MaxTreeDepth = 64;

bool IsCoreWindow(HWND window) { return Platform::EqualsIgnoreCase(Platform::GetClassName(window), CoreWindowClass); }

HWND SearchChildren(HWND parent, int depth)
{
    if (depth >= MaxTreeDepth) {
        return nullptr;
    }
    for (HWND child = Platform::FindWindowEx(parent, nullptr, std::nullopt, std::nullopt); child != nullptr;
         child = Platform::FindWindowEx(parent, child, std::nullopt, std::nullopt)) {
        if (IsCoreWindow(child)) {
            return child;
        }
        if (HWND found = SearchChildren(child, depth + 1)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

bool IsAppWindow(HWND window)
{
    const auto style = static_cast<DWORD>(Platform::GetWindowLongPtr(window, GWL_STYLE));
    if ((style & WS_VISIBLE) == 0) {
        return false;
    }
    // Asked before the rectangle, so a minimised window counts whatever its size.
    if (Platform::IsIconic(window)) {
        return true;
    }
    RECT rect{};
    return Platform::GetWindowRect(window, &rect) && rect.right - rect.left > 0 && rect.bottom - rect.top > 0;
}

bool GetCleanWindowTitle(HWND window, std::u16string& out, std::size_t units)
{
    const std::u16string whole = Platform::Utf8ToUtf16(Platform::GetWindowText(window));
    // Cut before the dash is looked for, so a dash beyond unit 1023 has no effect.
    const std::u16string_view text = Platform::TruncateUtf16(whole, MaxWindowTitleUnits);
    if (text.empty() || units == 0) {
        return false;
    }
    std::u16string_view clean = text;
    // Trimming happens just in this branch: a title without a dash keeps its outer spaces, and
    // "Trailing -" gives an empty text that still counts as found.
    if (const std::size_t dash = text.rfind(u'-'); dash != std::u16string_view::npos) {
        clean = text.substr(dash + 1);
        while (!clean.empty() && clean.back() == u' ') {
            clean.remove_suffix(1);
        }
        while (!clean.empty() && (clean.front() == u' ' || clean.front() == u'\t')) {
            clean.remove_prefix(1);
        }
    }
    // units is at least 1 here, so the subtraction cannot wrap.
    out = std::u16string(Platform::TruncateUtf16(clean, units - 1));
    return true;
}

HWND FindCoreDescendant(HWND window) { return SearchChildren(window, 0); }

bool FindCoreWindow(HWND& window)
{
    int depth = 0;
    for (HWND at = window; at != nullptr && depth < MaxTreeDepth; at = Platform::GetParent(at), ++depth) {
        if (IsCoreWindow(at)) {
            window = at;
            return true;
        }
    }
    // No parent matched, so window still holds the handle the caller passed.
    if (HWND found = FindCoreDescendant(window)) {
        window = found;
        return true;
    }
    return false;
}

DWORD ProcessOfWindow(HWND window)
{
    DWORD processId = 0;
    Platform::GetWindowThreadProcessId(window, &processId);
    return processId;
}

} // namespace Lumira
