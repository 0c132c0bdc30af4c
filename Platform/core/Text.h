// Text conversions at UTF-16 boundaries and the comparisons the system relies on.
// Inside, texts are UTF-8 std::string; std::u16string appears only where a peer
// or a record carries UTF-16 code units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// Ill-formed input (stray continuation bytes, overlong forms, encoded surrogates,
// code points above U+10FFFF, a sequence cut short) becomes U+FFFD, one per
// maximal ill-formed subsequence. Never throws on bad input.
std::u16string Utf8ToUtf16(std::string_view utf8);

// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// Code units of the code point that starts at `index` (below the size): 2 for a
// surrogate pair, 1 for anything else, a lone surrogate included.
std::size_t Utf16UnitsAt(std::u16string_view utf16, std::size_t index);

// At most `maxUnits` units of the text, one fewer where the cut would split a
// surrogate pair; what fits a caller's fixed buffer.
std::u16string_view TruncateUtf16(std::u16string_view utf16, std::size_t maxUnits);

// Case-insensitive on code points: ASCII and Latin-1 letters are folded to lower
// case, everything else compares by code point. Ill-formed bytes compare after
// every code point and unequal to each other unless they are the same byte.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Negative, zero or positive, like strcmp.
int CompareIgnoreCase(std::string_view a, std::string_view b);

// Ordinal search on UTF-16 code units; the empty needle is contained in everything.
bool ContainsOrdinal(std::u16string_view haystack, std::u16string_view needle);

// Only A-Z and a-z change; other bytes, UTF-8 sequences included, stay.
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);

} // namespace Platform
