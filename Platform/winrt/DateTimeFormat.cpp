/*
 * Turns local date-times into text and back by .NET-style patterns, and also reads loosely written
 * dates and times without a pattern. FormatDateTime and ParseDateTimeExact both run the pattern
 * through Tokenize, so they refuse the same patterns: a bad one throws std::invalid_argument,
 * while text that does not match gives nullopt. The parsers move a Scanner along the text and
 * gather numbers in Fields, whose Resolve fills what is missing, settles the 12-hour clock and
 * checks the result. ParseDateTime uses no pattern and reaches the same Resolve through
 * ParseLenientDate and ParseLenientTime.
 */
#include "Platform/winrt/DateTimeFormat.h"

#include "Platform/core/Text.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace Platform {
namespace {

// One step of a pattern. Field tokens use letter and count, Literal tokens use literal, and the
// two separators carry nothing, as their text comes from the culture when the token is used.
struct Token {
    enum class Kind { Field, DateSeparator, TimeSeparator, Literal };
    Kind kind = Kind::Literal;
    char letter = 0; // d M y H h m s f F t
    int count = 0;
    std::string literal;
};

[[noreturn]] void BadPattern(std::string_view pattern)
{
    throw std::invalid_argument("unsupported date and time pattern: \"" + std::string(pattern) + "\"");
}

// Reads the first character, so the pattern must not be empty. Tokenize sends one-character
// patterns here, which means a lone custom letter such as "H" is refused, while "%H" has two
// characters and is read as a field.
std::string ExpandStandard(std::string_view pattern, const CultureInfo& culture)
{
    const auto& info = culture.DateTimeFormat();
    switch (pattern[0]) {
    case 'd': return info.ShortDatePattern;
    case 't': return info.ShortTimePattern;
    case 'T': return info.LongTimePattern;
    case 'g': return info.ShortDatePattern + " " + info.ShortTimePattern;
    case 'G': return info.ShortDatePattern + " " + info.LongTimePattern;
    // Quoted so that the culture's separators do not replace these: the time keeps its ":" even in
    // fi-FI, whose own separator is a full stop.
    case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    default: BadPattern(pattern);
    }
}

int RepeatCount(std::string_view pattern, std::size_t at)
{
    std::size_t end = at;
    while (end < pattern.size() && pattern[end] == pattern[at]) {
        ++end;
    }
    return static_cast<int>(end - at);
}

// Joins neighbouring literal text into one token: the pieces of "'T'-" become the single literal
// "T-".
void AddLiteral(std::vector<Token>& tokens, std::string_view text)
{
    if (!tokens.empty() && tokens.back().kind == Token::Kind::Literal) {
        tokens.back().literal += text;
        return;
    }
    Token token;
    token.literal = std::string(text);
    tokens.push_back(std::move(token));
}

// Reads one field at `at`; a lone custom letter after '%' counts once.
std::size_t AddField(std::vector<Token>& tokens, std::string_view pattern, std::size_t at, bool single)
{
    const char letter = pattern[at];
    const int count = single ? 1 : RepeatCount(pattern, at);
    switch (letter) {
    case 'd':
    case 'M':
        if (count > 2) {
            BadPattern(pattern); // day and month names
        }
        break;
    case 'f':
    case 'F':
        // Ticks is handled as a seven-digit fraction of a second, so an eighth digit would have
        // nothing to show.
        if (count > 7) {
            BadPattern(pattern);
        }
        break;
    case 'y':
        // Nine digits give at most 999999999, which still fits the int that a parsed year is
        // stored in.
        if (count > 9) {
            BadPattern(pattern);
        }
        break;
    case 'H':
    case 'h':
    case 'm':
    case 's':
    case 't':
        break;
    default:
        BadPattern(pattern);
    }
    Token token;
    token.kind = Token::Kind::Field;
    token.letter = letter;
    // Longer runs of these letters mean the same as two, but the return below steps over the whole
    // run: "HHHH" gives count 2 and moves on by four.
    token.count = (letter == 'H' || letter == 'h' || letter == 'm' || letter == 's' || letter == 't')
                      ? std::min(count, 2)
                      : count;
    tokens.push_back(std::move(token));
    return at + static_cast<std::size_t>(count);
}

std::vector<Token> Tokenize(std::string_view pattern, const CultureInfo& culture)
{
    if (pattern.empty()) {
        BadPattern(pattern);
    }
    // The pattern becomes a view of this string, so it has to live as long as the loop; the tokens
    // copy their literals and do not depend on it.
    std::string expanded;
    if (pattern.size() == 1) {
        expanded = ExpandStandard(pattern, culture);
        pattern = expanded;
    }

    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        switch (c) {
        case 'd': case 'M': case 'y': case 'H': case 'h': case 'm': case 's': case 'f': case 'F': case 't':
            i = AddField(tokens, pattern, i, false);
            break;
        case 'g': case 'z': case 'K': // eras and time zones
            // BadPattern does not return, so control cannot fall into the next case.
            BadPattern(pattern);
        case ':':
            tokens.push_back({Token::Kind::TimeSeparator, 0, 0, {}});
            ++i;
            break;
        case '/':
            tokens.push_back({Token::Kind::DateSeparator, 0, 0, {}});
            ++i;
            break;
        case '\'':
        case '"': {
            // Only the quote character that opened the text closes it; the other kind is plain
            // text. A backslash takes the next character as it stands, so an escaped quote does
            // not end the text.
            std::string text;
            std::size_t j = i + 1;
            for (; j < pattern.size() && pattern[j] != c; ++j) {
                if (pattern[j] == '\\') {
                    if (++j == pattern.size()) {
                        BadPattern(pattern);
                    }
                }
                text += pattern[j];
            }
            if (j == pattern.size()) {
                BadPattern(pattern);
            }
            AddLiteral(tokens, text);
            i = j + 1;
            break;
        }
        // Lets one letter stand as a custom field: "%d" is the day, while "d" alone is the
        // standard short date. The letter counts once, so "%dd" makes two day fields and prints
        // day 5 as "55".
        case '%':
            if (i + 1 == pattern.size() || pattern[i + 1] == '%') {
                BadPattern(pattern);
            }
            if (pattern[i + 1] == ':' || pattern[i + 1] == '/') {
                ++i; // read as the separator on the next turn
                break;
            }
            i = AddField(tokens, pattern, i + 1, true);
            break;
        case '\\':
            if (i + 1 == pattern.size()) {
                BadPattern(pattern);
            }
            AddLiteral(tokens, pattern.substr(i + 1, 1));
            i += 2;
            break;
        default:
            // Works byte by byte; AddLiteral puts the bytes of a multi-byte character together
            // again.
            AddLiteral(tokens, pattern.substr(i, 1));
            ++i;
            break;
        }
    }
    return tokens;
}

// Fills with zeros on the left and never cuts: at width 2, 5 gives "05" and 123 stays "123".
std::string Padded(long long value, int width)
{
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    }
    return digits;
}

// Gives 1 when n is zero. The callers here pass 0 to 7, far from overflowing.
long long PowerOfTen(int n)
{
    long long result = 1;
    while (n-- > 0) {
        result *= 10;
    }
    return result;
}

// The window runs from 1950 to 2049: 49 becomes 2049 and 50 becomes 1950.
int TwoDigitYear(int yy)
{
    return yy < 50 ? 2000 + yy : 1900 + yy;
}

} // namespace

std::string FormatDateTime(const LocalDateTime& value, std::string_view pattern, const CultureInfo& culture)
{
    const auto& info = culture.DateTimeFormat();
    std::string out;
    for (const Token& token : Tokenize(pattern, culture)) {
        switch (token.kind) {
        case Token::Kind::Literal: out += token.literal; continue;
        case Token::Kind::DateSeparator: out += info.DateSeparator; continue;
        case Token::Kind::TimeSeparator: out += info.TimeSeparator; continue;
        case Token::Kind::Field: break;
        }
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int hour12 = value.Hour % 12 == 0 ? 12 : value.Hour % 12;
        const std::string& designator = value.Hour < 12 ? info.AMDesignator : info.PMDesignator;
        switch (token.letter) {
        case 'd': out += Padded(value.Day, token.count); break;
        case 'M': out += Padded(value.Month, token.count); break;
        case 'y':
            // One or two letters show the year within its century: 2005 is "5" under "y" and "05"
            // under "yy", but "2005" under "yyyy".
            out += token.count <= 2 ? Padded(value.Year % 100, token.count) : Padded(value.Year, token.count);
            break;
        case 'H': out += Padded(value.Hour, token.count); break;
        case 'h': out += Padded(hour12, token.count); break;
        case 'm': out += Padded(value.Minute, token.count); break;
        case 's': out += Padded(value.Second, token.count); break;
        // Cuts rather than rounds: Ticks 1234567 under "fff" is divided by 10000 and gives "123".
        case 'f': out += Padded(value.Ticks / PowerOfTen(7 - token.count), token.count); break;
        case 'F': {
            std::string digits = Padded(value.Ticks / PowerOfTen(7 - token.count), token.count);
            // Unlike 'f', trailing zeros go: Ticks 1200000 under "FFF" gives "120" first and then
            // "12".
            while (!digits.empty() && digits.back() == '0') {
                digits.pop_back();
            }
            if (digits.empty() && !out.empty() && out.back() == '.') {
                out.pop_back(); // no dangling decimal point before an empty fraction
            }
            out += digits;
            break;
        }
        case 't':
            if (token.count == 1) {
                out += designator.substr(0, designator.empty() ? 0 : 1);
            } else {
                out += designator;
            }
            break;
        default: break;
        }
    }
    return out;
}

namespace {

// A cursor over text it only views, so the text must outlive it. A read either succeeds and moves
// the cursor or fails and leaves it where it was, and the position never passes the end. Copying a
// Scanner saves a position, which ParseLenientTime uses to back out of optional parts.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }
    std::string_view Rest() const { return text_.substr(pos_); }

    // The digit count travels with the value because "05" and "5" are equal as numbers, yet a
    // fraction is scaled by its width and a lenient date tells a year by it.
    struct Read {
        long long value;
        int digits;
    };

    // Between minDigits and maxDigits decimal digits.
    std::optional<Read> Digits(int minDigits, int maxDigits)
    {
        long long value = 0;
        int count = 0;
        // Stops at maxDigits even when more digits follow, which is how "20240131" splits under
        // "yyyyMMdd".
        while (count < maxDigits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
            ++count;
        }
        // With minDigits 0 this cannot fail and may read nothing, which the 'F' field relies on.
        if (count < minDigits) {
            pos_ -= static_cast<std::size_t>(count);
            return std::nullopt;
        }
        return Read{value, count};
    }

    // substr clips at the end of the text, so a rest that is too short simply compares unequal.
    bool Literal(std::string_view expected)
    {
        if (text_.substr(pos_, expected.size()) != expected) {
            return false;
        }
        pos_ += expected.size();
        return true;
    }

    bool LiteralIgnoreCase(std::string_view expected)
    {
        if (text_.size() - pos_ < expected.size() || !EqualsIgnoreCase(text_.substr(pos_, expected.size()), expected)) {
            return false;
        }
        pos_ += expected.size();
        return true;
    }

    void SkipSpaces()
    {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) {
            ++pos_;
        }
    }

    // The range covers tab, line feed, vertical tab, form feed and carriage return, whatever the C
    // locale.
    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Collects parsed fields; a field given twice must agree with itself.
struct Fields {
    // An empty optional means the text did not give the field, which Resolve tells apart from a
    // zero. Ticks holds the fraction of a second scaled to seven digits.
    std::optional<int> year, month, day, hour, minute, second, ticks;
    std::optional<bool> pm;
    // Set when an 'h' field gave the hour; Resolve then holds it to 1 through 12.
    bool hourIs12 = false;

    // The pattern "dd dd" therefore reads "05 05" but refuses "05 06".
    static bool Set(std::optional<int>& field, long long value)
    {
        if (field && *field != value) {
            return false;
        }
        field = static_cast<int>(value);
        return true;
    }

    // With no date field at all the date is today; with some of them, a missing year is the
    // current one and a missing month or day is 1. So "dd.MM" reads "03.05" as 3 May of this year.
    // Gives nullopt when the hour does not fit the clock in use or IsValid refuses the result.
    std::optional<LocalDateTime> Resolve() const
    {
        LocalDateTime result;
        if (!year && !month && !day) {
            const LocalDateTime today = LocalDateTime::Now();
            result.Year = today.Year;
            result.Month = today.Month;
            result.Day = today.Day;
        } else {
            result.Year = year ? *year : LocalDateTime::Now().Year;
            result.Month = month.value_or(1);
            result.Day = day.value_or(1);
        }
        int h = hour.value_or(0);
        if (hourIs12 && (h < 1 || h > 12)) {
            return std::nullopt;
        }
        // 1 PM becomes 13, 12 PM stays 12 and 12 AM becomes 0. A 24-hour field may also meet a
        // designator: 17 with PM stays 17, while 17 with AM contradicts itself and fails.
        if (pm) {
            if (*pm && h < 12) {
                h += 12;
            } else if (!*pm && h == 12) {
                h = 0;
            } else if (!*pm && h > 12) {
                return std::nullopt;
            }
        } else if (hourIs12 && h == 12) {
            // Without a designator a 12-hour field counts as morning, so 12 is midnight.
            h = 0;
        }
        result.Hour = h;
        result.Minute = minute.value_or(0);
        result.Second = second.value_or(0);
        result.Ticks = ticks.value_or(0);
        if (!result.IsValid()) {
            return std::nullopt;
        }
        return result;
    }
};

bool ParseDesignator(Scanner& scanner, const DateTimeFormatInfo& info, int count, Fields& fields)
{
    const auto& am = info.AMDesignator;
    const auto& pm = info.PMDesignator;
    // A culture without designators writes none, so 't' reads nothing and pm stays unset.
    if (am.empty() && pm.empty()) {
        return true;
    }
    const auto take = [&](const std::string& designator) {
        return count == 1 ? designator.substr(0, designator.empty() ? 0 : 1) : designator;
    };
    // The longer designator first, so one that begins the other cannot cut it short.
    const bool amFirst = take(am).size() >= take(pm).size();
    for (int pass = 0; pass < 2; ++pass) {
        // False in the first pass when AM goes first, true when PM does; the second pass takes the
        // other one.
        const bool isPm = (pass == 0) != amFirst;
        const std::string designator = take(isPm ? pm : am);
        if (!designator.empty() && scanner.LiteralIgnoreCase(designator)) {
            // Two designators in one text must agree, as repeated numbers must in Fields::Set.
            if (fields.pm && *fields.pm != isPm) {
                return false;
            }
            fields.pm = isPm;
            return true;
        }
    }
    return false;
}

// Chooses how many digits the field may take, then stores the number. One letter takes one or two
// digits and two letters exactly two; "yyy" takes three or four and "yyyy" exactly four. 'f' needs
// exactly its count, while 'F' takes up to its count or none.
bool ParseField(Scanner& scanner, const Token& token, const DateTimeFormatInfo& info, Fields& fields)
{
    if (token.letter == 't') {
        return ParseDesignator(scanner, info, token.count, fields);
    }
    int minDigits = token.count == 1 ? 1 : token.count;
    int maxDigits = token.count == 1 ? 2 : token.count;
    if (token.letter == 'y' && token.count >= 3) {
        maxDigits = std::max(token.count, 4);
    } else if (token.letter == 'f') {
        minDigits = maxDigits = token.count;
    } else if (token.letter == 'F') {
        minDigits = 0;
        maxDigits = token.count;
    }
    const auto read = scanner.Digits(minDigits, maxDigits);
    if (!read) {
        return false;
    }
    switch (token.letter) {
    case 'd': return Fields::Set(fields.day, read->value);
    case 'M': return Fields::Set(fields.month, read->value);
    case 'y':
        return Fields::Set(fields.year, token.count <= 2 ? TwoDigitYear(static_cast<int>(read->value)) : read->value);
    case 'H': return Fields::Set(fields.hour, read->value);
    case 'h':
        fields.hourIs12 = true;
        return Fields::Set(fields.hour, read->value);
    case 'm': return Fields::Set(fields.minute, read->value);
    case 's': return Fields::Set(fields.second, read->value);
    case 'f':
    // Scales by the digits actually read, not by the pattern: "25" is multiplied by 100000 to give
    // 2500000, a quarter of a second. An 'F' that read nothing stores 0.
    case 'F': return Fields::Set(fields.ticks, read->value * PowerOfTen(7 - read->digits));
    default: return false;
    }
}

} // namespace

std::optional<LocalDateTime> ParseDateTimeExact(std::string_view text, std::string_view pattern,
                                                const CultureInfo& culture)
{
    const auto& info = culture.DateTimeFormat();
    Scanner scanner(text);
    Fields fields;
    for (const Token& token : Tokenize(pattern, culture)) {
        bool ok = true;
        switch (token.kind) {
        // Literals must match to the letter, spaces and case included; the text is not trimmed
        // first.
        case Token::Kind::Literal: ok = scanner.Literal(token.literal); break;
        case Token::Kind::DateSeparator: ok = scanner.Literal(info.DateSeparator); break;
        case Token::Kind::TimeSeparator: ok = scanner.Literal(info.TimeSeparator); break;
        case Token::Kind::Field: ok = ParseField(scanner, token, info, fields); break;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    // The whole text must be used up: "2024x" does not fit "yyyy".
    if (!scanner.AtEnd()) {
        return std::nullopt;
    }
    return fields.Resolve();
}

namespace {

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

// Goes by where each letter first stands in the short date pattern: "dd.MM.yyyy" puts the day
// first and "M/d/yyyy" the month.
DateOrder OrderOf(const CultureInfo& culture)
{
    const std::string& pattern = culture.DateTimeFormat().ShortDatePattern;
    const auto y = pattern.find('y');
    const auto m = pattern.find('M');
    const auto d = pattern.find('d');
    if (y < m && y < d) {
        return DateOrder::YearMonthDay;
    }
    return d < m ? DateOrder::DayMonthYear : DateOrder::MonthDayYear;
}

struct Number {
    long long value = 0;
    int digits = 0;
};

// A date of three numbers with one separator between them, used twice.
bool ParseLenientDate(Scanner& scanner, const CultureInfo& culture, Fields& fields)
{
    const std::string& cultureSeparator = culture.DateTimeFormat().DateSeparator;
    Number parts[3];
    std::string separator;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // The first separator is searched for, the culture's own before the common ones, and
            // then kept: "1/2-2024" fails because the second must be the same.
            if (separator.empty()) {
                for (std::string_view candidate : {std::string_view(cultureSeparator), std::string_view("/"),
                                                   std::string_view("-"), std::string_view(".")}) {
                    if (!candidate.empty() && scanner.Literal(candidate)) {
                        separator = std::string(candidate);
                        break;
                    }
                }
                if (separator.empty()) {
                    return false;
                }
            } else if (!scanner.Literal(separator)) {
                return false;
            }
        }
        // Up to four digits for each part, as it is not yet known which one is the year.
        const auto number = scanner.Digits(1, 4);
        if (!number) {
            return false;
        }
        parts[i] = {number->value, number->digits};
    }

    // Three or more leading digits can only be a year and override the culture: "2024-05-03" is 3
    // May everywhere, while "5/3/24" is 3 May in en-US and 5 March in de-DE.
    DateOrder order = parts[0].digits >= 3 ? DateOrder::YearMonthDay : OrderOf(culture);
    const Number* year = &parts[2];
    const Number* month = &parts[0];
    const Number* day = &parts[1];
    if (order == DateOrder::DayMonthYear) {
        month = &parts[1];
        day = &parts[0];
    } else if (order == DateOrder::YearMonthDay) {
        year = &parts[0];
        month = &parts[1];
        day = &parts[2];
    }
    // Turns down a long number in the place of a month or day, as in "1/2024/5".
    if (month->digits > 2 || day->digits > 2) {
        return false;
    }
    // A year of three or four digits is taken as it stands; a shorter one goes through the 1950 to
    // 2049 window.
    fields.year = static_cast<int>(year->digits <= 2 ? TwoDigitYear(static_cast<int>(year->value)) : year->value);
    fields.month = static_cast<int>(month->value);
    fields.day = static_cast<int>(day->value);
    return true;
}

// Reads hour and minute, then seconds and a designator if present. It can return true with text
// left over, so the caller must check AtEnd.
bool ParseLenientTime(Scanner& scanner, const CultureInfo& culture, Fields& fields)
{
    const auto& info = culture.DateTimeFormat();
    // Accepts the culture's separator or a colon, each time anew, so fi-FI reads both "17.05" and
    // "17:05".
    const auto separator = [&] { return scanner.Literal(info.TimeSeparator) || scanner.Literal(":"); };
    const auto hour = scanner.Digits(1, 2);
    if (!hour || !separator()) {
        return false;
    }
    // One minute digit is taken too ("17:0"), as the system's own texts have it.
    const auto minute = scanner.Digits(1, 2);
    if (!minute) {
        return false;
    }
    fields.hour = static_cast<int>(hour->value);
    fields.minute = static_cast<int>(minute->value);
    // Saved before the separator, so that it is given back too when two digits do not follow. In
    // "17:05:7" the rest ":7" stays unread and the caller's AtEnd check refuses the text.
    const Scanner beforeSeconds = scanner;
    if (separator()) {
        const auto second = scanner.Digits(2, 2);
        if (!second) {
            scanner = beforeSeconds;
        } else {
            fields.second = static_cast<int>(second->value);
        }
    }
    const Scanner beforeDesignator = scanner;
    scanner.SkipSpaces();
    if (scanner.AtEnd()) {
        scanner = beforeDesignator;
        return true;
    }
    // AM texts stand at even positions and PM texts at odd ones, which the i % 2 below relies on.
    // The English pair is tried in each culture, after its own.
    const std::string_view designators[] = {info.AMDesignator, info.PMDesignator, "AM", "PM"};
    for (int i = 0; i < 4; ++i) {
        if (!designators[i].empty() && scanner.LiteralIgnoreCase(designators[i])) {
            // Stricter than Resolve: "17:05 PM" fails here, though the pattern "HH:mm tt" reads it
            // in en-US.
            if (*fields.hour < 1 || *fields.hour > 12) {
                return false;
            }
            fields.pm = i % 2 == 1;
            return true;
        }
    }
    scanner = beforeDesignator;
    return true;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && Scanner::IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && Scanner::IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

// Reads a date, a date and a time, or a time alone, ignoring white space around the text. Resolve
// gives a lone date midnight and a lone time today's date. Once the start reads as a date, the
// text is not tried again as a time.
std::optional<LocalDateTime> ParseDateTime(std::string_view text, const CultureInfo& culture)
{
    text = Trim(text);
    if (text.empty()) {
        return std::nullopt;
    }
    // A date first; if that fails, a time alone.
    {
        Scanner scanner(text);
        Fields fields;
        if (ParseLenientDate(scanner, culture, fields)) {
            if (scanner.AtEnd()) {
                return fields.Resolve();
            }
            const std::string_view rest = scanner.Rest();
            // AtEnd was false, so rest has a first character to look at. White space must part
            // date and time: "1/2/2024x" ends here.
            if (!Scanner::IsSpace(rest.front())) {
                return std::nullopt;
            }
            scanner.SkipSpaces();
            if (ParseLenientTime(scanner, culture, fields) && scanner.AtEnd()) {
                return fields.Resolve();
            }
            return std::nullopt;
        }
    }
    // Starts over with a fresh cursor and empty fields, since the failed attempt has moved on: for
    // "17:30" it had already read the 17.
    Scanner scanner(text);
    Fields fields;
    if (ParseLenientTime(scanner, culture, fields) && scanner.AtEnd()) {
        return fields.Resolve();
    }
    return std::nullopt;
}

} // namespace Platform
