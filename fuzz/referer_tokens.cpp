// Referer headers of requests to the HTML host, which any local client can
// send: a token found must be the "token" query value of a page address of
// the host's own origin.
#include "Platform/htmlhost/HtmlHost.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string referer(reinterpret_cast<const char*>(data), size);
    static const std::string origin = "http://127.0.0.1:8080";
    const std::string token = Platform::RefererToken(referer, origin);
    if (token.empty())
        return 0;
    const std::string query = referer.substr(0, referer.find('#'));
    if (!referer.starts_with(origin + "/") || query.find('?') == std::string::npos ||
        query.find("token=" + token) == std::string::npos || token.find('&') != std::string::npos)
        std::abort();
    return 0;
}
