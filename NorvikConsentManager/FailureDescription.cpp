/*
 * Turns a captured exception into text by throwing it again and letting the catch clauses sort it
 * by type. Both functions are noexcept, as they serve code that is already handling a failure; if
 * building the text fails too, they return an empty string.
 */
#include "NorvikConsentManager/FailureDescription.h"

#include "Platform/winrt/HResultError.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace NorvikConsentManager {
namespace {

// Typeid on a reference gives the object's real type, so an std::invalid_argument caught as
// std::exception is still named as itself.
std::string KindOf(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free as the deleter; if demangling
    // fails, the raw name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

} // namespace

std::string DescribeFailure(const std::exception_ptr& failure) noexcept
{
    try {
        // Rethrowing a null pointer is undefined, so it is answered first.
        if (!failure)
            return "unknown exception";
        // The inner try sorts the failure; the outer one catches what building the text may throw.
        // HResultError derives from std::exception, so its clause must come first or the code
        // would be lost.
        try {
            std::rethrow_exception(failure);
        } catch (const Platform::HResultError& error) {
            // "0x", eight digits and the terminator take 11 of the 16 characters.
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(error.Code()));
            return KindOf(error) + " (" + code + "): " + error.what();
        } catch (const std::exception& error) {
            return KindOf(error) + ": " + error.what();
        } catch (...) {
            return "unknown exception";
        }
    } catch (...) {
        return {};
    }
}

std::string FailureMessage(const std::exception_ptr& failure) noexcept
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        // Copying the message can run out of memory, and an exception leaving a noexcept function
        // would end the process.
        try {
            return error.what();
        } catch (...) {
        }
    } catch (...) {
    }
    return {};
}

} // namespace NorvikConsentManager
