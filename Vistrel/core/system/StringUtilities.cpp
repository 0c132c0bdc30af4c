/*
 * Splits, trims and converts texts without keeping any state. SplitString hands an empty delimiter
 * to SplitWhitespace, which yields no empty pieces, whereas a real delimiter keeps them. Splitting
 * and default trimming use the same six white-space characters, whatever the locale.
 */
#include "Vistrel/core/system/StringUtilities.h"

#include "Platform/core/Text.h"

#include <limits>

namespace Lumira {

namespace {

constexpr std::string_view WhiteSpace = " \t\n\v\f\r";

bool IsWhite(char c) { return WhiteSpace.find(c) != std::string_view::npos; }

} // namespace

void SplitWhitespace(std::string_view text, std::vector<std::string>& pieces, std::int32_t maximum)
{
    std::size_t i = 0;
    std::int32_t count = 0;
    for (;;) {
        while (i < text.size() && IsWhite(text[i])) {
            ++i;
        }
        if (i >= text.size()) {
            return;
        }
        // Tested after the white space is skipped, so the rest begins at a word: "a b  c " with a
        // maximum of 1 gives "a" and "b  c ". White space alone at the end adds no piece.
        if (count >= maximum) {
            pieces.emplace_back(text.substr(i));
            return;
        }
        const std::size_t start = i;
        while (i < text.size() && !IsWhite(text[i])) {
            ++i;
        }
        pieces.emplace_back(text.substr(start, i - start));
        ++count;
    }
}

void SplitString(std::string_view text, std::vector<std::string>& pieces, std::string_view delimiter)
{
    // `text` must not view a string held in `pieces`, which is destroyed here.
    pieces.clear();
    if (delimiter.empty()) {
        SplitWhitespace(text, pieces, std::numeric_limits<std::int32_t>::max());
        return;
    }
    std::size_t cut = 0;
    for (std::size_t found = text.find(delimiter); found != std::string_view::npos;
         found = text.find(delimiter, cut)) {
        pieces.emplace_back(text.substr(cut, found - cut));
        // The search resumes behind the delimiter, so matches never overlap: "aaa" split at "aa"
        // gives "" and "a".
        cut = found + delimiter.size();
    }
    // Runs also when nothing was found, so an empty text gives one empty piece.
    pieces.emplace_back(text.substr(cut));
}

std::string StripString(std::string_view text, std::string_view characters)
{
    const std::string_view set = characters.empty() ? WhiteSpace : characters;
    const std::size_t first = text.find_first_not_of(set);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(set);
    return std::string(text.substr(first, last - first + 1));
}

std::string WideToMultiByte(std::u16string_view text)
{
    // Two bytes per unit plus two, one of them the terminator.
    const std::size_t limit = text.size() * 2 + 1;
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t units = Platform::Utf16UnitsAt(text, i);
        const std::string character = Platform::Utf16ToUtf8(text.substr(i, units));
        // Three characters of one unit and three bytes each have a limit of 7: two fit with 6
        // bytes, and the third is dropped whole.
        if (result.size() + character.size() > limit) {
            break;
        }
        result += character;
        i += units;
    }
    return result;
}

std::string ToLower(std::string_view text) { return Platform::ToLowerAscii(text); }

std::string IntToWString(std::int32_t value)
{
    // The magnitude as unsigned, so the smallest integer does not overflow.
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    std::string digits;
    // The body runs once before the test, so 0 gives "0" and not an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    return value < 0 ? "-" + digits : digits;
}

} // namespace Lumira
