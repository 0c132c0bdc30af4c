/*
 * Reads and changes the one window's state, which is shared by the whole process and guarded by
 * its mutex. The setters for size, cursor and content store the new value under the lock and
 * notify after leaving it, since a handler may ask the window for its state and a std::mutex
 * cannot be locked twice by one thread.
 */
#include "Platform/xaml/Window.h"

#include "Platform/xaml/Element.h"
#include "Platform/xaml/UnhandledErrors.h"
#include "Platform/xaml/WindowState.h"

namespace Platform::Xaml {

Rect Window::Bounds()
{
    auto& state = WindowStateOfProcess();
    std::lock_guard lock(state.mutex);
    return state.bounds;
}

void Window::SetBoundsForTest(Rect bounds)
{
    auto& state = WindowStateOfProcess();
    {
        std::lock_guard lock(state.mutex);
        state.bounds = bounds;
    }
    // The bounds are stored by now, so handlers of both events read the new size; TreeChanged
    // comes before SizeChanged.
    NoteTreeChanged();
    state.sizeChanged.Raise(bounds);
}

// The user's size takes the road a test's does.
void Window::SetBounds(Rect bounds) { SetBoundsForTest(bounds); }

CoreCursorType Window::PointerCursor()
{
    auto& state = WindowStateOfProcess();
    std::lock_guard lock(state.mutex);
    return state.cursor;
}

void Window::PointerCursor(CoreCursorType cursor)
{
    auto& state = WindowStateOfProcess();
    {
        std::lock_guard lock(state.mutex);
        state.cursor = cursor;
        // Setting Wait while it is already Wait counts again.
        if (cursor == CoreCursorType::Wait)
            ++state.waitShows;
    }
    NoteTreeChanged();
}

int Window::WaitCursorShows()
{
    auto& state = WindowStateOfProcess();
    std::lock_guard lock(state.mutex);
    return state.waitShows;
}

std::shared_ptr<Platform::Dispatcher> Window::Dispatcher()
{
    auto& state = WindowStateOfProcess();
    std::lock_guard lock(state.mutex);
    // Checked and made under one lock, so two threads asking at once get the same dispatcher.
    if (!state.dispatcher) {
        state.dispatcher = Platform::Dispatcher::CreateManual();
        state.dispatcher->SetUnhandledErrorHandler([](std::exception_ptr error) { return ReportUnhandledError(error); });
    }
    return state.dispatcher;
}

std::shared_ptr<Element> Window::Content()
{
    auto& state = WindowStateOfProcess();
    std::lock_guard lock(state.mutex);
    return state.content;
}

void Window::Content(std::shared_ptr<Element> content)
{
    auto& state = WindowStateOfProcess();
    std::shared_ptr<Element> old;
    {
        std::lock_guard lock(state.mutex);
        // The old tree is carried out of the lock, so its unloading, and its destruction if this
        // was the last owner, run unlocked.
        old = std::exchange(state.content, content);
    }
    // Setting the same element again skips the unloading, though RaiseLoaded is still called
    // below.
    if (old && old != content)
        old->MarkUnloaded();
    NoteTreeChanged();
    if (content)
        content->RaiseLoaded();
}

void Window::Activate()
{
    auto& state = WindowStateOfProcess();
    std::lock_guard lock(state.mutex);
    ++state.activations;
}

int Window::Activations()
{
    auto& state = WindowStateOfProcess();
    std::lock_guard lock(state.mutex);
    return state.activations;
}

EventToken Window::AddSizeChanged(std::function<void(const Rect&)> handler)
{
    return WindowStateOfProcess().sizeChanged.Add(std::move(handler));
}

EventToken Window::AddTreeChanged(std::function<void()> handler)
{
    return WindowStateOfProcess().treeChanged.Add(std::move(handler));
}

} // namespace Platform::Xaml
