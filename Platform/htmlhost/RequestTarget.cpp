/*
 * Splits a request target into a decoded path and a list of decoded query pairs, kept in order
 * with duplicates. Splitting comes before decoding, so an escaped "&" or "=" stays inside its
 * value.
 */
#include "Platform/htmlhost/RequestTarget.h"
#include "Platform/core/Text.h"

#include <algorithm>

namespace Platform {

namespace {

std::string Decoded(std::string_view text, bool plusIsBlank)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie within the text: "%2B" becomes 2 * 16 + 11 = 43, a "+", while a
        // closing "%2" is kept. Decoded characters are not read again, so "%2541" gives "%41".
        if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::optional<std::string> RequestTarget::Param(std::string_view name) const
{
    for (const auto& [key, value] : query) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

RequestTarget ReadRequestTarget(std::string_view target)
{
    RequestTarget read;
    const std::size_t mark = target.find('?');
    read.path = Decoded(target.substr(0, mark), false);
    if (mark == std::string_view::npos) {
        return read;
    }
    std::string_view rest = target.substr(mark + 1);
    rest = rest.substr(0, rest.find('#'));
    while (!rest.empty()) {
        const std::string_view pair = rest.substr(0, rest.find('&'));
        // The last pair has no "&" after it: for "b=2" the minimum removes 3 characters, not 4.
        rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
        if (pair.empty()) {
            continue;
        }
        const std::size_t equals = pair.find('=');
        // A pair without "=" becomes a name with an empty value.
        read.query.emplace_back(Decoded(pair.substr(0, equals), true),
                                equals == std::string_view::npos ? std::string() : Decoded(pair.substr(equals + 1), true));
    }
    return read;
}

} // namespace Platform
