// Base of the arguments of system events.
#pragma once

namespace Lumira {

class SystemEventArgs {
public:
    virtual ~SystemEventArgs() = default;
};

} // namespace Lumira
