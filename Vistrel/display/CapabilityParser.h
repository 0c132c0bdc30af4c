// ParseCapabilities: the display layer's reading of a monitor's MCCS
// capability string, such as
//   (prot(monitor)type(lcd)model(X)cmds(01 02 03)vcp(02 04 10 14(05 08 0B) 60(01 03 11))mccs_ver(2.1))
// into its text fields and its two lists of VCP codes. A pure function of the
// text: the capability reader (CCapstring) reads the string from the monitor
// and stores what this returns in the display's cache record, so a fuzz
// target and the tests drive the parse without a monitor.
//
// What it accepts (the monitor writes the text, so any byte may come):
// - A "bin" block is skipped by the decimal length written after it.
// - Unbalanced parentheses: missing ")" are appended; missing "(" are
//   reported (missingOpenBraces) and the text is read as it stands.
// - Text fields come from the first occurrence of their key, up to the next ")".
// - The VCP section is the first "vcp", else "VCP". Codes and values are read
//   as upper-case hex digits, and a character that is none counts 0 (so "1a"
//   reads 0x10). A code is two characters and starts on any one from '0' to
//   'F' in character order, so ":1" reads 0x01; one that starts elsewhere is
//   skipped a character at a time. A value starts on a hex digit and is two
//   characters when the second is from '0' to 'F' too. Code 00 without values
//   is only noted (codeZero).
// - The scan reads a pass at a time (an opening, a closing, a blank, a code)
//   and stops after the pass whose ")" closes the section, so a code right
//   after it is listed too; or after 255 characters it could not use.
// - At most kMaxEntries codes per list and kMaxValues values per code are kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One code of the cache record's code lists: 136 bytes, as the record stores it.
struct VcpEntry {
    std::uint32_t continuous = 0; // 1 for a code listed without values
    std::uint32_t code = 0;
    std::array<std::int32_t, 32> values{};
};
static_assert(sizeof(VcpEntry) == 136);

struct ParsedCapabilities {
    static constexpr std::size_t kMaxEntries = 255;
    static constexpr std::size_t kMaxValues = 32;

    // Absent keys leave the record's field as it was; these three read "n/a" instead.
    std::optional<std::string> protocol; // "prot", else "port"
    std::optional<std::string> model;
    std::optional<std::string> type;
    std::string mccsVersion = "n/a";
    std::string mpuVersion = "n/a";
    std::string assetEeprom = "n/a";
    std::optional<std::string> whql;

    // In the order listed; a code may stand more than once.
    std::vector<VcpEntry> discrete;   // codes with a value list
    std::vector<VcpEntry> continuous; // codes without one
    bool codeZero = false;
    bool missingOpenBraces = false;
};

ParsedCapabilities ParseCapabilities(std::string_view text);

// The value of two upper-case hex digits in the order written; a character
// that is no hex digit counts 0.
int ParseHexPair(char high, char low);
