// The application's one window: its bounds, its pointer cursor, its UI
// thread's dispatcher, its content and the content dialog open in it (at
// most one). Setting the content loads its tree (Loaded); a test's new
// bounds raise SizeChanged.
//
// TreeChanged tells whoever shows the window that what it shows may have
// changed: it is raised after any element's property, runs or children
// change (a binding's update included), and after the window's content,
// size or cursor or its open dialog changes, on the thread that changed it.
// Elements outside the window raise it too; nothing else does.
#pragma once

#include "Platform/async/Dispatcher.h"
#include "Platform/core/EventSource.h"

#include <functional>
#include <memory>

namespace Platform::Xaml {

class Element;

enum class CoreCursorType { Arrow, Wait, Hand };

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
    // Its errors go to the application's UnhandledException.
    static std::shared_ptr<Platform::Dispatcher> Dispatcher();

    static std::shared_ptr<Element> Content();
    static void Content(std::shared_ptr<Element> content);
    static void Activate();
    // How often Activate was called.
    static int Activations();
    [[nodiscard]] static EventToken AddSizeChanged(std::function<void(const Rect&)> handler);
    [[nodiscard]] static EventToken AddTreeChanged(std::function<void()> handler);
};

} // namespace Platform::Xaml
