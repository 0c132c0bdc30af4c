// The application's languages: the user's preferred languages (test-set,
// "en-US" at start) and the application's primary language override (empty
// when none). The resources use the override when set, else the first
// preferred language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform::WinRT {

class ApplicationLanguages {
public:
    static std::string PrimaryLanguageOverride();
    static void PrimaryLanguageOverride(std::string_view language);
    // The user's preferred languages, most preferred first.
    static std::vector<std::string> Languages();
};

void SetPreferredLanguagesForTest(std::vector<std::string> languages);

// The language resources are looked up in now.
std::string CurrentResourceLanguage();

// The two-letter language of the current UI culture, which follows the
// resource language: "ar" for "ar-SA", "en" for "en-US" (lower case).
std::string CurrentUITwoLetterLanguageName();

} // namespace Platform::WinRT
