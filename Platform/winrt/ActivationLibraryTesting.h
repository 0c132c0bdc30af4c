// Test helpers for an activation library as a caller meets it: registered in
// the activation manifest and loaded by the runtime.
#pragma once

#include "Platform/winrt/ActivationFactory.h"

#include <initializer_list>
#include <string>

namespace Platform::WinRT::Testing {

// Writes the activation manifest with every class name registered to `library`.
void RegisterInManifest(const std::string& library, std::initializer_list<const char*> classNames);

// Expects the dynamic symbol table of `library` to export exactly its two
// entry points, read from the file: any other function or object a caller
// could bind to fails the test by name.
void ExpectOnlyEntryPointsExported(const std::string& library);

// The entry point of the copy of `library` the runtime loaded; null, and a test
// failure, when the runtime has not loaded it.
DllCanUnloadNowFunction LoadedCanUnloadNow(const std::string& library);

} // namespace Platform::WinRT::Testing
