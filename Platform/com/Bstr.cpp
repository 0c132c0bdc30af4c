/*
 * UTF-8 conversions for Bstr: empty input gives a non-null Bstr, while null converts like empty
 * text.
 */
#include "Platform/com/Bstr.h"

#include "Platform/core/Text.h"

namespace Platform {

Bstr Bstr::FromUtf8(std::string_view text) { return Bstr(Utf8ToUtf16(text)); }

std::string Bstr::ToUtf8() const { return Utf16ToUtf8(View()); }

} // namespace Platform
