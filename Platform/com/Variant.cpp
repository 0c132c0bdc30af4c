/*
 * Both calls reset by assigning a default VARIANT; only VariantClear reports a null pointer.
 */
#include "Platform/com/Variant.h"

namespace Platform {

void VariantInit(VARIANT* value)
{
    if (value) {
        *value = VARIANT{};
    }
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = VARIANT{};
    return S_OK;
}

} // namespace Platform
