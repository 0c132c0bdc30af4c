#include "Vistrel/partition/dispatch/DPMsgDispatcher.h"

#include "Platform/core/Clock.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/KeyState.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Vistrel/partition/data/CustomGridSaveRequest.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/IPartitionManager.h"
#include "Vistrel/partition/IWindowTracker.h"
#include "Vistrel/partition/layout/FractionRect.h"
#include "Vistrel/partition/WindowChecks.h"
#include "Vistrel/partition/windows/ISendToPanel.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>

namespace Lumira {

namespace {

constexpr int kVkLButton = 0x01;
// Posts nested deeper than this wait for the thread's loop instead.
constexpr int kMaxNesting = 16;

HWND WindowOf(std::uint64_t bits)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(bits));
}

bool IsWindowEvent(std::uint32_t message)
{
    return message == DP_MSG_WINDOW_MOVED || message == DP_MSG_MOVE_SIZE_START || message == DP_MSG_MOVE_SIZE_END;
}

bool IsFollowable(HWND window)
{
    return Platform::IsWindow(window) && !WindowChecks::IsUntrackableWindow(window);
}

std::atomic<bool>& Held()
{
    static std::atomic<bool> held{false};
    static const bool registered = (Platform::RegisterProcessReset([] { held = false; }), true);
    (void)registered;
    return held;
}

} // namespace

void DPMsgDispatcher::SetHeldForTest(bool held)
{
    Held() = held;
}

DPMsgDispatcher::~DPMsgDispatcher()
{
    Stop();
}

void DPMsgDispatcher::Start(Hooks hooks)
{
    if (Held()) {
        return;
    }
    if (!IsRunning() && hooks.makeTracker) {
        // Published before the thread runs, so the first message finds it.
        std::shared_ptr<IWindowTracker> tracker = hooks.makeTracker();
        if (tracker) {
            SetCurrentWindowTracker(tracker);
            if (std::shared_ptr<ISendToPanel> panel = tracker->SendToPanel()) {
                panel->Create();
            }
        }
        std::lock_guard lock(mutex_);
        tracker_ = std::move(tracker);
    }
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            hooks_ = std::move(hooks);
            {
                std::lock_guard signalLock(signal_->mutex);
                signal_->stop = false;
                // Messages queued while stopped are carried out first.
                signal_->pending = true;
            }
            drag_ = DragState{};
            thread_ = std::thread([this] { Run(); });
        }
    }
    PartitionMessageQueue::SetPostListener([signal = signal_] {
        bool onWorker = false;
        {
            std::lock_guard lock(signal->mutex);
            onWorker = std::this_thread::get_id() == signal->worker;
            signal->pending = true;
        }
        if (onWorker && signal->depth < kMaxNesting) {
            signal->owner->CarryOutNextNow();
            return;
        }
        signal->wake.notify_all();
    });
    PartitionMessageQueue::Post({DP_MSG_STARTED, 0, 0, 0});
}

void DPMsgDispatcher::Stop()
{
    std::thread worker;
    std::shared_ptr<IWindowTracker> tracker;
    {
        std::lock_guard lock(mutex_);
        worker = std::move(thread_);
        tracker = std::move(tracker_);
    }
    // First nobody finds them: the menu, the grid windows and the panel ask the holders.
    if (tracker) {
        if (std::shared_ptr<IPartitionManager> manager = tracker->PartitionManager()) {
            ClearCurrentPartitionManager(manager.get());
        }
        ClearCurrentWindowTracker(tracker.get());
    }
    if (!worker.joinable()) {
        return;
    }
    PartitionMessageQueue::SetPostListener(nullptr);
    {
        std::lock_guard lock(signal_->mutex);
        signal_->stop = true;
    }
    signal_->wake.notify_all();
    worker.join();
}

bool DPMsgDispatcher::IsRunning() const
{
    std::lock_guard lock(mutex_);
    return thread_.joinable();
}

DPMsgDispatcher::DragState DPMsgDispatcher::Drag() const
{
    std::lock_guard lock(mutex_);
    return drag_;
}

bool DPMsgDispatcher::Stopping() const
{
    std::lock_guard lock(signal_->mutex);
    return signal_->stop;
}

void DPMsgDispatcher::CarryOutNextNow()
{
    if (std::optional<PartitionMessage> message = PartitionMessageQueue::TakeOne()) {
        ++signal_->depth;
        CarryOut(*message);
        --signal_->depth;
    }
}

void DPMsgDispatcher::Run()
{
    {
        std::lock_guard lock(signal_->mutex);
        signal_->worker = std::this_thread::get_id();
        signal_->owner = this;
    }
    for (;;) {
        {
            std::unique_lock lock(signal_->mutex);
            signal_->wake.wait(lock, [this] { return signal_->stop || signal_->pending; });
            if (signal_->stop) {
                signal_->worker = std::thread::id();
                signal_->owner = nullptr;
                return;
            }
            signal_->pending = false;
        }
        // One message at a time, so a stop leaves the rest queued.
        while (!Stopping()) {
            std::optional<PartitionMessage> message = PartitionMessageQueue::TakeOne();
            if (!message) {
                break;
            }
            CarryOut(*message);
        }
    }
}

bool DPMsgDispatcher::Wait(std::uint32_t ms)
{
    std::unique_lock lock(signal_->mutex);
    return !Platform::GetClock().WaitFor(lock, signal_->wake, Platform::Milliseconds(ms),
                                         [this] { return signal_->stop; });
}

void DPMsgDispatcher::CarryOut(const PartitionMessage& message)
{
    if (IsWindowEvent(message.message) && !IsFollowable(WindowOf(message.extra))) {
        return;
    }
    std::shared_ptr<IPartitionManager> manager = CurrentPartitionManager();
    std::shared_ptr<IWindowTracker> tracker = CurrentWindowTracker();
    const auto display = static_cast<std::uint32_t>(message.param1);
    switch (message.message) {
    case DP_MSG_APPLY_LAYOUT: {
        const int layout = static_cast<int>(static_cast<std::int64_t>(message.param2));
        if (manager && manager->ApplyLayout(display, layout, 0) && tracker) {
            // The panel's picture of the screen follows its new cells.
            if (std::shared_ptr<ISendToPanel> panel = tracker->SendToPanel()) {
                panel->UpdateScreenSlot(display, layout);
            }
        }
        break;
    }
    case DP_MSG_HIDE_GRIDS:
        if (manager) {
            manager->CloseGrids(display, message.param2 != 0);
        }
        break;
    case DP_MSG_SHOW_GRIDS:
        if (manager) {
            manager->OpenGrids(display, message.param2 != 0);
        }
        break;
    case DP_MSG_ACTIVATE_WINDOW:
        if (tracker) {
            tracker->ActivateWindow(WindowOf(message.param1));
        }
        break;
    case DP_MSG_PREVIEW_CELL:
        if (manager) {
            const auto cell = static_cast<std::uint32_t>(message.param2);
            manager->PreviewCell(cell, cell != 0, WindowOf(message.param1));
        }
        break;
    case DP_MSG_SNAP_WINDOW:
    case DP_MSG_SNAP_WINDOW_FULL: {
        HWND window = WindowOf(message.param1);
        if (manager) {
            manager->HidePreview();
        }
        if (tracker) {
            tracker->SnapToCell(window, static_cast<std::uint32_t>(message.param2),
                                message.message == DP_MSG_SNAP_WINDOW_FULL);
            if (std::shared_ptr<ISendToPanel> panel = tracker->SendToPanel()) {
                panel->Show(false);
            }
        }
        if (hooks_.snapped) {
            hooks_.snapped(window);
        }
        break;
    }
    case DP_MSG_SEND_TO_PANEL:
        if (tracker) {
            tracker->ShowSendToPanel(message.param2 == 1, WindowOf(message.param1));
        }
        if (message.param2 != 1 && manager) {
            manager->HidePreview();
        }
        break;
    case DP_MSG_PREVIEW_RECT:
        if (const std::unique_ptr<FractionRect> where = TakeFromMessage(message.param2); where && manager) {
            manager->PreviewFraction(static_cast<std::uint32_t>(where->display), where->x, where->y, where->width,
                                     where->height, WindowOf(message.param1));
        }
        break;
    case DP_MSG_SNAP_TO_NEW_CELL:
    case DP_MSG_PLACE_AT_FRACTION: {
        // Ours to free, whoever carries it out.
        const std::unique_ptr<FractionRect> where = TakeFromMessage(message.param2);
        if (tracker && where) {
            HWND window = WindowOf(message.param1);
            if (message.message == DP_MSG_SNAP_TO_NEW_CELL) {
                tracker->SnapToNewCell(window, *where);
            } else {
                (void)tracker->PlaceAtFraction(window, *where);
            }
        }
        break;
    }
    case DP_MSG_SAVE_CUSTOM_GRIDS:
        // Taken out whether or not a manager is there, so the table never keeps it.
        if (const std::unique_ptr<CustomGridSaveRequest> request = TakeCustomGridSave(message.param1)) {
            if (manager) {
                manager->ApplySavedCustomGrids(*request);
            }
        }
        break;
    case DP_MSG_DELAY:
        if (message.param1 != 0) {
            Wait(static_cast<std::uint32_t>(std::min<std::uint64_t>(message.param1, MaxDelayMs)));
        }
        break;
    case DP_MSG_MOVE_SIZE_START:
        DragStart(WindowOf(message.extra));
        break;
    case DP_MSG_WINDOW_MOVED:
        DragStep();
        break;
    case DP_MSG_MOVE_SIZE_END:
        DragEnd(WindowOf(message.extra));
        break;
    case DP_MSG_DISPLAYS_CHANGED:
        DisplaysChanged();
        break;
    default:
        break; // no handler: dropped
    }
}

void DPMsgDispatcher::DragStart(HWND window)
{
    POINT start{};
    (void)Platform::GetCursorPos(&start);
    RECT rect{};
    (void)Platform::GetWindowRect(window, &rect);
    {
        std::lock_guard lock(mutex_);
        drag_.startX = start.x;
        drag_.startY = start.y;
        drag_.state = 1;
        drag_.window = window;
        drag_.startLeft = rect.left;
        drag_.startTop = rect.top;
    }
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;

    // A press on the caption holds the thread until the mouse moves, or until we stop.
    POINT now = start;
    (void)Platform::GetCursorPos(&now);
    while (now.x == start.x && now.y == start.y) {
        if (!Wait(MousePollMs)) {
            std::lock_guard lock(mutex_);
            drag_.state = -1;
            return;
        }
        (void)Platform::GetCursorPos(&now);
    }

    RECT after{};
    (void)Platform::GetWindowRect(window, &after);
    const auto idle = [this] {
        std::lock_guard lock(mutex_);
        drag_.state = -1;
    };
    if (after.right - after.left != width || after.bottom - after.top != height) {
        idle(); // resized by a border, not moved
        return;
    }
    SHORT button = Platform::GetAsyncKeyState(kVkLButton);
    if (button == 0 && hooks_.serviceKeyState) {
        // This process may not see the input (an elevated window in front); the display service's view decides then.
        std::int16_t answer = 0;
        if (hooks_.serviceKeyState(kVkLButton, answer)) {
            button = answer;
        }
    }
    if (button != 0 && (static_cast<unsigned short>(button) & 0x8000u) == 0) {
        idle();
        return;
    }
    const int direction = StepDrag(now, true);
    if (Drag().state == 2) {
        OpenPanelForDrag(window, start, direction);
    }

    std::shared_ptr<IWindowTracker> tracker = CurrentWindowTracker();
    if (tracker) {
        if (std::optional<RECT> restore = tracker->RestoreRectOf(window)) {
            (void)Platform::SetWindowPos(window, nullptr, 0, 0, restore->right - restore->left,
                                         restore->bottom - restore->top, SWP_NOMOVE | SWP_NOZORDER);
        }
        if (std::shared_ptr<ISendToPanel> panel = tracker->SendToPanel()) {
            panel->SetDraggedWindow(window);
        }
    }
}

void DPMsgDispatcher::OpenPanelForDrag(HWND window, POINT cursor, int direction)
{
    std::shared_ptr<IWindowTracker> tracker = CurrentWindowTracker();
    std::shared_ptr<ISendToPanel> panel = tracker ? tracker->SendToPanel() : nullptr;
    if (!panel) {
        return;
    }
    (void)Platform::SendMessage(panel->MessageWindow(), ISendToPanel::BuildPanelMessage, 0, 0);
    panel->SetDraggedWindow(window);
    panel->PlaceNearCursor(cursor, direction);
    panel->Show(true);
}

void DPMsgDispatcher::DragStep()
{
    const DragState drag = Drag();
    if (drag.state == -1) {
        return;
    }
    POINT p{};
    (void)Platform::GetCursorPos(&p);
    if (drag.state == 2) {
        std::shared_ptr<IWindowTracker> tracker = CurrentWindowTracker();
        if (std::shared_ptr<ISendToPanel> panel = tracker ? tracker->SendToPanel() : nullptr) {
            panel->FollowCursor(p);
            panel->TrackDrag(p);
        }
        return;
    }
    const int direction = StepDrag(p, false);
    if (Drag().state == 2) {
        OpenPanelForDrag(drag.window, p, direction);
    }
}

void DPMsgDispatcher::DragEnd(HWND window)
{
    {
        std::lock_guard lock(mutex_);
        drag_.state = -1;
    }
    if (std::shared_ptr<IWindowTracker> tracker = CurrentWindowTracker()) {
        if (std::shared_ptr<ISendToPanel> panel = tracker->SendToPanel()) {
            panel->Show(false);
        }
        tracker->DropOnPanel(window);
        tracker->ForgetIfMoved(window);
    }
}

int DPMsgDispatcher::StepDrag(POINT& p, bool pressed)
{
    std::lock_guard lock(mutex_);
    if (std::abs(drag_.startX - p.x) < drag_.threshold && std::abs(drag_.startY - p.y) < drag_.threshold) {
        return pressed ? 3 : -1;
    }
    if (Platform::IsWindow(drag_.window)) {
        RECT rect{};
        (void)Platform::GetWindowRect(drag_.window, &rect);
        if (rect.left != drag_.startLeft || rect.top != drag_.startTop) {
            drag_.state = 2;
        }
        if (drag_.state != 2) {
            return -1;
        }
    } else {
        drag_.state = 2;
    }
    const int direction = (drag_.startX < p.x ? 1 : 0) + (drag_.startY < p.y ? 2 : 0);
    p.x += (p.x - drag_.startX) * drag_.factor;
    p.y += (p.y - drag_.startY) * drag_.factor;
    return direction;
}

void DPMsgDispatcher::DisplaysChanged()
{
    if (!Wait(DisplayChangeSettleMs)) {
        return;
    }
    std::shared_ptr<IPartitionManager> manager = CurrentPartitionManager();
    std::shared_ptr<IWindowTracker> tracker = CurrentWindowTracker();
    if (manager) {
        manager->CloseGrids(0, false);
    }
    if (tracker) {
        tracker->RemapSnappedDisplays();
    }
    if (manager) {
        manager->RefreshDisplayAreas();
        for (std::uint32_t index : manager->DisplayIndexes()) {
            manager->ApplyLayout(index, hooks_.layoutTypeOf ? hooks_.layoutTypeOf(index) : 0, 0);
        }
    }
    if (tracker) {
        tracker->ResnapAll(0);
        tracker->RebuildDisplayLabels();
        if (std::shared_ptr<ISendToPanel> panel = tracker->SendToPanel()) {
            panel->Rebuild();
            panel->Redraw();
        }
    }
}

} // namespace Lumira
