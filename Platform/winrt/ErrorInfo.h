// Error information of the Windows Runtime: a failing HRESULT travels with a
// message. Inside C++ code it is an HResultError; at a C entry point the code
// is returned and the message is recorded for the calling thread.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/winrt/HResultError.h"

#include <optional>
#include <string>
#include <string_view>

namespace Platform::WinRT {

struct ErrorInfo {
    HRESULT code = S_OK;
    std::string message;
};

// Records `message` for `code` as the calling thread's error information,
// replacing what was there. False (nothing recorded) for a success code.
bool RoOriginateError(HRESULT code, std::string_view message);

// Takes the calling thread's error information, leaving none.
std::optional<ErrorInfo> GetRestrictedErrorInfo();

[[noreturn]] void ThrowHResult(HRESULT code, std::string message);

// Nothing for a success code; otherwise throws HResultError with the thread's
// recorded message when it belongs to that code (a generic text otherwise).
void ThrowIfFailed(HRESULT code);

// Inside a catch block: the exception being handled as an HResultError.
// HResultError stays as it is, std::bad_alloc becomes E_OUTOFMEMORY, any other
// exception E_FAIL with its message.
HResultError CurrentExceptionAsHResultError();

// Inside a catch block at a C entry point: records the exception's message for
// the thread and returns its code.
HRESULT OriginateCurrentException() noexcept;

} // namespace Platform::WinRT
