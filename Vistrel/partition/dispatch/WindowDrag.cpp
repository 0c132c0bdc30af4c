/*
 * Tells a real window move from a click or a border resize by comparing cursor and window
 * rectangle with those saved when the drag began. Start saves them and waits for the first mouse
 * movement, Step repeats the check on later moves, and End closes the drag. They share state_,
 * which goes from -1 to 1 in Start, to 2 in Advance once the window has moved, and back to -1. The
 * panel opens on reaching 2, and from then on Step only steers it.
 */
#include "Vistrel/partition/dispatch/WindowDrag.h"

#include "Vistrel/partition/IWindowTracker.h"
#include "Vistrel/partition/windows/ISendToPanel.h"

#include "Platform/desktop/KeyState.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace Lumira {

namespace {

constexpr int kVkLButton = 0x01;
constexpr unsigned short kKeyDownBit = 0x8000u;

// Looked up anew for each use, so a tracker withdrawn during a drag yields null here and the panel
// work is skipped.
std::shared_ptr<ISendToPanel> CurrentPanel()
{
    std::shared_ptr<IWindowTracker> tracker = CurrentWindowTracker();
    return tracker ? tracker->SendToPanel() : nullptr;
}

} // namespace

WindowDrag::WindowDrag(Wait wait) : wait_(std::move(wait)) {}

void WindowDrag::Reset(ServiceKeyState serviceKeyState)
{
    // Set outside the lock, which guards only state_: the message thread must not be inside Start
    // while this runs.
    serviceKeyState_ = std::move(serviceKeyState);
    std::lock_guard lock(mutex_);
    state_ = State{};
}

WindowDrag::State WindowDrag::Current() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

// Only the state changes; the start point and window of the last drag stay readable through
// Current.
void WindowDrag::SetIdle()
{
    std::lock_guard lock(mutex_);
    state_.state = -1;
}

// True only on positive evidence of a release: 0x0001 (not down, but not 0) gives true, while
// 0x8000 (down) and 0 give false.
bool WindowDrag::ReleasedBeforeMove()
{
    SHORT button = Platform::GetAsyncKeyState(kVkLButton);
    if (button == 0 && serviceKeyState_) {
        // This process may not see the input (an elevated window in front); the display service's view decides then.
        std::int16_t answer = 0;
        if (serviceKeyState_(kVkLButton, answer)) {
            button = answer;
        }
    }
    // A state of 0 tells nothing either way.
    return button != 0 && (static_cast<unsigned short>(button) & kKeyDownBit) == 0;
}

void WindowDrag::Start(HWND window)
{
    POINT start{};
    (void)Platform::GetCursorPos(&start);
    RECT rect{};
    (void)Platform::GetWindowRect(window, &rect);
    {
        // The lock ends with this block, before the wait below, so Current on another thread is
        // not held up while the mouse rests.
        std::lock_guard lock(mutex_);
        state_.startX = start.x;
        state_.startY = start.y;
        state_.state = 1;
        state_.window = window;
        state_.startLeft = rect.left;
        state_.startTop = rect.top;
    }
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;

    // A press on the caption holds the thread until the mouse moves, or until we stop.
    POINT now = start;
    (void)Platform::GetCursorPos(&now);
    while (now.x == start.x && now.y == start.y) {
        if (!wait_(MousePollMs)) {
            SetIdle();
            return;
        }
        (void)Platform::GetCursorPos(&now);
    }

    RECT after{};
    (void)Platform::GetWindowRect(window, &after);
    // The size is compared with the one taken before the wait: 800 x 600 that has become 810 x 600
    // ends the drag, while a changed position alone lets it go on.
    if (after.right - after.left != width || after.bottom - after.top != height) {
        SetIdle(); // resized by a border, not moved
        return;
    }
    if (ReleasedBeforeMove()) {
        SetIdle();
        return;
    }
    const int direction = Advance(now, true);
    // If the window has not moved yet, the state stays 1, the direction is ignored and a later
    // Step tries again.
    if (Current().state == 2) {
        OpenPanel(window, start, direction);
    }

    std::shared_ptr<IWindowTracker> tracker = CurrentWindowTracker();
    if (tracker) {
        // SWP_NOMOVE makes the two zeros irrelevant: the window takes back its restore size where
        // it stands, even if the panel has not opened yet.
        if (std::optional<RECT> restore = tracker->RestoreRectOf(window)) {
            (void)Platform::SetWindowPos(window, nullptr, 0, 0, restore->right - restore->left,
                                         restore->bottom - restore->top, SWP_NOMOVE | SWP_NOZORDER);
        }
        if (std::shared_ptr<ISendToPanel> panel = tracker->SendToPanel()) {
            panel->SetDraggedWindow(window);
        }
    }
}

void WindowDrag::OpenPanel(HWND window, POINT cursor, int direction)
{
    std::shared_ptr<ISendToPanel> panel = CurrentPanel();
    if (!panel) {
        return;
    }
    (void)Platform::SendMessage(panel->MessageWindow(), ISendToPanel::BuildPanelMessage, 0, 0);
    panel->SetDraggedWindow(window);
    panel->PlaceNearCursor(cursor, direction);
    panel->Show(true);
}

void WindowDrag::Step()
{
    const State drag = Current();
    if (drag.state == -1) {
        return;
    }
    POINT p{};
    (void)Platform::GetCursorPos(&p);
    // Here p is the plain cursor position; only the path through Advance pushes it further.
    if (drag.state == 2) {
        if (std::shared_ptr<ISendToPanel> panel = CurrentPanel()) {
            panel->FollowCursor(p);
            panel->TrackDrag(p);
        }
        return;
    }
    const int direction = Advance(p, false);
    if (Current().state == 2) {
        OpenPanel(drag.window, p, direction);
    }
}

void WindowDrag::End(HWND window)
{
    // Going idle first makes any later Step do nothing. The rest runs even when Start had already
    // ended the drag, as after a resize.
    SetIdle();
    if (std::shared_ptr<IWindowTracker> tracker = CurrentWindowTracker()) {
        if (std::shared_ptr<ISendToPanel> panel = tracker->SendToPanel()) {
            panel->Show(false);
        }
        tracker->DropOnPanel(window);
        tracker->ForgetIfMoved(window);
    }
}

// Moves the state to 2 once the window has left its start corner, and pushes p on by factor times
// the distance travelled. The direction adds 1 for right and 2 for down: from (100, 100) to (110,
// 90) with factor 1 it is 1, and p becomes (120, 80). The mutex is held throughout, so nothing in
// here may call Current or SetIdle.
int WindowDrag::Advance(POINT& p, bool pressed)
{
    std::lock_guard lock(mutex_);
    // Both axes must be under the threshold to stop here; with a threshold of 1 that means the
    // cursor is exactly at its start.
    if (std::abs(state_.startX - p.x) < state_.threshold && std::abs(state_.startY - p.y) < state_.threshold) {
        return pressed ? 3 : -1;
    }
    if (Platform::IsWindow(state_.window)) {
        RECT rect{};
        (void)Platform::GetWindowRect(state_.window, &rect);
        if (rect.left != state_.startLeft || rect.top != state_.startTop) {
            state_.state = 2;
        }
        if (state_.state != 2) {
            return -1;
        }
    } else {
        state_.state = 2;
    }
    const int direction = (state_.startX < p.x ? 1 : 0) + (state_.startY < p.y ? 2 : 0);
    p.x += (p.x - state_.startX) * state_.factor;
    p.y += (p.y - state_.startY) * state_.factor;
    return direction;
}

} // namespace Lumira
