// The builder behind the context-menu plug-in.
#pragma once

#include <cstdint>

namespace Lumira {

class IContextMenuBuilder {
public:
    virtual ~IContextMenuBuilder() = default;

    virtual void BuildMenu() = 0;
    virtual void PublishEmptyMenu() = 0;
    virtual void SetOwnerWindow(std::uint64_t window) = 0;
};

} // namespace Lumira
