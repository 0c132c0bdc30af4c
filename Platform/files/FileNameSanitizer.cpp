/*
 * Replaces unsuitable bytes one for one, so a name that is not empty keeps its length.
 */
#include "Platform/files/FileNameSanitizer.h"

namespace Platform {

std::string SanitizeFileName(std::string_view name)
{
    if (name.empty())
        return "_";
    std::string safe(name);
    // Stays true past replaced characters, so "/.a" becomes "__a".
    bool leading = true;
    for (char& c : safe) {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative and count as a control
        // character.
        const auto byte = static_cast<unsigned char>(c);
        const bool forbidden = byte < 0x20 || byte == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' ||
                               c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
        // Leading dots would make "." or ".." or a hidden name.
        if (forbidden || (leading && c == '.'))
            c = '_';
        else
            leading = false;
    }
    return safe;
}

} // namespace Platform
