// The command a view model gives its page for a bound action: always
// enabled, Execute runs the handler once, the parameter is ignored.
// CanExecuteChanged subscriptions are tokens, safe from any thread.
#pragma once

#include "Platform/core/EventSource.h"

#include <any>
#include <functional>

namespace Norvik::AmporaClientLibrary::Helpers {

class DelegateCommand {
public:
    using SimpleEventHandler = std::function<void()>;

    explicit DelegateCommand(SimpleEventHandler handler) : handler_(std::move(handler)), isEnabled_(true) {}

    bool IsEnabled() const { return isEnabled_; }
    bool CanExecute(const std::any& = {}) const { return isEnabled_; }
    void Execute(const std::any& = {}) const
    {
        if (handler_) {
            handler_();
        }
    }

    [[nodiscard]] Platform::EventToken AddCanExecuteChanged(std::function<void(const DelegateCommand&)> handler)
    {
        return canExecuteChanged_.Add(std::move(handler));
    }
    // Raised with the command as sender; nothing without a subscriber.
    void OnCanExecuteChanged() const
    {
        if (canExecuteChanged_.HasHandlers()) {
            canExecuteChanged_.Raise(*this);
        }
    }

private:
    SimpleEventHandler handler_;
    bool isEnabled_;
    Platform::EventSource<const DelegateCommand&> canExecuteChanged_;
};

} // namespace Norvik::AmporaClientLibrary::Helpers
