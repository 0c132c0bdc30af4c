// A request target ("/monitor.html?page=a%20b&token=...") as the host's
// routes read it: the path and each query value percent-decoded, a "+" of
// the query as a blank; a "%" that starts no escape stays as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

struct RequestTarget {
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;

    // The first value of `name`; none when the query has no such name.
    std::optional<std::string> Param(std::string_view name) const;
};

RequestTarget ReadRequestTarget(std::string_view target);

} // namespace Platform
