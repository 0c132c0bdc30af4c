// A window that shows HTML pages, as a presenter drives it.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class IGui {
public:
    virtual ~IGui() = default;

    virtual HWND GetHwnd() = 0;
    // False only when there is no page document; a function the page lacks is only traced.
    virtual bool CallScript(const std::string& function, const std::vector<std::string>& args) = 0;
    // The zoom afterwards; 0 only asks.
    virtual std::int32_t Zoom(std::int32_t percent) = 0;
};

} // namespace Lumira
