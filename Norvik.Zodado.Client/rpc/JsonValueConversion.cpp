/*
 * Reads booleans and numbers out of texts and builds the failure messages for the conversion
 * templates. The parsers trim blanks and answer false for a text they cannot read, leaving it to
 * the caller to throw through ThrowConversion or ThrowRange.
 */
#include "Norvik.Zodado.Client/rpc/JsonValueConversion.h"

#include <charconv>

namespace Norvik::Zodado::Client::Utils::Detail {

namespace {

std::string_view Trim(std::string_view text)
{
    // A fixed list, so the result does not hang on the C locale as std::isspace would.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Shown(const nlohmann::json& value)
{
    // Enough of the value to tell what it was.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // A text of 65 bytes becomes its first 61 and three dots, 64 in all; one of exactly 64 stays
    // whole.
    if (text.size() > 64) {
        text.resize(61);
        text += "...";
    }
    return text;
}

} // namespace

std::string_view TypeName(const nlohmann::json& value)
{
    return value.type_name();
}

bool ParseBoolean(std::string_view text, bool& out)
{
    text = Trim(text);
    // Setting bit 0x20 turns an ASCII capital into its small letter ('T' 0x54 becomes 't' 0x74),
    // so "TRUE" and "True" match too.
    if (text.size() == 4 && (text[0] | 0x20) == 't' && (text[1] | 0x20) == 'r' && (text[2] | 0x20) == 'u' &&
        (text[3] | 0x20) == 'e') {
        out = true;
        return true;
    }
    if (text.size() == 5 && (text[0] | 0x20) == 'f' && (text[1] | 0x20) == 'a' && (text[2] | 0x20) == 'l' &&
        (text[3] | 0x20) == 's' && (text[4] | 0x20) == 'e') {
        out = false;
        return true;
    }
    return false;
}

// Sign and magnitude come back apart, so that one parser serves signed and unsigned types up to 64
// bits.
bool ParseInteger(std::string_view text, bool& negative, std::uint64_t& magnitude)
{
    text = Trim(text);
    negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    // Digits alone may follow the one sign: "--5", "1.5" and "1e3" are refused here, before
    // from_chars could stop halfway.
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Too large for 64 bits: no integer type takes it.
    if (error == std::errc::result_out_of_range) {
        magnitude = std::numeric_limits<std::uint64_t>::max();
        return true;
    }
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double& out)
{
    text = Trim(text);
    // std::from_chars takes a leading minus but no plus, so the plus is dropped first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end test refuses trailing characters, as in "1.5x"; the finite test refuses "inf" and
    // "nan", which from_chars accepts.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

void ThrowConversion(const nlohmann::json& value, std::string_view target)
{
    // Reads, for example: could not convert string "abc" to a boolean.
    throw std::invalid_argument("could not convert " + std::string(TypeName(value)) + " " + Shown(value) + " to " +
                                std::string(target));
}

void ThrowRange(const nlohmann::json& value, std::string_view target)
{
    throw std::out_of_range("value " + Shown(value) + " is out of range for " + std::string(target));
}

} // namespace Norvik::Zodado::Client::Utils::Detail
