// Numbers and words in a text that comes from outside, read as the C
// library's formatted scan (sscanf) reads them with a format of "%d", "%u"
// and "%s" conversions, such as "%d,%d,%u,%u" or "%u,%u,%u,%s". Page
// arguments whose rule is such a format are read here, so every command
// reads them the same way.
//
// The format, as the C library takes it:
// - "%d" and "%u": white space is skipped, then an optional sign and the
//   digits, of which there must be at least one; "%u" takes a sign too and
//   wraps a negative number.
// - "%s": white space is skipped, then the word: every character up to the
//   next white space or the text's end, at least one.
// - white space: skips any white space of the text, also none.
// - any other character must be the text's next character.
// The scan stops at the first character that does not fit; the conversions
// after it are not stored and stay 0 (or the empty word). A format holding
// any other "%" directive ends there. The text ends at its first zero byte,
// as the library's does.
//
// Digits past the range are read as this target's C library (64-bit long)
// reads them: "%d" takes the number to the nearest signed 64-bit limit; "%u"
// takes digits past the unsigned 64-bit limit to that limit and wraps a
// negative number; either then keeps the low 32 bits. So "99999999999" is
// 1215752191, and "99999999999999999999" is -1 for "%d", 4294967295 for "%u".
// A word has no bound here: a caller with a limit checks the word's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Platform {

struct ScannedNumbers {
    // The 32 bits of each number conversion stored, in format order, up to
    // where the scan stopped.
    std::vector<std::uint32_t> stored;
    // Each "%s" conversion stored, in format order: views into the scanned text.
    std::vector<std::string_view> words;

    // How many conversions were stored, as the library's scan counts them.
    std::size_t Count() const { return stored.size() + words.size(); }

    // A "%d" conversion's number; 0 for one the scan did not reach.
    std::int32_t Signed(std::size_t index) const { return static_cast<std::int32_t>(Unsigned(index)); }
    // A "%u" conversion's number; 0 for one the scan did not reach.
    std::uint32_t Unsigned(std::size_t index) const { return index < stored.size() ? stored[index] : 0; }
    // A "%s" conversion's word; empty for one the scan did not reach.
    std::string_view Word(std::size_t index) const { return index < words.size() ? words[index] : std::string_view(); }
};

ScannedNumbers ScanNumbers(std::string_view text, std::string_view format);

} // namespace Platform
