#include "Platform/core/FailureText.h"

#include "Platform/core/DebugOutput.h"

namespace Platform {

std::string FailureText(std::string_view what, const std::exception_ptr& error)
{
    std::string text(what);
    try {
        if (error) {
            std::rethrow_exception(error);
        }
        text += " failed with no exception";
    } catch (const std::exception& e) {
        text += " failed: ";
        text += e.what();
    } catch (...) {
        text += " failed with an unknown exception";
    }
    return text;
}

void LogCaughtException(std::string_view what) noexcept
{
    try {
        OutputDebugText(FailureText(what, std::current_exception()));
    } catch (...) {
        // Out of memory while logging: there is nowhere left to say it.
    }
}

} // namespace Platform
