// Makes a file name out of text from outside (monitor data, page input,
// package ids): a name that becomes part of a path must stay one name in its
// folder. Windows-forbidden characters (\ / : * ? " < > |), control characters
// and leading dots become '_'; anything else, UTF-8 included, is kept, so an
// ordinary name comes back unchanged. An empty name becomes "_".
#pragma once

#include <string>
#include <string_view>

namespace Platform {

std::string SanitizeFileName(std::string_view name);

// Whether the sanitiser leaves the name as it is.
inline bool IsSafeFileName(std::string_view name) { return SanitizeFileName(name) == name; }

} // namespace Platform
