// What the core asks of the context-menu plug-in (plug-in id 10).
#pragma once

#include <cstdint>

namespace Lumira {

class IContextMenu {
public:
    virtual ~IContextMenu() = default;

    virtual void Refresh() = 0;
    virtual void SetOwnerWindow(std::uint64_t window) = 0;
};

} // namespace Lumira
