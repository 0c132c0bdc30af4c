// What a bound command is to the elements that run it: `Command="{Binding X}"`
// on a clickable element, or an event trigger's action, reads one of these
// from the view model and runs it with the element's command parameter when
// it can execute. The parameter reaches it as a text, a switch, a number or
// the bound object (std::shared_ptr<ObservableObject>), empty for none.
#pragma once

#include <any>

namespace Platform::Xaml {

class ICommand {
public:
    virtual ~ICommand() = default;
    virtual bool CanExecute(const std::any& parameter) const = 0;
    virtual void Execute(const std::any& parameter) const = 0;
};

} // namespace Platform::Xaml
