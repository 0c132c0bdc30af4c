// The command a view model gives its page for a bound action. It holds its
// target weakly: a page may keep a command after its view model is gone, and
// then Execute does nothing and CanExecute answers false. While the target
// lives the command is always enabled, Execute runs the handler once on it
// (kept alive for the call), and the parameter is ignored.
// CanExecuteChanged subscriptions are tokens, safe from any thread.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/BoundCommand.h"

#include <any>
#include <concepts>
#include <memory>
#include <utility>

namespace Norvik::AmporaClientLibrary::Helpers {

class DelegateCommand : public BoundCommand<DelegateCommand> {
public:
    // `handler` is called as handler(target): a member function such as
    // &ViewModel::Apply, or a callable taking the target.
    template <class Target, class Handler>
        requires std::invocable<Handler&, Target&>
    DelegateCommand(std::weak_ptr<Target> target, Handler handler)
        : BoundCommand<DelegateCommand>(std::move(target), std::move(handler)), isEnabled_(true)
    {
    }

    bool IsEnabled() const { return isEnabled_; }
    bool CanExecute(const std::any& = {}) const override { return isEnabled_ && TargetAlive(); }
    void Execute(const std::any& = {}) const override { Run(); }

private:
    bool isEnabled_;
};

} // namespace Norvik::AmporaClientLibrary::Helpers
