/*
 * Walks the text byte by byte, replacing quotes, backslashes and control characters with JSON
 * escapes and copying the rest.
 */
#include "Norvik.Analytics/DataClasses/JsonHelper.h"

#include <cstdio>

namespace Norvik::Analytics {

std::string JsonHelper::Escape(std::optional<std::string_view> text)
{
    std::string out;
    // No text and empty text give the same empty result.
    if (!text)
        return out;
    out.reserve(text->size());
    for (const char c : *text) {
        // Where char is signed, UTF-8 bytes from 128 up would be negative and land in the below-32
        // branch; as unsigned values they are copied through.
        const auto code = static_cast<unsigned char>(c);
        switch (code) {
        case 8: out += "\\b"; break;
        case 9: out += "\\t"; break;
        case 10: out += "\\n"; break;
        case 12: out += "\\f"; break;
        case 13: out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (code < 32) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(code));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace Norvik::Analytics
