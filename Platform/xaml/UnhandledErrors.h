// The road of an error nothing caught to the running application's
// UnhandledException (Application.h); internal to the XAML stand-in.
#pragma once

#include <exception>

namespace Platform::Xaml {

// True when an application is running and a handler of its UnhandledException
// marked the error handled.
bool ReportUnhandledError(std::exception_ptr error);

} // namespace Platform::Xaml
