/*
 * Checks the scheme in either case, then that a host follows, then each byte of the address for
 * forbidden characters.
 */
#include "Platform/core/WebAddress.h"

#include "Platform/core/Text.h"

namespace Platform {

bool IsWebAddress(std::string_view uri)
{
    std::string_view rest;
    if (uri.size() > 7 && EqualsIgnoreCase(uri.substr(0, 7), "http://"))
        rest = uri.substr(7);
    else if (uri.size() > 8 && EqualsIgnoreCase(uri.substr(0, 8), "https://"))
        rest = uri.substr(8);
    else
        return false;
    const auto hostEnd = rest.find_first_of("/?#");
    // Without a delimiter the end is npos, and substr takes the whole rest.
    const auto host = rest.substr(0, hostEnd);
    if (host.empty())
        return false;
    for (char c : uri)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '\\' || c == 0x7F)
            return false;
    return true;
}

} // namespace Platform
