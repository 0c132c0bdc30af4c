/*
 * Formats a time of day in the short style of one culture, chosen once at construction from a list
 * of languages. The constructor passes the list through Resolve and keeps a pointer to the first
 * match; Clock and Format then read that culture, which must outlive the formatter.
 */
#include "Platform/winrt/DateTimeFormatter.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/DateTimeFormat.h"
#include "Platform/winrt/HResultError.h"

namespace Platform::WinRT {
namespace {

const CultureInfo* Resolve(std::string_view language)
{
    if (language.empty())
        return nullptr;
    if (const auto* culture = CultureInfo::Find(language))
        return culture;
    // Reached when Find does not know the text as a name: "de" matches de-DE by its two-letter
    // code, while "US" matches none and yields null.
    for (const char* name : {"en-US", "de-DE", "fi-FI", "id-ID", "he"})
        if (const auto* culture = CultureInfo::Find(name);
            culture && EqualsIgnoreCase(culture->TwoLetterLanguageName(), language))
            return culture;
    return nullptr;
}

} // namespace

DateTimeFormatter::DateTimeFormatter(std::string_view formatTemplate, const std::vector<std::string>& languages)
    : culture_(&CurrentCulture())
{
    if (formatTemplate != "shorttime")
        throw HResultError(E_INVALIDARG, "The parameter is incorrect: " + std::string(formatTemplate));
    for (const auto& language : languages)
        if (const auto* culture = Resolve(language)) {
            culture_ = culture;
            break;
        }
}

std::string_view DateTimeFormatter::Clock() const
{
    // The search is case-sensitive: "h:mm tt" gives the twelve-hour clock, "HH:mm" the other.
    const auto& pattern = culture_->DateTimeFormat().ShortTimePattern;
    return pattern.find('h') != std::string::npos ? ClockIdentifiers::TwelveHour : ClockIdentifiers::TwentyFourHour;
}

std::string DateTimeFormatter::Format(const LocalDateTime& value) const
{
    return FormatDateTime(value, "t", *culture_);
}

} // namespace Platform::WinRT
