// A bound command whose action takes the command parameter. Like
// DelegateCommand it holds its target weakly: once the target is gone,
// Execute does nothing and CanExecute answers false; while it lives the
// command can always execute. CanExecuteChanged subscriptions are tokens,
// safe from any thread.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/BoundCommand.h"

#include <any>
#include <concepts>
#include <memory>
#include <utility>

namespace Norvik::AmporaClient::Helpers {

class CommandHandler : public AmporaClientLibrary::Helpers::BoundCommand<CommandHandler, const std::any&> {
public:
    // `action` is called as action(target, parameter).
    template <class Target, class Action>
        requires std::invocable<Action&, Target&, const std::any&>
    CommandHandler(std::weak_ptr<Target> target, Action action)
        : BoundCommand<CommandHandler, const std::any&>(std::move(target), std::move(action))
    {
    }

    bool CanExecute(const std::any& = {}) const override { return TargetAlive(); }
    void Execute(const std::any& parameter = {}) const override { Run(parameter); }
};

} // namespace Norvik::AmporaClient::Helpers
