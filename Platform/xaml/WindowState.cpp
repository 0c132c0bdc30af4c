#include "Platform/xaml/WindowState.h"

#include "Platform/core/ProcessReset.h"

namespace Platform::Xaml {

WindowState& WindowStateOfProcess()
{
    static WindowState state;
    static const bool registered = (RegisterProcessReset([] {
                                        std::shared_ptr<Dispatcher> dispatcher;
                                        {
                                            std::lock_guard lock(state.mutex);
                                            state.bounds = Rect{0, 0, 1280, 800};
                                            state.cursor = CoreCursorType::Arrow;
                                            state.waitShows = 0;
                                            state.openDialog = nullptr;
                                            dispatcher = std::move(state.dispatcher);
                                        }
                                        // Dropped work may close dialogs, which take the lock.
                                        if (dispatcher)
                                            dispatcher->Stop();
                                    }),
                                    true);
    (void)registered;
    return state;
}

} // namespace Platform::Xaml
