// The interface of the test activation library (TestComponent.cpp).
#pragma once

#include "Platform/winrt/Inspectable.h"

#include <cstdint>

namespace Platform::WinRT::Testing {

inline constexpr char16_t TestWidgetClassName[] = u"Test.Widget";

struct ITestWidget : IInspectable {
    static constexpr GUID IID{0x3C1F7A52, 0x0D4B, 0x4E8A, {0x8B, 0x61, 0x27, 0x52, 0x9E, 0x14, 0xC0, 0x3D}};
    virtual std::int32_t Answer() = 0;

protected:
    ~ITestWidget() = default;
};

} // namespace Platform::WinRT::Testing
