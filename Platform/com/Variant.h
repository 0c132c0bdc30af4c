// VARIANT with the value types the system reads: empty, null, 32-bit integer,
// boolean, BSTR and a byte array. Not a union: the BSTR member owns its text.
#pragma once

#include "Platform/com/Bstr.h"
#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <vector>

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_ARRAY = 0x2000;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    LONG lVal = 0;                       // VT_I4
    VARIANT_BOOL boolVal = VARIANT_FALSE; // VT_BOOL
    Platform::Bstr bstrVal;              // VT_BSTR
    std::vector<std::uint8_t> bytes;     // VT_ARRAY | VT_UI1, lower bound 0
};

namespace Platform {

void VariantInit(VARIANT* value);
// Frees what the value owns and leaves it VT_EMPTY; E_POINTER for null.
HRESULT VariantClear(VARIANT* value);

} // namespace Platform
