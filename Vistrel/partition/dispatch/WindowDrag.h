// The window-drag steps of the partition message thread. A move-or-size start
// holds the thread until the mouse moves (or the thread stops), lets a resize
// by a border go, and opens the send-to panel near the cursor once the window
// itself has moved; each later move steers the panel, and the end drops the
// window on it. Runs on the partition message thread; State may be read from
// any thread.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace Lumira {

class WindowDrag {
public:
    // How often a drag start looks again whether the mouse has moved.
    static constexpr std::uint32_t MousePollMs = 50;

    struct State {
        int startX = 0;
        int startY = 0;
        int state = -1; // -1 idle, 1 move started, 2 dragging
        int threshold = 1;
        int factor = 1;
        HWND window = nullptr;
        int startLeft = 0;
        int startTop = 0;
    };

    // Waits on the clock; false when the message thread stops first.
    using Wait = std::function<bool(std::uint32_t ms)>;
    // The display service's view of a key (GetAsyncKeyState's form), asked
    // when the local state says nothing; false when it could not be asked.
    using ServiceKeyState = std::function<bool(int virtualKey, std::int16_t& state)>;

    explicit WindowDrag(Wait wait);

    // A new run of the message thread: idle again, with its key-state source.
    void Reset(ServiceKeyState serviceKeyState);
    void Start(HWND window);
    void Step();
    void End(HWND window);
    State Current() const;

private:
    void SetIdle();
    // The send-to panel opens for the dragged window near the cursor.
    void OpenPanel(HWND window, POINT cursor, int direction);
    int Advance(POINT& p, bool pressed);
    bool ReleasedBeforeMove();

    Wait wait_;
    ServiceKeyState serviceKeyState_;
    mutable std::mutex mutex_; // state_
    State state_;
};

} // namespace Lumira
