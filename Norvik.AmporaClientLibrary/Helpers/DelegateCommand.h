// The command a view model gives its page for a bound action. It holds its
// target weakly: a page may keep a command after its view model is gone, and
// then Execute does nothing and CanExecute answers false. While the target
// lives the command is always enabled, Execute runs the handler once on it
// (kept alive for the call), and the parameter is ignored.
// CanExecuteChanged subscriptions are tokens, safe from any thread.
#pragma once

#include "Platform/core/EventSource.h"

#include <any>
#include <concepts>
#include <functional>
#include <memory>

namespace Norvik::AmporaClientLibrary::Helpers {

class DelegateCommand {
public:
    // `handler` is called as handler(target): a member function such as
    // &ViewModel::Apply, or a callable taking the target.
    template <class Target, class Handler>
        requires std::invocable<Handler&, Target&>
    DelegateCommand(std::weak_ptr<Target> target, Handler handler)
        : target_(target),
          handler_([target, handler = std::move(handler)]() mutable {
              if (const auto alive = target.lock()) {
                  std::invoke(handler, *alive);
              }
          }),
          isEnabled_(true)
    {
    }

    bool IsEnabled() const { return isEnabled_; }
    bool CanExecute(const std::any& = {}) const { return isEnabled_ && !target_.expired(); }
    void Execute(const std::any& = {}) const { handler_(); }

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
    std::weak_ptr<const void> target_;
    std::function<void()> handler_;
    bool isEnabled_;
    Platform::EventSource<const DelegateCommand&> canExecuteChanged_;
};

} // namespace Norvik::AmporaClientLibrary::Helpers
