// GUID creation, text forms and parsing.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// A random (version 4, RFC 4122 variant) GUID.
GUID NewGuid();

enum class GuidFormat {
    Plain,       // 0f8fad5b-d9cb-469f-a165-70867728950e
    Braced,      // {0f8fad5b-d9cb-469f-a165-70867728950e}
    BracedUpper, // {0F8FAD5B-D9CB-469F-A165-70867728950E}
};

std::string FormatGuid(const GUID& guid, GuidFormat format = GuidFormat::Plain);

// Hyphenated form, with or without braces, hex digits in any case.
std::optional<GUID> ParseGuid(std::string_view text);

} // namespace Platform
