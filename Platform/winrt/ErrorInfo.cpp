/*
 * Carries failures between C++ exceptions and HRESULT codes. On the way out,
 * OriginateCurrentException turns the exception into a code and leaves its message in a per-thread
 * slot; on the way in, ThrowIfFailed empties that slot and throws again. Both must run on the same
 * thread for the message to survive.
 */
#include "Platform/winrt/ErrorInfo.h"

#include "Platform/core/ProcessReset.h"

#include <exception>
#include <new>
#include <utility>

namespace Platform::WinRT {

namespace {
thread_local std::optional<ErrorInfo> t_errorInfo;
// Only the resetting thread's is reached: the test's own, which lives on.
const bool g_errorInfoReset = (RegisterProcessReset([] { t_errorInfo.reset(); }), true);

std::string GenericMessage(HRESULT code)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "Failure 0x";
    const auto bits = static_cast<std::uint32_t>(code);
    // Highest four bits first and leading zeros kept, so 0x80004005 gives "Failure 0x80004005."
    for (int shift = 28; shift >= 0; shift -= 4)
        text += digits[(bits >> shift) & 0xF];
    return text + ".";
}
} // namespace

bool RoOriginateError(HRESULT code, std::string_view message)
{
    if (SUCCEEDED(code))
        return false;
    t_errorInfo = ErrorInfo{code, std::string(message)};
    return true;
}

std::optional<ErrorInfo> GetRestrictedErrorInfo()
{
    return std::exchange(t_errorInfo, std::nullopt);
}

void ThrowHResult(HRESULT code, std::string message)
{
    throw HResultError(code, message);
}

void ThrowIfFailed(HRESULT code)
{
    if (SUCCEEDED(code))
        return;
    // Taken even when the codes differ, so an old message cannot attach itself to a later failure.
    auto info = GetRestrictedErrorInfo();
    if (info && info->code == code)
        throw HResultError(code, info->message);
    throw HResultError(code, GenericMessage(code));
}

HResultError CurrentExceptionAsHResultError()
{
    // Rethrows to sort by type; with no exception being handled, this ends the process.
    // std::bad_alloc must be caught before its base std::exception, or it would become E_FAIL.
    try {
        throw;
    } catch (const HResultError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return HResultError(E_OUTOFMEMORY, "Not enough memory.");
    } catch (const std::exception& error) {
        return HResultError(E_FAIL, error.what());
    } catch (...) {
        return HResultError(E_FAIL, "Unexpected failure.");
    }
}

HRESULT OriginateCurrentException() noexcept
{
    try {
        HResultError error = CurrentExceptionAsHResultError();
        RoOriginateError(error.Code(), error.what());
        return error.Code();
    } catch (...) {
        // Too little memory to record the error: its code alone says it.
        return E_OUTOFMEMORY;

    }
}

} // namespace Platform::WinRT
