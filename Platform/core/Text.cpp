/*
 * Converts between UTF-8 and UTF-16 and compares texts without regard to case. Everything that
 * reads UTF-8 by code point goes through one decoder, which moves the caller's index and reports
 * bad bytes as values above the Unicode range. The conversion turns such values into U+FFFD, while
 * the comparison keeps them, so that different bad bytes stay different. The ASCII case helpers
 * work on bytes and need no decoding.
 */
#include "Platform/core/Text.h"

#include <cstdint>

namespace Platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Marks an ill-formed subsequence; the low byte keeps its first byte for ordering.
constexpr char32_t kInvalidBase = 0x110000;

bool IsInvalid(char32_t cp) { return cp >= kInvalidBase; }

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Decodes one code point at `i` and moves past it. An ill-formed subsequence is
// consumed up to (not including) the first byte that cannot continue it, and
// reported as kInvalidBase + its first byte.
char32_t DecodeUtf8(std::string_view s, std::size_t& i)
{
    // The caller must ensure that the index is below the size. At least one byte is consumed, so
    // loops over a text always advance.
    const auto lead = static_cast<std::uint8_t>(s[i]);
    ++i;
    if (lead < 0x80) {
        return lead;
    }
    int need = 0;
    char32_t cp = 0;
    // The bounds for the second byte, narrowed below for some lead bytes. With ED A0 80, an
    // encoded surrogate, A0 is above 9F, so ED is reported alone and the other two bytes follow as
    // errors of their own.
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) {
            lo = 0xA0; // overlong
        } else if (lead == 0xED) {
            hi = 0x9F; // surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) {
            lo = 0x90; // overlong
        } else if (lead == 0xF4) {
            hi = 0x8F; // above U+10FFFF
        }
    } else {
        return kInvalidBase + lead;
    }
    for (int k = 0; k < need; ++k) {
        if (i >= s.size()) {
            return kInvalidBase + lead;
        }
        const auto next = static_cast<std::uint8_t>(s[i]);
        // The offending byte is left unread, as it may start a character: E2 82 41 gives one error
        // for E2 82 and then "A".
        if (next < lo || next > hi) {
            return kInvalidBase + lead;
        }
        cp = (cp << 6) | (next & 0x3F);
        ++i;
        // Only the second byte has special bounds; later ones take the full continuation range.
        lo = 0x80;
        hi = 0xBF;
    }
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Values that mark ill-formed bytes lie outside both ranges and pass through unchanged.
char32_t Fold(char32_t cp)
{
    if (cp >= U'A' && cp <= U'Z') {
        return cp + 0x20;
    }
    // Latin-1 capitals À..Þ, except the multiplication sign.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
        return cp + 0x20;
    }
    return cp;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // Enough for any input: a sequence never gives more units than it has bytes, as four bytes
    // become two units.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = DecodeUtf8(utf8, i);
        if (IsInvalid(cp)) {
            cp = kReplacement;
        }
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    // Only a lower bound, since one unit can take three bytes; the string grows when needed.
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = utf16[i];
        if (IsHighSurrogate(unit)) {
            if (i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
                char32_t low = utf16[i + 1];
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low half, which the loop would otherwise report as a lone surrogate.
                ++i;
            } else {
                AppendUtf8(out, kReplacement);
            }
        } else if (IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::size_t Utf16UnitsAt(std::u16string_view utf16, std::size_t index)
{
    // The index must be below the size; only the unit after it is checked against the end.
    const bool pair = IsHighSurrogate(utf16[index]) && index + 1 < utf16.size() && IsLowSurrogate(utf16[index + 1]);
    return pair ? 2 : 1;
}

std::u16string_view TruncateUtf16(std::u16string_view utf16, std::size_t maxUnits)
{
    if (utf16.size() <= maxUnits) {
        return utf16;
    }
    std::size_t count = maxUnits;
    // Reading the unit at the cut is within bounds, because the text is longer than the limit
    // here. A limit of 1 before a surrogate pair gives an empty view.
    if (count > 0 && IsHighSurrogate(utf16[count - 1]) && IsLowSurrogate(utf16[count])) {
        --count;
    }
    return utf16.substr(0, count);
}

int CompareIgnoreCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // The two indexes advance separately, since letters that fold alike need not be equally
        // long in bytes to compare as code points.
        const char32_t ca = Fold(DecodeUtf8(a, i));
        const char32_t cb = Fold(DecodeUtf8(b, j));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    // All shared code points were equal, so the longer text sorts last: "ab" comes after "A".
    if (i < a.size()) {
        return 1;
    }
    if (j < b.size()) {
        return -1;
    }
    return 0;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return CompareIgnoreCase(a, b) == 0; }

bool ContainsOrdinal(std::u16string_view haystack, std::u16string_view needle)
{
    return haystack.find(needle) != std::u16string_view::npos;
}

std::string ToLowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return out;
}

std::string ToUpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - ('a' - 'A'));
        }
    }
    return out;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace Platform
