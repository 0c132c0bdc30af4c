/*
 * Walks the format once while a single index moves forward through the text, each conversion
 * starting where the last one ended. The helpers take that index and return the one past what they
 * read, or no result, which ends the scan with what was stored so far. Numbers and words go to
 * separate lists, so in "%u,%s" the word has index 0, not 1.
 */
#include "Platform/core/ScanNumbers.h"

#include <optional>

namespace Platform {

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipWhiteSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsWhiteSpace(text[at])) {
        ++at;
    }
    return at;
}

struct Conversion {
    std::uint32_t bits = 0;
    std::size_t end = 0;
};

// One "%d" (signed) or "%u" conversion from `at`; none without a digit.
std::optional<Conversion> Convert(std::string_view text, std::size_t at, bool isSigned)
{
    at = SkipWhiteSpace(text, at);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t digits = at;
    std::uint64_t magnitude = 0;
    bool pastRange = false;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        const auto digit = static_cast<std::uint64_t>(text[at] - '0');
        // Tests before multiplying, so the sum cannot wrap: after 1844674407370955161 a digit 5
        // still fits, a 6 does not. Once past the range, the remaining digits are still consumed,
        // so the scan resumes after the whole number.
        if (pastRange || magnitude > (UINT64_MAX - digit) / 10) {
            pastRange = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    // A sign without digits ends here too, so "-" stores nothing rather than 0.
    if (at == digits) {
        return std::nullopt;
    }
    // The 64-bit value the library's string-to-long conversion gives, in
    // two's complement; the store keeps its low 32 bits.
    std::uint64_t value = 0;
    if (isSigned) {
        constexpr auto Largest = static_cast<std::uint64_t>(INT64_MAX);
        if (negative) {
            // The lower limit is 2^63 in two's complement, whose low 32 bits are zero: a negative
            // number past the range is stored as 0.
            value = pastRange || magnitude > Largest + 1 ? Largest + 1 : 0 - magnitude;
        } else {
            value = pastRange || magnitude > Largest ? Largest : magnitude;
        }
    } else {
        value = pastRange ? UINT64_MAX : negative ? 0 - magnitude : magnitude;
    }
    return Conversion{static_cast<std::uint32_t>(value), at};
}

struct WordConversion {
    // Points into the scanned text, which must outlive it.
    std::string_view word;
    std::size_t end = 0;
};

// One "%s" conversion from `at`: the word up to white space or the text's
// end (its first zero byte); none when there is no character of it.
std::optional<WordConversion> ConvertWord(std::string_view text, std::size_t at)
{
    at = SkipWhiteSpace(text, at);
    std::size_t end = at;
    while (end < text.size() && text[end] != '\0' && !IsWhiteSpace(text[end])) {
        ++end;
    }
    if (end == at) {
        return std::nullopt;
    }
    return WordConversion{text.substr(at, end - at), end};
}

} // namespace

ScannedNumbers ScanNumbers(std::string_view text, std::string_view format)
{
    ScannedNumbers result;
    std::size_t at = 0;
    for (std::size_t f = 0; f < format.size(); ++f) {
        const char directive = format[f];
        if (directive == '%') {
            // Steps onto the conversion letter; a "%" that ends the format gives zero and stops
            // the scan below.
            const char kind = f + 1 < format.size() ? format[++f] : '\0';
            if (kind == 's') {
                const auto word = ConvertWord(text, at);
                if (!word) {
                    break;
                }
                result.words.push_back(word->word);
                at = word->end;
                continue;
            }
            if (kind != 'd' && kind != 'u') {
                break;
            }
            const auto number = Convert(text, at, kind == 'd');
            if (!number) {
                break;
            }
            result.stored.push_back(number->bits);
            at = number->end;
        } else if (IsWhiteSpace(directive)) {
            at = SkipWhiteSpace(text, at);
        } else if (at < text.size() && text[at] == directive) {
            ++at;
        } else {
            break;
        }
    }
    return result;
}

} // namespace Platform
