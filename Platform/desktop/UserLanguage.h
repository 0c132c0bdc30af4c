// The user's and the system's default language ids. Both are 0x0409 unless a
// test or the environment ("NORVIK_USER_LANGID", "NORVIK_SYSTEM_LANGID", hex)
// says otherwise.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>

namespace Platform {

using LANGID = WORD;

LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();

// nullopt returns to the environment's (or the default) language.
void SetUserLanguageForTest(std::optional<LANGID> user);
void SetSystemLanguageForTest(std::optional<LANGID> system);

} // namespace Platform
