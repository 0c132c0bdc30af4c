// Touch gestures on a page window: a pinch, a two-finger tap and a
// press-and-tap would zoom the page behind the zoom helper's back, so the page
// never sees them; a pan still scrolls it.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira {

// For a WM_GESTURE's lParam: true when the gesture is swallowed (its handle is
// then closed); false when the message goes on to the page.
bool SwallowPageGesture(LPARAM gesture);

} // namespace Lumira
