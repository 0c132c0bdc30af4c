/*
 * Carries out partition messages on one worker thread, routing each by its number to a handler
 * that drives the current manager and tracker. Start publishes the tracker, launches the thread
 * and installs a post listener that wakes it; Run drains the queue until it is empty or a stop is
 * asked. A post made by a handler runs at once, nested on the same thread, up to a depth limit.
 * Stop withdraws the holders and the listener, then joins, leaving the rest queued. `mutex_`
 * guards the thread and tracker, the signal's own mutex its flags.
 */
#include "Vistrel/partition/dispatch/DPMsgDispatcher.h"

#include "Vistrel/partition/data/CustomGridSaveRequest.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/IPartitionManager.h"
#include "Vistrel/partition/IWindowTracker.h"
#include "Vistrel/partition/layout/FractionRect.h"
#include "Vistrel/partition/WindowChecks.h"
#include "Vistrel/partition/windows/ISendToPanel.h"

#include "Platform/core/Clock.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/Window.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace Lumira {

namespace {

// Posts nested deeper than this wait for the thread's loop instead.
constexpr int kMaxNesting = 16;

HWND WindowOf(std::uint64_t bits)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(bits));
}

// These three carry their window in `extra`; the other handlers that need one take it from
// `param1`.
bool IsWindowEvent(std::uint32_t message)
{
    return message == DP_MSG_WINDOW_MOVED || message == DP_MSG_MOVE_SIZE_START || message == DP_MSG_MOVE_SIZE_END;
}

bool IsFollowable(HWND window)
{
    return Platform::IsWindow(window) && !WindowChecks::IsUntrackableWindow(window);
}

// While set, Start does nothing. A process reset clears it.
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

// The drag code pauses through Wait, so a stop cuts its pauses short.
DPMsgDispatcher::DPMsgDispatcher() : drag_([this](std::uint32_t ms) { return Wait(ms); }) {}

DPMsgDispatcher::~DPMsgDispatcher()
{
    Stop();
}

void DPMsgDispatcher::Start(Hooks hooks)
{
    if (Held()) {
        return;
    }
    // IsRunning locks `mutex_` itself, so it is called before the lock is taken. Making the
    // tracker and its panel also happens with the mutex free.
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
        // A Start while the thread runs keeps the running thread and its hooks; the listener is
        // just set again and another start message posted.
        if (!thread_.joinable()) {
            hooks_ = std::move(hooks);
            {
                std::lock_guard signalLock(signal_->mutex);
                signal_->stop = false;
                // Messages queued while stopped are carried out first.
                signal_->pending = true;
            }
            // Done before the thread exists, so the worker cannot be using the drag state.
            drag_.Reset(hooks_.serviceKeyState);
            thread_ = std::thread([this] { Run(); });
        }
    }
    PartitionMessageQueue::SetPostListener([signal = signal_] {
        bool onWorker = false;
        {
            std::lock_guard lock(signal->mutex);
            // The worker's id is cleared when Run ends, and an empty id equals no running
            // thread's.
            onWorker = std::this_thread::get_id() == signal->worker;
            signal->pending = true;
        }
        // `depth` is read without the lock because it is reached on the worker thread alone.
        // Sixteen nested posts run at once; the seventeenth stays queued, and `pending` makes the
        // loop come back for it.
        if (onWorker && signal->depth < kMaxNesting) {
            signal->owner->CarryOutNextNow();
            return;
        }
        signal->wake.notify_all();
    });
    // No route handles this message, so CarryOut drops it.
    PartitionMessageQueue::Post({DP_MSG_STARTED, 0, 0, 0});
}

// Both members are moved out under the lock, so a second Stop finds nothing to do. It must not be
// called from a handler: the worker cannot join itself.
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
    // Removed before the stop flag is set, so later posts are queued without signalling a thread
    // that is ending.
    PartitionMessageQueue::SetPostListener(nullptr);
    {
        // Set under the mutex, so the worker cannot miss it between testing the flags and going to
        // sleep.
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

DPMsgDispatcher::DragState DPMsgDispatcher::Drag() const { return drag_.Current(); }

bool DPMsgDispatcher::Stopping() const
{
    std::lock_guard lock(signal_->mutex);
    return signal_->stop;
}

// Takes whichever message the queue gives next, which need not be the one just posted. The depth
// is raised around the handler so that its own posts count as nested.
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
        // Set before the first message, so a post from a handler is recognised as coming from the
        // worker.
        std::lock_guard lock(signal_->mutex);
        signal_->worker = std::this_thread::get_id();
        signal_->owner = this;
    }
    for (;;) {
        {
            std::unique_lock lock(signal_->mutex);
            signal_->wake.wait(lock, [this] { return signal_->stop || signal_->pending; });
            // Tested before `pending`, so a stop wins over waiting messages. The owner is cleared
            // with the id, as both are meaningless once the thread ends.
            if (signal_->stop) {
                signal_->worker = std::thread::id();
                signal_->owner = nullptr;
                return;
            }
            // Cleared before the queue is drained: a post that arrives meanwhile sets it again and
            // costs at most one empty pass. Clearing it afterwards could lose that post.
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

// True when the whole time has passed, false when a stop ended it. Posts signal the same
// condition, but the predicate looks at the stop flag alone, so they do not shorten the wait.
bool DPMsgDispatcher::Wait(std::uint32_t ms)
{
    std::unique_lock lock(signal_->mutex);
    return !Platform::GetClock().WaitFor(lock, signal_->wake, Platform::Milliseconds(ms),
                                         [this] { return signal_->stop; });
}

DPMsgDispatcher::Handler DPMsgDispatcher::HandlerOf(std::uint32_t message)
{
    struct Route {
        std::uint32_t message;
        Handler handler;
    };
    // Two handlers appear twice, SnapWindow and PlaceWindow; they look at the message number again
    // to tell their variants apart.
    static constexpr Route routes[] = {
        {DP_MSG_APPLY_LAYOUT, &DPMsgDispatcher::ApplyLayout},
        {DP_MSG_HIDE_GRIDS, &DPMsgDispatcher::HideGrids},
        {DP_MSG_SHOW_GRIDS, &DPMsgDispatcher::ShowGrids},
        {DP_MSG_ACTIVATE_WINDOW, &DPMsgDispatcher::ActivateWindow},
        {DP_MSG_PREVIEW_CELL, &DPMsgDispatcher::PreviewCell},
        {DP_MSG_SNAP_WINDOW, &DPMsgDispatcher::SnapWindow},
        {DP_MSG_SNAP_WINDOW_FULL, &DPMsgDispatcher::SnapWindow},
        {DP_MSG_SEND_TO_PANEL, &DPMsgDispatcher::SendToPanel},
        {DP_MSG_PREVIEW_RECT, &DPMsgDispatcher::PreviewRect},
        {DP_MSG_SNAP_TO_NEW_CELL, &DPMsgDispatcher::PlaceWindow},
        {DP_MSG_PLACE_AT_FRACTION, &DPMsgDispatcher::PlaceWindow},
        {DP_MSG_SAVE_CUSTOM_GRIDS, &DPMsgDispatcher::SaveCustomGrids},
        {DP_MSG_DELAY, &DPMsgDispatcher::Delay},
        {DP_MSG_MOVE_SIZE_START, &DPMsgDispatcher::MoveSizeStart},
        {DP_MSG_WINDOW_MOVED, &DPMsgDispatcher::WindowMoved},
        {DP_MSG_MOVE_SIZE_END, &DPMsgDispatcher::MoveSizeEnd},
        {DP_MSG_DISPLAYS_CHANGED, &DPMsgDispatcher::DisplaysChanged},
    };
    for (const Route& route : routes) {
        if (route.message == message) {
            return route.handler;
        }
    }
    return nullptr;
}

void DPMsgDispatcher::CarryOut(const PartitionMessage& message)
{
    // The window may have closed while its event was queued, so it is checked now and not when
    // posted.
    if (IsWindowEvent(message.message) && !IsFollowable(WindowOf(message.extra))) {
        return;
    }
    const Handler handler = HandlerOf(message.message);
    if (handler == nullptr) {
        return; // no handler: dropped
    }
    (this->*handler)(message, Targets{CurrentPartitionManager(), CurrentWindowTracker()});
}

void DPMsgDispatcher::ApplyLayout(const PartitionMessage& message, const Targets& to)
{
    const auto display = static_cast<std::uint32_t>(message.param1);
    // Goes through a signed type so that a negative layout survives: all bits set becomes -1.
    const int layout = static_cast<int>(static_cast<std::int64_t>(message.param2));
    if (to.manager && to.manager->ApplyLayout(display, layout, 0) && to.tracker) {
        // The panel's picture of the screen follows its new cells.
        if (std::shared_ptr<ISendToPanel> panel = to.tracker->SendToPanel()) {
            panel->UpdateScreenSlot(display, layout);
        }
    }
}

void DPMsgDispatcher::HideGrids(const PartitionMessage& message, const Targets& to)
{
    if (to.manager) {
        to.manager->CloseGrids(static_cast<std::uint32_t>(message.param1), message.param2 != 0);
    }
}

void DPMsgDispatcher::ShowGrids(const PartitionMessage& message, const Targets& to)
{
    if (to.manager) {
        to.manager->OpenGrids(static_cast<std::uint32_t>(message.param1), message.param2 != 0);
    }
}

void DPMsgDispatcher::ActivateWindow(const PartitionMessage& message, const Targets& to)
{
    if (to.tracker) {
        to.tracker->ActivateWindow(WindowOf(message.param1));
    }
}

void DPMsgDispatcher::PreviewCell(const PartitionMessage& message, const Targets& to)
{
    if (to.manager) {
        // Cell 0 stands for no cell, so the second argument is then false.
        const auto cell = static_cast<std::uint32_t>(message.param2);
        to.manager->PreviewCell(cell, cell != 0, WindowOf(message.param1));
    }
}

void DPMsgDispatcher::SnapWindow(const PartitionMessage& message, const Targets& to)
{
    HWND window = WindowOf(message.param1);
    // The preview goes before the window moves, and the panel is hidden after the snap.
    if (to.manager) {
        to.manager->HidePreview();
    }
    if (to.tracker) {
        to.tracker->SnapToCell(window, static_cast<std::uint32_t>(message.param2),
                               message.message == DP_MSG_SNAP_WINDOW_FULL);
        if (std::shared_ptr<ISendToPanel> panel = to.tracker->SendToPanel()) {
            panel->Show(false);
        }
    }
    // Runs even when there was no tracker to snap the window.
    if (hooks_.snapped) {
        hooks_.snapped(window);
    }
}

void DPMsgDispatcher::SendToPanel(const PartitionMessage& message, const Targets& to)
{
    if (to.tracker) {
        to.tracker->ShowSendToPanel(message.param2 == 1, WindowOf(message.param1));
    }
    // A `param2` of 1 shows the panel; any other value hides it and takes the preview away with
    // it.
    if (message.param2 != 1 && to.manager) {
        to.manager->HidePreview();
    }
}

void DPMsgDispatcher::PreviewRect(const PartitionMessage& message, const Targets& to)
{
    // The rectangle is taken before the manager is tested, so it is freed even when nobody can
    // show it.
    if (const std::unique_ptr<FractionRect> where = TakeFromMessage(message.param2); where && to.manager) {
        to.manager->PreviewFraction(static_cast<std::uint32_t>(where->display), where->x, where->y, where->width,
                                    where->height, WindowOf(message.param1));
    }
}

void DPMsgDispatcher::PlaceWindow(const PartitionMessage& message, const Targets& to)
{
    // Ours to free, whoever carries it out.
    const std::unique_ptr<FractionRect> where = TakeFromMessage(message.param2);
    if (!to.tracker || !where) {
        return;
    }
    HWND window = WindowOf(message.param1);
    if (message.message == DP_MSG_SNAP_TO_NEW_CELL) {
        to.tracker->SnapToNewCell(window, *where);
    } else {
        (void)to.tracker->PlaceAtFraction(window, *where);
    }
}

void DPMsgDispatcher::SaveCustomGrids(const PartitionMessage& message, const Targets& to)
{
    // Taken out whether or not a manager is there, so the table never keeps it.
    if (const std::unique_ptr<CustomGridSaveRequest> request = TakeCustomGridSave(message.param1)) {
        if (to.manager) {
            to.manager->ApplySavedCustomGrids(*request);
        }
    }
}

void DPMsgDispatcher::Delay(const PartitionMessage& message, const Targets&)
{
    // The limit is applied in 64 bits before the cast; otherwise 4294967301 would shrink to 5. The
    // result is ignored because Run checks for a stop before taking the next message.
    if (message.param1 != 0) {
        (void)Wait(static_cast<std::uint32_t>(std::min<std::uint64_t>(message.param1, MaxDelayMs)));
    }
}

void DPMsgDispatcher::MoveSizeStart(const PartitionMessage& message, const Targets&)
{
    drag_.Start(WindowOf(message.extra));
}

// The window in the message serves the check in CarryOut alone; the step works on the drag already
// started.
void DPMsgDispatcher::WindowMoved(const PartitionMessage&, const Targets&) { drag_.Step(); }

void DPMsgDispatcher::MoveSizeEnd(const PartitionMessage& message, const Targets&)
{
    drag_.End(WindowOf(message.extra));
}

// The order matters: old grids are closed, the tracker remaps its snapped displays, the areas are
// refreshed and each display gets its layout again. Windows are snapped last, when the new cells
// exist, and the panel is rebuilt after them.
void DPMsgDispatcher::DisplaysChanged(const PartitionMessage&, const Targets&)
{
    // This holds up the whole thread, so other messages wait too. A stop during the wait leaves
    // everything as it was.
    if (!Wait(DisplayChangeSettleMs)) {
        return;
    }
    // Looked up after the wait: the holders may have changed during it.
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
            // Without the hook each display gets layout 0.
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
