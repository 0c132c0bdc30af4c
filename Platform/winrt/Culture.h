// The culture stand-in: the cultures the system formats and parses in, the
// process's current culture (en-US unless set) and culture-aware comparison.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

struct DateTimeFormatInfo {
    std::string ShortDatePattern; // standard pattern "d"
    std::string ShortTimePattern; // "t"
    std::string LongTimePattern;  // "T"
    std::string DateSeparator;    // what "/" in a pattern stands for
    std::string TimeSeparator;    // what ":" in a pattern stands for
    std::string AMDesignator;
    std::string PMDesignator;
};

struct NumberFormatInfo {
    std::string NumberDecimalSeparator;
    std::string NumberGroupSeparator;
};

class CultureInfo {
public:
    // "" for the invariant culture, else e.g. "en-US".
    const std::string& Name() const { return name_; }
    // "en", "de", "fi"; "iv" for the invariant culture.
    const std::string& TwoLetterLanguageName() const { return language_; }
    const DateTimeFormatInfo& DateTimeFormat() const { return dateTime_; }
    const NumberFormatInfo& NumberFormat() const { return number_; }

    // Letter case ignored. The cultures known here fold case alike (ASCII and
    // Latin-1 letters), so the comparison is the same for all of them.
    bool EqualsIgnoreCase(std::string_view a, std::string_view b) const;
    int CompareIgnoreCase(std::string_view a, std::string_view b) const;

    static const CultureInfo& Invariant();
    // Known names: "", "en-US", "de-DE", "fi-FI", "id-ID", "he" (letter case ignored).
    // nullptr for any other name.
    static const CultureInfo* Find(std::string_view name);

    CultureInfo(std::string name, std::string language, DateTimeFormatInfo dateTime, NumberFormatInfo number);

private:
    std::string name_;
    std::string language_;
    DateTimeFormatInfo dateTime_;
    NumberFormatInfo number_;
};

// The process's current culture; en-US at start.
const CultureInfo& CurrentCulture();
// False (and nothing changes) for a name Find does not know.
[[nodiscard]] bool SetCurrentCulture(std::string_view name);

} // namespace Platform
