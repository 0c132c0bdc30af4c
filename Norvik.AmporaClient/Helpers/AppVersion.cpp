/*
 * Passes the client library's version text through a digit substitution that applies only under
 * the UI language "ar".
 */
#include "Norvik.AmporaClient/Helpers/AppVersion.h"

#include "Norvik.AmporaClientLibrary/Helpers/AppVersion.h"
#include "Platform/winrt/ApplicationLanguages.h"

namespace Norvik::AmporaClient::Helpers {

std::string AppVersion::GetAppVersion()
{
    return ConvertToArabic(AmporaClientLibrary::Helpers::AppVersion::GetAppVersion());
}

// The language is read on each call. Dots and other bytes are copied unchanged, so "1.20" keeps
// its dot and gets three two-byte digits.
std::string AppVersion::ConvertToArabic(std::string_view text)
{
    if (Platform::WinRT::CurrentUITwoLetterLanguageName() != "ar") {
        return std::string(text);
    }
    std::string converted;
    // A digit grows from one byte to two, so twice the input length is the upper bound.
    converted.reserve(text.size() * 2);
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            // U+06F0 + d in UTF-8: 0xDB, 0xB0 + d.
            converted += static_cast<char>(0xDB);
            converted += static_cast<char>(0xB0 + (c - '0'));
        } else {
            converted += c;
        }
    }
    return converted;
}

} // namespace Norvik::AmporaClient::Helpers
