// BSTR: an owned UTF-16 text that may also be null, as COM passes texts.
// A null BSTR reads as the empty text, as COM treats it.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class Bstr {
public:
    Bstr() = default; // null
    explicit Bstr(std::u16string_view text) : text_(std::u16string(text)) {}
    static Bstr FromUtf8(std::string_view text);

    bool IsNull() const { return !text_.has_value(); }
    std::u16string_view View() const { return text_ ? std::u16string_view(*text_) : std::u16string_view(); }
    // SysStringLen: UTF-16 units, 0 for null.
    UINT Length() const { return text_ ? static_cast<UINT>(text_->size()) : 0u; }
    std::string ToUtf8() const;
    // SysFreeString: back to null.
    void Free() { text_.reset(); }

    friend bool operator==(const Bstr&, const Bstr&) = default;

private:
    std::optional<std::u16string> text_;
};

} // namespace Platform
