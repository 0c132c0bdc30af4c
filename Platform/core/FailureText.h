// One wording for a failure that is logged instead of passed on, so every
// swallowed exception leaves the same kind of line in the debug output.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

namespace Platform {

// "<what> failed: <message>" for a std::exception, otherwise
// "<what> failed with an unknown exception".
std::string FailureText(std::string_view what, const std::exception_ptr& error);

namespace Detail {

void WriteFailure(std::string_view what, const std::exception_ptr& error);

template <class Part>
void AppendPart(std::string& text, const Part& part)
{
    if constexpr (std::is_integral_v<Part>) {
        text += std::to_string(part);
    } else {
        text += std::string_view(part);
    }
}

} // namespace Detail

// Writes the FailureText of the exception being handled to the debug output.
// `what` is joined here from its parts (texts and integers), so building it
// cannot throw out of a catch block. Only inside a catch block; never throws.
template <class... Parts>
void LogCaughtException(const Parts&... what) noexcept
{
    try {
        std::string text;
        (Detail::AppendPart(text, what), ...);
        Detail::WriteFailure(text, std::current_exception());
    } catch (...) {
        // Out of memory while logging: there is nowhere left to say it.
    }
}

// The same without the exception's message, where it may quote a secret (a
// request that carries a setup password): "<what> failed (message withheld)".
template <class... Parts>
void LogCaughtExceptionWithoutMessage(const Parts&... what) noexcept
{
    try {
        std::string text;
        (Detail::AppendPart(text, what), ...);
        Detail::WriteFailure(text, nullptr);
    } catch (...) {
        // Out of memory while logging: there is nowhere left to say it.
    }
}


} // namespace Platform
