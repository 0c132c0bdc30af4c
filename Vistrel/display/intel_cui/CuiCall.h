// How every call on the common-user-interface object is made: a negative
// HRESULT becomes a thrown CuiComError (with the interface that declares the
// method), which each caller catches around its call; any other result is
// returned for the caller to judge.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/vendor/cui/CuiExternal.h"

#include <exception>

struct CuiComError : std::exception {
    CuiComError(HRESULT hr, const void* object, GUID iid) : result(hr), interfacePointer(object), declaringIid(iid) {}
    const char* what() const noexcept override { return "Intel common user interface call failed"; }
    HRESULT result;
    const void* interfacePointer;
    GUID declaringIid;
};

inline HRESULT CuiCheck(HRESULT result, const void* object, int position)
{
    if (FAILED(result)) {
        throw CuiComError(result, object, Platform::Cui::DeclaringInterface(position));
    }
    return result;
}
