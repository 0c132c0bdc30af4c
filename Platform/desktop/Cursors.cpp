/*
 * Hands out made-up handles for four system cursors and keeps the one shown now in an atomic, so
 * setting and reading it need no lock.
 */
#include "Platform/desktop/Cursors.h"

#include "Platform/core/ProcessReset.h"

#include <atomic>
#include <cstdint>

namespace Platform {

namespace {

// Distinct non-null values that name no window, menu or icon.
constexpr std::uintptr_t CursorHandleBase = 0x7C000000u;

std::atomic<HCURSOR>& Current()
{
    static std::atomic<HCURSOR> current{nullptr};
    static const bool registered = (RegisterProcessReset([] { current = nullptr; }), true);
    (void)registered;
    return current;
}

} // namespace

HCURSOR LoadCursor(HINSTANCE instance, int cursorId)
{
    const bool known =
        cursorId == IDC_ARROW || cursorId == IDC_CROSS || cursorId == IDC_SIZEWE || cursorId == IDC_SIZENS;
    if (instance != nullptr || !known) {
        return nullptr;
    }
    // The number is added to the base, so 32512 (0x7F00) becomes 0x7C007F00.
    return reinterpret_cast<HCURSOR>(CursorHandleBase + static_cast<std::uintptr_t>(cursorId));
}

// The exchange stores and returns in one step, so no other thread's cursor can slip in between.
HCURSOR SetCursor(HCURSOR cursor) { return Current().exchange(cursor); }

HCURSOR GetCursor() { return Current().load(); }

} // namespace Platform
