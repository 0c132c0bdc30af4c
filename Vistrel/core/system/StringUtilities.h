// Small text functions of the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

// Appends the white-space separated words of `text` to `pieces` (kept as they
// were). After `maximum` words the rest, from the next word to the end, inner
// and trailing white space included, is one last piece.
void SplitWhitespace(std::string_view text, std::vector<std::string>& pieces, std::int32_t maximum);

// Replaces `pieces` with the parts of `text` between the delimiters; empty
// parts stay, so there is always one more part than delimiters found. An empty
// delimiter splits at white space without a limit.
void SplitString(std::string_view text, std::vector<std::string>& pieces, std::string_view delimiter);

// Removes the characters of `characters` (white space when empty) from both ends.
std::string StripString(std::string_view text, std::string_view characters);

// The text in the locale's multibyte form (UTF-8 here), cut, at a whole
// character, to what a buffer of two bytes per unit plus two holds.
std::string WideToMultiByte(std::u16string_view text);

// The decimal digits, "-" first for negative numbers; the smallest integer too.
std::string IntToWString(std::int32_t value);

// Only the basic Latin capitals A to Z change.
std::string ToLower(std::string_view text);

} // namespace Lumira
