#include "Platform/xaml/Window.h"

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
    std::lock_guard lock(state.mutex);
    state.bounds = bounds;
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
    std::lock_guard lock(state.mutex);
    state.cursor = cursor;
    if (cursor == CoreCursorType::Wait)
        ++state.waitShows;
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
    if (!state.dispatcher)
        state.dispatcher = Platform::Dispatcher::CreateManual();
    return state.dispatcher;
}

} // namespace Platform::Xaml
