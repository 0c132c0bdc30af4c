// The HRESULT a runtime call threw, for tests that expect a failure code.
#pragma once

#include "Platform/winrt/HResultError.h"

#include <functional>

namespace Platform::WinRT::Testing {

// S_OK when `action` returns normally.
inline HRESULT CodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const HResultError& error) {
        return error.Code();
    }
    return S_OK;
}

} // namespace Platform::WinRT::Testing
