// The window's process-wide state (internal to the XAML stand-in).
#pragma once

#include "Platform/async/Dispatcher.h"
#include "Platform/core/EventSource.h"
#include "Platform/xaml/Window.h"

#include <memory>
#include <mutex>

namespace Platform::Xaml {

class ContentDialog;
class Element;

struct WindowState {
    ~WindowState();

    std::mutex mutex;
    Rect bounds{0, 0, 1280, 800};
    CoreCursorType cursor = CoreCursorType::Arrow;
    int waitShows = 0;
    ContentDialog* openDialog = nullptr;
    std::shared_ptr<Dispatcher> dispatcher;
    std::shared_ptr<Element> content;
    int activations = 0;
    EventSource<const Rect&> sizeChanged;
    EventSource<> treeChanged;
};

WindowState& WindowStateOfProcess();

// Raises the window's TreeChanged: an element, the content, the size, the
// cursor or the open dialog changed. After the change, from the changing thread.
void NoteTreeChanged();

// Makes the UI thread's loop, if it sleeps, look again at what ends it (the
// application's end). Any thread; nothing before the dispatcher is made.
void WakeWindowThread();

} // namespace Platform::Xaml
