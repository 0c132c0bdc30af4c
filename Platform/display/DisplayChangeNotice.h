// What the system does after a display mode or topology lands: every top-level
// window hears WM_DISPLAYCHANGE (bits per pixel, the primary's new size), so
// programs read their displays again.
#pragma once

namespace Platform {

void AnnounceDisplayChange();

} // namespace Platform
