// What every command a view model binds to its page shares: the target held
// weakly (a page may keep a command after its view model is gone), the action
// run on the target, kept alive for the call, only while it lives, and
// CanExecuteChanged raised with the command as sender. Subscriptions are
// tokens, safe from any thread. Pages bind it as a command (ICommand).
#pragma once

#include "Platform/core/EventSource.h"
#include "Platform/xaml/Command.h"

#include <functional>
#include <memory>
#include <utility>

namespace Norvik::AmporaClientLibrary::Helpers {

// `Command` is the command class itself; `Args` what its action takes after the target.
template <class Command, class... Args>
class BoundCommand : public Platform::Xaml::ICommand {
public:
    [[nodiscard]] Platform::EventToken AddCanExecuteChanged(std::function<void(const Command&)> handler)
    {
        return canExecuteChanged_.Add(std::move(handler));
    }
    // Nothing without a subscriber.
    void OnCanExecuteChanged() const
    {
        if (canExecuteChanged_.HasHandlers()) {
            canExecuteChanged_.Raise(static_cast<const Command&>(*this));
        }
    }

protected:
    // `action` is called as action(target, args...).
    template <class Target, class Action>
    BoundCommand(std::weak_ptr<Target> target, Action action)
        : target_(target), action_([target, action = std::move(action)](Args... args) mutable {
              if (const auto alive = target.lock()) {
                  std::invoke(action, *alive, args...);
              }
          })
    {
    }

    bool TargetAlive() const { return !target_.expired(); }
    void Run(Args... args) const { action_(args...); }

private:
    std::weak_ptr<const void> target_;
    std::function<void(Args...)> action_;
    Platform::EventSource<const Command&> canExecuteChanged_;
};

} // namespace Norvik::AmporaClientLibrary::Helpers
