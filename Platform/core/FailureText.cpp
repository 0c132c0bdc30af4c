/*
 * Words an exception as one line of text and writes it to the debug output; in WriteFailure a null
 * pointer means the message is withheld.
 */
#include "Platform/core/FailureText.h"

#include "Platform/core/DebugOutput.h"

namespace Platform {

std::string FailureText(std::string_view what, const std::exception_ptr& error)
{
    std::string text(what);
    try {
        if (error) {
            // Rethrowing lets the handlers below sort the stored exception by type.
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

namespace Detail {

void WriteFailure(std::string_view what, const std::exception_ptr& error)
{
    OutputDebugText(error ? FailureText(what, error) : std::string(what) + " failed (message withheld)");
}


} // namespace Detail


} // namespace Platform
