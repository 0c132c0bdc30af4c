// The base interfaces of every runtime object: reference counting and
// interface queries (IUnknown), the runtime class name and trust level
// (IInspectable), and the marker of objects callable from any thread (IAgileObject).
//
// Objects cross library boundaries only through these vtables; failures other
// than QueryInterface's are raised as HResultError.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string>

namespace Platform::WinRT {

struct IUnknown {
    static constexpr GUID IID{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // S_OK with a new reference in *object, or E_NOINTERFACE with null.
    virtual HRESULT QueryInterface(const GUID& iid, void** object) noexcept = 0;
    virtual ULONG AddRef() noexcept = 0;
    virtual ULONG Release() noexcept = 0;

protected:
    ~IUnknown() = default;
};

enum class TrustLevel : std::int32_t { BaseTrust = 0, PartialTrust = 1, FullTrust = 2 };

struct IInspectable : IUnknown {
    static constexpr GUID IID{0xAF86E2E0, 0xB12D, 0x4C6A, {0x9C, 0x5A, 0xD7, 0xAA, 0x65, 0x10, 0x1E, 0x90}};

    // The full runtime class name, e.g. "Tabrix.SMBiosBytes".
    virtual std::u16string GetRuntimeClassName() = 0;
    virtual TrustLevel GetTrustLevel() noexcept = 0;

protected:
    ~IInspectable() = default;
};

struct IAgileObject : IUnknown {
    static constexpr GUID IID{0x94EA2B94, 0xE9CC, 0x49E0, {0xC0, 0xFF, 0xEE, 0x64, 0xCA, 0x8F, 0x5B, 0x90}};

protected:
    ~IAgileObject() = default;
};

} // namespace Platform::WinRT
