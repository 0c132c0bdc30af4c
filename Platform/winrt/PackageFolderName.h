// Package family names and app-service names become folder and file names
// under the state root; only plain names may, so no outside text climbs out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The name itself when it is a plain file name (not empty, no '/', '\' or NUL,
// not starting with '.', at most 200 bytes); nullopt otherwise.
std::optional<std::string> PlainStateName(std::string_view name);

} // namespace Platform
