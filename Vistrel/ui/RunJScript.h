// Calls a function of a loaded page through the page host: the one road from
// a host dialog into its page's script, traced on the debug output when there
// is no document, no way to reach it or no such function.
#pragma once

#include "Platform/htmlhost/HtmlHost.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Lumira {

// A host dialog's page: the host's shared stream, or one page with an id.
struct PageDocument {
    Platform::HtmlHost* host = nullptr;
    std::optional<std::uint64_t> page;
};

// True once the page has a document, also when the call could not be made
// there (no such function, the page unreachable): that is only traced.
// Arguments arrive in order.
bool RunJScript(const PageDocument& document, const std::string& function, const std::vector<std::string>& args);

} // namespace Lumira
