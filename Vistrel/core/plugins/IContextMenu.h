// What the core asks of the context-menu plug-in (PluginIds::ContextMenu).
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
