// A bound command whose action takes the command parameter. Like
// DelegateCommand it holds its target weakly: once the target is gone,
// Execute does nothing and CanExecute answers false; while it lives the
// command can always execute. CanExecuteChanged subscriptions are tokens,
// safe from any thread.
#pragma once

#include "Platform/core/EventSource.h"

#include <any>
#include <concepts>
#include <functional>
#include <memory>

namespace Norvik::AmporaClient::Helpers {

class CommandHandler {
public:
    // `action` is called as action(target, parameter).
    template <class Target, class Action>
        requires std::invocable<Action&, Target&, const std::any&>
    CommandHandler(std::weak_ptr<Target> target, Action action)
        : target_(target), action_([target, action = std::move(action)](const std::any& parameter) mutable {
              if (const auto alive = target.lock()) {
                  std::invoke(action, *alive, parameter);
              }
          })
    {
    }

    bool CanExecute(const std::any& = {}) const { return !target_.expired(); }
    void Execute(const std::any& parameter = {}) const { action_(parameter); }

    [[nodiscard]] Platform::EventToken AddCanExecuteChanged(std::function<void(const CommandHandler&)> handler)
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
    std::function<void(const std::any&)> action_;
    Platform::EventSource<const CommandHandler&> canExecuteChanged_;
};

} // namespace Norvik::AmporaClient::Helpers
