// The control codes a monitor lists in its MCCS capability string
// ("...vcp(02 04 14(05 08 0B) DF)...model(XYZ)..."), with their permitted
// values, and its model name.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

struct CapabilityEntry {
    std::int32_t code = 0;
    bool readable = true;
    std::vector<std::int32_t> values; // in the order the monitor wrote them

    friend bool operator==(const CapabilityEntry&, const CapabilityEntry&) = default;
};

struct CapabilityList {
    std::map<std::int32_t, CapabilityEntry> codes;
    std::optional<std::string> model; // absent without "model("
};

// Reads the text as given: it ends where the view ends, so callers cut a
// received buffer at its terminator first. The vcp section is scanned token
// by token; a token's number is built from its hexadecimal digits only and
// keeps the low 32 bits of a longer one.
CapabilityList ParseCapabilityList(std::string_view text);

// The text up to its first NUL, within the `size` bytes received.
std::string_view TerminatedText(const char* text, std::size_t size);

} // namespace Lumira
