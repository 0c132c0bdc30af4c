/*
 * Writes a flat JSON object of string members by hand into one buffer. EscapedSize measures each
 * text first, the buffer is reserved once, and AppendEscaped then fills it. The two must agree on
 * every character: if the measured size were too small, the string would move while growing and
 * leave a copy of the text in freed memory.
 */
#include "Norvik.Zodado.Client/wmi/SensitiveRequestText.h"

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

namespace {

// Short escapes for the usual control characters; 0 means \u00XX.
char ShortEscape(unsigned char c)
{
    switch (c) {
    case '"':
        return '"';
    case '\\':
        return '\\';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    default:
        return 0;
    }
}

std::size_t EscapedSize(std::string_view text)
{
    // Starts at 2 for the quotes. The text a, quote, b needs 2 + 1 + 2 + 1 = 6.
    std::size_t size = 2;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ShortEscape(c) != 0) {
            size += 2;
        } else if (c < 0x20) {
            size += 6;
        } else {
            size += 1;
        }
    }
    return size;
}

void AppendEscaped(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and fall into the control
        // branch; as unsigned they are copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if (const char escape = ShortEscape(c); escape != 0) {
            out.push_back('\\');
            out.push_back(escape);
        } else if (c < 0x20) {
            out.append("\\u00");
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
}

} // namespace

std::string WriteSensitiveTextObject(std::initializer_list<std::pair<std::string_view, std::string_view>> members)
{
    // Two braces plus a comma between members. The test for an empty list keeps the unsigned
    // subtraction from wrapping. One member a with value b gives 2 + 3 + 1 + 3 = 9, the length of
    // {"a":"b"}.
    std::size_t size = 2 + (members.size() > 0 ? members.size() - 1 : 0);
    for (const auto& [key, value] : members) {
        size += EscapedSize(key) + 1 + EscapedSize(value);
    }
    std::string out;
    out.reserve(size);
    out.push_back('{');
    bool first = true;
    for (const auto& [key, value] : members) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        AppendEscaped(out, key);
        out.push_back(':');
        AppendEscaped(out, value);
    }
    out.push_back('}');
    return out;
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
