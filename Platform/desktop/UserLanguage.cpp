/*
 * Answers each language id from the value a test stored, else from the environment, read afresh on
 * each call, else with the default.
 */
#include "Platform/desktop/UserLanguage.h"

#include <atomic>
#include <cstdlib>
#include <string>

namespace Platform {

namespace {

constexpr LANGID DefaultLanguage = 0x0409;
// Negative: not set by a test.
std::atomic<int> g_user{-1};
std::atomic<int> g_system{-1};

LANGID FromEnvironment(const char* name)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return DefaultLanguage;
    }
    char* end = nullptr;
    // The whole text must be hex and fit 16 bits: "0407" gives 0x0407, while "0407x" and "12345"
    // give the default.
    const unsigned long value = std::strtoul(text, &end, 16);
    return end != nullptr && *end == '\0' && value <= 0xFFFF ? static_cast<LANGID>(value) : DefaultLanguage;
}

} // namespace

LANGID GetUserDefaultLangID()
{
    const int set = g_user.load();
    return set >= 0 ? static_cast<LANGID>(set) : FromEnvironment("NORVIK_USER_LANGID");
}

LANGID GetSystemDefaultLangID()
{
    const int set = g_system.load();
    return set >= 0 ? static_cast<LANGID>(set) : FromEnvironment("NORVIK_SYSTEM_LANGID");
}

// A LANGID is unsigned, so even 0 counts as set and only nullopt stores the negative mark.
void SetUserLanguageForTest(std::optional<LANGID> user) { g_user.store(user ? *user : -1); }
void SetSystemLanguageForTest(std::optional<LANGID> system) { g_system.store(system ? *system : -1); }

} // namespace Platform
