// Environment variables, read as Windows reads them: the name is case-insensitive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// nullopt when the variable is not set (or the name is empty or holds '=' or NUL).
// An exact-case match wins; otherwise any spelling of the name matches.
std::optional<std::string> GetEnvironmentVariable(std::string_view name);

// Sets the variable for the whole process (children inherit it); nullopt removes
// it in every spelling.
void SetEnvironmentVariableForTest(std::string_view name, std::optional<std::string> value);

} // namespace Platform
