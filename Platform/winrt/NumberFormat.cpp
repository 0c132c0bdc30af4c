/*
 * Converts doubles to culture-styled text and back, with the <charconv> functions doing the
 * numeric work in both directions. Formatting lets to_chars write a '.' and then swaps in the
 * culture's separator. Parsing does the reverse and rebuilds a plain '.' text for from_chars, so
 * the C locale plays no part in either.
 */
#include "Platform/winrt/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace Platform {

namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty, as an empty match never runs out.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

std::string FormatGeneral(double value, const CultureInfo& culture)
{
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    // -0.0 compares equal to 0, so it lands here too: a fraction of -0.001 rounds to -0.0 percent
    // and still prints "0 %".
    if (value == 0) {
        value = 0; // no "-0"
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // Infinity and NaN have already returned, so an "e" can only be the exponent's: 1e20 becomes
    // "1E+20". Doing this before the separator goes in keeps the separator's own text untouched.
    text = ReplaceAll(std::move(text), "e", "E");
    return ReplaceAll(std::move(text), ".", culture.NumberFormat().NumberDecimalSeparator);
}

std::string FormatPercent0(double fraction, const CultureInfo& culture)
{
    const double percent = std::round(fraction * 100.0);
    return FormatGeneral(percent, culture) + " %";
}

std::optional<double> ParseNumber(std::string_view text, const CultureInfo& culture)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    const std::string_view decimal = culture.NumberFormat().NumberDecimalSeparator;
    const std::string_view group = culture.NumberFormat().NumberGroupSeparator;
    std::string plain;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        plain += text[i++];
    }
    bool digits = false;
    bool seenDecimal = false;
    // With "," for groups and "." for decimals, "-1,234.5" is rebuilt as "-1234.5". Groups count
    // only after a digit and before the decimal separator; their width is not checked.
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            digits = true;
            ++i;
        } else if (!seenDecimal && !decimal.empty() && text.substr(i).starts_with(decimal)) {
            plain += '.';
            seenDecimal = true;
            i += decimal.size();
        } else if (!seenDecimal && digits && !group.empty() && text.substr(i).starts_with(group)) {
            i += group.size();
        } else {
            return std::nullopt;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    double value = 0;
    // from_chars accepts a leading '-' but not a '+'. front() is valid because at least one digit
    // was copied.
    const char* begin = plain.data() + (plain.front() == '+' ? 1 : 0);
    const auto result = std::from_chars(begin, plain.data() + plain.size(), value);
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace Platform
