// Bodies of the page's calls to the HTML host, which any page script can
// send: read as the host's call handler reads them. A call that reads must
// give the same call when its method and arguments are sent again as texts.
#include "Platform/htmlhost/HtmlHost.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    const auto call = Platform::ReadPageCall(body);
    if (!call)
        return 0;
    // Invalid UTF-8 cannot be written as JSON text.
    std::string again;
    try {
        again = nlohmann::json{{"method", call->method}, {"args", call->args}}.dump();
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    const auto reread = Platform::ReadPageCall(again);
    if (!reread || reread->method != call->method || reread->args != call->args)
        std::abort();
    return 0;
}
