// The application's one window: its bounds, its pointer cursor, its UI
// thread's dispatcher and the content dialog open in it (at most one).
#pragma once

#include "Platform/async/Dispatcher.h"

#include <memory>

namespace Platform::Xaml {

enum class CoreCursorType { Arrow, Wait };

struct Rect {
    double X = 0, Y = 0, Width = 0, Height = 0;
};

class Window {
public:
    static Rect Bounds();
    // Where the user sized the window (the browser view's page size).
    static void SetBounds(Rect bounds);
    static void SetBoundsForTest(Rect bounds);
    static CoreCursorType PointerCursor();
    static void PointerCursor(CoreCursorType cursor);
    // How often the cursor was set to Wait, for tests of busy writes.
    static int WaitCursorShows();
    // The UI thread's queue, made on first use in the manual form: the thread
    // that first asks is the UI thread and runs the work with RunPending().
    static std::shared_ptr<Platform::Dispatcher> Dispatcher();
};

} // namespace Platform::Xaml
