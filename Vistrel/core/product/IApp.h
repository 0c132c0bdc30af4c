// The application object as the product and the plug-ins see it.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string_view>

namespace Lumira {

class IApp {
public:
    // Handle kinds of GetHandle.
    static constexpr std::int32_t MainWindowHandle = 1;
    static constexpr std::int32_t SecondWindowHandle = 2;

    virtual ~IApp() = default;

    // Unused slots: 0 and nothing.
    virtual std::int32_t Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual void Exit() = 0;
    // Kinds 1 and 2 fill `handle` and answer true; other kinds leave it alone.
    virtual bool GetHandle(std::int32_t kind, HWND& handle) = 0;
    virtual bool PostTrayMenuCommand(std::int32_t flag) = 0;
    virtual bool ShowBalloon(std::string_view title, std::string_view text, std::uint32_t timeoutMs) = 0;
    virtual bool PostShowCommand(std::int32_t flag) = 0;
};

} // namespace Lumira
