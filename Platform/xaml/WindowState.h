// The window's process-wide state (internal to the XAML stand-in).
#pragma once

#include "Platform/xaml/Window.h"

#include <mutex>

namespace Platform::Xaml {

class ContentDialog;

struct WindowState {
    std::mutex mutex;
    Rect bounds{0, 0, 1280, 800};
    CoreCursorType cursor = CoreCursorType::Arrow;
    int waitShows = 0;
    ContentDialog* openDialog = nullptr;
};

WindowState& WindowStateOfProcess();

} // namespace Platform::Xaml
