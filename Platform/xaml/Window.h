// The application's one window: its bounds, its pointer cursor and the
// content dialog open in it (at most one).
#pragma once

namespace Platform::Xaml {

enum class CoreCursorType { Arrow, Wait };

struct Rect {
    double X = 0, Y = 0, Width = 0, Height = 0;
};

class Window {
public:
    static Rect Bounds();
    static void SetBoundsForTest(Rect bounds);
    static CoreCursorType PointerCursor();
    static void PointerCursor(CoreCursorType cursor);
    // How often the cursor was set to Wait, for tests of busy writes.
    static int WaitCursorShows();
};

} // namespace Platform::Xaml
