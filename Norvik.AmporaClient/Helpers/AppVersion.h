// The application's version text: the package's version (the system's one
// version) as "major.minor.build.revision", in extended Arabic-Indic digits
// when the UI language is Arabic.
#pragma once

#include <string>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

class AppVersion {
public:
    // Outside a package it throws the platform's failure.
    static std::string GetAppVersion();
    // Under the UI language "ar", each digit '0'..'9' becomes U+06F0..U+06F9;
    // any other text, and any other language, stays as it is.
    static std::string ConvertToArabic(std::string_view text);
};

} // namespace Norvik::AmporaClient::Helpers
