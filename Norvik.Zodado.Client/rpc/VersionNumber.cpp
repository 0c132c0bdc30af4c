/*
 * Checks, parses and formats dotted version numbers. TryParse turns text into components, fills
 * absent ones with -1 and hands them to the constructor, which enforces the ranges; ToString
 * leaves the -1 parts out again.
 */
#include "Norvik.Zodado.Client/rpc/VersionNumber.h"

#include <charconv>
#include <stdexcept>
#include <vector>

namespace Norvik::Zodado::Client {

VersionNumber::VersionNumber(std::int32_t major, std::int32_t minor, std::int32_t build, std::int32_t revision)
    : major_(major), minor_(minor), build_(build), revision_(revision)
{
    // A revision needs a build: (1, 2, -1, 4) is refused, since its text could not show which part
    // is absent.
    if (major < 0 || minor < 0 || build < -1 || revision < -1 || (build < 0 && revision >= 0)) {
        throw std::invalid_argument("version components must be non-negative");
    }
}

std::optional<VersionNumber> VersionNumber::TryParse(std::string_view text)
{
    std::vector<std::int32_t> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty part covers empty text, "1..2" and a trailing dot as in "1.2."; the size test
        // stops a fifth component.
        if (part.empty() || parts.size() == 4) {
            return std::nullopt;
        }
        // Digits are checked first because from_chars would accept a leading minus sign.
        for (const char c : part) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
        }
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Overflow ends here: 2147483648 is all digits but does not fit.
        if (error != std::errc() || end != part.data() + part.size()) {
            return std::nullopt;
        }
        parts.push_back(value);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    if (parts.size() < 2) {
        return std::nullopt;
    }
    // "1.2" becomes (1, 2, -1, -1), which compares as less than "1.2.0".
    parts.resize(4, -1);
    return VersionNumber(parts[0], parts[1], parts[2], parts[3]);
}

std::string VersionNumber::ToString() const
{
    std::string text = std::to_string(major_) + "." + std::to_string(minor_);
    if (build_ >= 0) {
        text += "." + std::to_string(build_);
        if (revision_ >= 0) {
            text += "." + std::to_string(revision_);
        }
    }
    return text;
}

} // namespace Norvik::Zodado::Client
