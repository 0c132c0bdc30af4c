// The one language resource library of the process, "resource-<code>.dll"
// beside the executable, loaded as data. Every string, icon and dialog is
// taken from it; the executable's own resources stand in when it is missing.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>

namespace Lumira {

// At start-up: the code is "LangIdOverride", else the user's override code.
void LoadLanguageLibrary();
// When the Windows language changes: the user's language code, unless a
// "LangIdOverride" is stored, which keeps its language.
void LoadResourceLibrary();
// The loaded library; null when none is (the executable's resources serve).
HMODULE GetLanguageLibrary();
// The path last tried ("" before the first load).
std::string LanguageLibraryPath();
void FreeLanguageLibrary();

} // namespace Lumira
