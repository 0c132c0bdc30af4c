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
    std::mutex mutex;
    Rect bounds{0, 0, 1280, 800};
    CoreCursorType cursor = CoreCursorType::Arrow;
    int waitShows = 0;
    ContentDialog* openDialog = nullptr;
    std::shared_ptr<Dispatcher> dispatcher;
    std::shared_ptr<Element> content;
    int activations = 0;
    EventSource<const Rect&> sizeChanged;
};

WindowState& WindowStateOfProcess();

} // namespace Platform::Xaml
