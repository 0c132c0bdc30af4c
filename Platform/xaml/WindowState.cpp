#include "Platform/xaml/WindowState.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/xaml/Element.h"

namespace Platform::Xaml {

namespace {

// Empties the state; what the dropped work runs may use the window again.
void Clear(WindowState& state)
{
    std::shared_ptr<Dispatcher> dispatcher;
    std::shared_ptr<Element> content;
    {
        std::lock_guard lock(state.mutex);
        state.bounds = Rect{0, 0, 1280, 800};
        state.cursor = CoreCursorType::Arrow;
        state.waitShows = 0;
        state.openDialog = nullptr;
        dispatcher = std::move(state.dispatcher);
        content = std::move(state.content);
        state.activations = 0;
    }
    state.sizeChanged.Clear();
    state.treeChanged.Clear();
    // The pages go outside the lock: their handlers may use the window.
    content.reset();
    // Dropped work may close dialogs, which take the lock.
    if (dispatcher)
        dispatcher->Stop();
}

} // namespace

// At the process's end, work the dispatcher drops may resume a task that asks
// for the window's dispatcher: it is stopped while still held here, so that
// task gets the stopped one, never one being destroyed or one made anew.
WindowState::~WindowState()
{
    std::shared_ptr<Dispatcher> held;
    {
        std::lock_guard lock(mutex);
        held = dispatcher;
    }
    if (held)
        held->Stop();
}

WindowState& WindowStateOfProcess()
{
    static WindowState state;
    static const bool registered = (RegisterProcessReset([] { Clear(state); }), true);
    (void)registered;
    return state;
}

void NoteTreeChanged() { WindowStateOfProcess().treeChanged.Raise(); }

void WakeWindowThread()
{
    auto& state = WindowStateOfProcess();
    std::shared_ptr<Dispatcher> dispatcher;
    {
        std::lock_guard lock(state.mutex);
        // The copy keeps the dispatcher alive through Wake even if a reset drops the state's own
        // pointer meanwhile.
        dispatcher = state.dispatcher;
    }
    if (dispatcher)
        dispatcher->Wake();
}

} // namespace Platform::Xaml
